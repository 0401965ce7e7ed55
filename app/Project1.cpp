// Program entry: the help, the version and the display settled first; then the desktop identity
// (name, desktop file, icon), Qt's Russian translation for its own dialogs, the windows (the
// seldom used ones made at their first use), the main window (then the offer to continue an
// interrupted examination), and the event loop until the main window closes or the program is
// asked to end from outside (a signal).
#include "app/DesktopIdentity.h"
#include "app/EndOnRequest.h"
#include "app/ErrorReporting.h"
#include "app/ExamRecovery.h"
#include "ui/look/MessageBoxes.h"
#include "app/QtTranslation.h"
#include "app/StartArguments.h"
#include "ui/windows/Unit1.h"
#include "app/WindowSet.h"
#include "app/Windows.h"

#include <QApplication>

#include "store/platform/RunningMark.h"

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = StartArguments::handle(argc, argv))
        return *status;
    RunningMark::holdForLifetime();

    QApplication application(argc, argv);
    DesktopIdentity::apply();
    QApplication::setQuitOnLastWindowClosed(false);

    QtTranslation::install();

    ErrorReporting::install();
    EndOnRequest::install();
    WindowSet::create();
    Form1 *mainWindow = windows().form1;
    QObject::connect(mainWindow, &Form1::runEnded, &application, &QApplication::quit, Qt::QueuedConnection);
    mainWindow->show();
    ExamRecovery::offerWhenShown();
    const int status = QApplication::exec();
    WindowSet::destroy();
    return status;
}
