#include "app/GuideKey.h"

#include "report/guide/GuideLocation.h"
#include "report/guide/GuideSections.h"
#include "ui/look/Guard.h"
#include "ui/views/GuideWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

#include <memory>

namespace GuideKey {
namespace {

// Each window's section of the guide, by the window's class.
const QHash<QString, QString> &sections()
{
    static const QHash<QString, QString> byClass = {
        {QStringLiteral("Form1"), GuideSections::StartWindow},
        {QStringLiteral("Form2"), GuideSections::Questions},
        {QStringLiteral("Form3"), GuideSections::Instruction},
        {QStringLiteral("Form4"), GuideSections::Register},
        {QStringLiteral("Form5"), GuideSections::ResultsWindow},
        {QStringLiteral("Form7"), GuideSections::About},
        {QStringLiteral("Form8"), GuideSections::Explanation},
        {QStringLiteral("Form9"), GuideSections::CorrectionMethods},
        {QStringLiteral("ProfileWindow"), GuideSections::Profile},
        {QStringLiteral("SummaryWindow"), GuideSections::Summary},
        {QStringLiteral("ProtocolWindow"), GuideSections::Protocol},
        {QStringLiteral("QPrintPreviewDialog"), GuideSections::Printing},
        {QStringLiteral("PasswordDialog"), GuideSections::Password},
        {QStringLiteral("ClosingWindow"), GuideSections::ExamineeMode},
        {QStringLiteral("GuideWindow"), GuideSections::Guide},
    };
    return byClass;
}

struct State
{
    std::unique_ptr<GuideWindow> window;
    std::function<bool()> saveGate;
    QObject *filter = nullptr;
};

State &state()
{
    static State kept;
    return kept;
}

GuideWindow &guideWindow()
{
    State &s = state();
    if (!s.window) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        s.window = std::make_unique<GuideWindow>(GuideLocation::find(programFolder), GuideLocation::candidates(programFolder));
        s.window->setSaveGate([] { return !state().saveGate || state().saveGate(); });
    }
    return *s.window;
}

class F1Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        Guard::guarded([window] { open(sectionOf(window)); });
        return true;
    }
};

} // namespace

void install()
{
    State &s = state();
    if (s.filter || !qApp)
        return;
    s.filter = new F1Filter(qApp);
    qApp->installEventFilter(s.filter);
}

void destroy()
{
    State &s = state();
    s.window.reset();
    s.saveGate = {};
    if (s.filter && qApp)
        qApp->removeEventFilter(s.filter);
    delete s.filter;
    s.filter = nullptr;
}

QString sectionOf(const QWidget *window)
{
    for (const QMetaObject *kind = window ? window->metaObject() : nullptr; kind; kind = kind->superClass()) {
        const auto found = sections().constFind(QString::fromLatin1(kind->className()));
        if (found != sections().constEnd())
            return *found;
    }
    return {};
}

// Above a modal window (the register, a message box) the guide is modal itself, so that it takes
// input; otherwise it is a window beside the others.
void open(const QString &anchor)
{
    GuideWindow &window = guideWindow();
    QWidget *modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal && modal != &window ? Qt::ApplicationModal : Qt::NonModal;
    if (window.windowModality() != wanted && !(window.isVisible() && window.windowModality() == Qt::ApplicationModal)) {
        window.hide();
        window.setWindowModality(wanted);
    }
    window.show();
    window.raise();
    window.activateWindow();
    window.showSection(anchor);
}

void setSaveGate(std::function<bool()> gate)
{
    state().saveGate = std::move(gate);
}

GuideWindow *windowIfMade()
{
    return state().window.get();
}

} // namespace GuideKey
