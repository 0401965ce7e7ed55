// Program entry: the application title, Qt's Russian translation for its own dialogs, the nine
// windows in their fixed order, the main window (then the offer to continue an interrupted
// examination), and the event loop until the main window closes.
#include "ErrorReporting.h"
#include "ExamRecovery.h"
#include "MessageBoxes.h"
#include "QtTranslation.h"
#include "Unit1.h"
#include "WindowSet.h"
#include "Windows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(MessageBoxes::ApplicationTitle);
    QApplication::setQuitOnLastWindowClosed(false);

    QtTranslation::install();

    ErrorReporting::install();
    WindowSet::create();
    Form1 *mainWindow = windows().form1;
    QObject::connect(mainWindow, &Form1::runEnded, &application, &QApplication::quit, Qt::QueuedConnection);
    mainWindow->show();
    ExamRecovery::offerWhenShown();
    const int status = QApplication::exec();
    WindowSet::destroy();
    return status;
}
