#include "app/WindowSet.h"

#include "app/SeatLock.h"
#include "app/Windows.h"
#include "store/base/Fields.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/BandReport.h"
#include "ui/ClosingWindow.h"
#include "ui/Fonts.h"
#include "ui/Guard.h"
#include "ui/MessageBoxes.h"
#include "ui/OperatorPasswordMenu.h"
#include "ui/ProtocolWindow.h"
#include "ui/ResultsExportMenu.h"
#include "ui/ResultViewWindows.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/Unit5.h"
#include "ui/Unit6.h"
#include "ui/Unit7.h"
#include "ui/Unit8.h"
#include "ui/Unit9.h"

#include <QTimer>

#include <memory>

namespace WindowSet {
namespace {

// The three tables of the data folder; the start window owns the register cursor, the question
// window the question and result cursors, but all three live here so that every window can be
// handed the one it works on.
struct ProgramTables
{
    TableCursor registerCursor{Tables::Register};
    TableCursor questions{Tables::Questions};
    TableCursor results{Tables::Results};

    void closeAll()
    {
        registerCursor.close();
        questions.close();
        results.close();
    }
};

std::unique_ptr<ProgramTables> &tables()
{
    static std::unique_ptr<ProgramTables> all;
    return all;
}

std::unique_ptr<SeatLock> &seatLock()
{
    static std::unique_ptr<SeatLock> lock;
    return lock;
}

template <typename Form, typename... Arguments>
Form *createForm(Arguments &&...arguments)
{
    auto *form = new Form(std::forward<Arguments>(arguments)...);
    Guard::guarded([form] { form->FormCreate(); });
    return form;
}

// The window `from` is left for `to`: hidden, and `to` shown.
template <typename From, typename Signal>
void leadsTo(From *from, Signal request, QWidget *to)
{
    QObject::connect(from, request, to, [from, to] {
        from->hide();
        to->show();
    });
}

// `to` is shown (the window that asked is closing or stays as it is).
template <typename From, typename Signal>
void showsAgain(From *from, Signal request, QWidget *to)
{
    QObject::connect(from, request, to, [to] { to->show(); });
}

// Every route between the windows, in one place. Each request is sent from inside the handler
// of the window that received the user's action, so its effect runs under that handler's guard.
void connectRoutes(const Windows &w, ProgramTables &t, SeatLock &lock)
{
    // The start window. The register and the results open for the operator only (the password,
    // when one is set); an examination starts in examinee mode.
    w.form1->setOperatorGate([&lock] { return lock.admitsOperator(); });
    QObject::connect(w.form1, &Form1::examineeChoiceRequested, w.form4, &Form4::ShowForSelection);
    QObject::connect(w.form1, &Form1::testRequested, w.form3, [&lock, from = w.form1, to = w.form3] {
        lock.examinationStarted();
        from->hide();
        to->show();
    });
    leadsTo(w.form1, &Form1::resultsRequested, w.form5);
    QObject::connect(w.form1, &Form1::aboutRequested, w.form7, [form7 = w.form7] { form7->exec(); });
    QObject::connect(w.form1, &Form1::closed, w.form1, [&t] { t.closeAll(); });

    // The instruction and the questions.
    leadsTo(w.form3, &Form3::testStartRequested, w.form2);
    showsAgain(w.form3, &Form3::closed, w.form1);
    QObject::connect(w.form2, &Form2::examinationNotStored, w.form5, &Form5::showUnsavedResult);
    QObject::connect(w.form2, &Form2::examinationStoredAndRead, w.form5, &Form5::resultsJustRead);
    // After the last answer the results window, or while locked the closing window, which leads
    // on to the results with the password alone.
    QObject::connect(w.form2, &Form2::examinationFinished, w.form5, [&lock] { lock.showAfterExamination(); });
    QObject::connect(w.closing, &ClosingWindow::unlockRequested, w.form5, [&lock] { lock.unlockFromClosingWindow(); });
    showsAgain(w.form2, &Form2::closed, w.form1);

    // The results window.
    leadsTo(w.form5, &Form5::testRequested, w.form1);
    QObject::connect(w.form5, &Form5::registerRequested, w.form4, &Form4::ShowForAdding);
    QObject::connect(w.form5, &Form5::conclusionRequested, w.form6, &Form6::showConclusion);
    QObject::connect(w.form5, &Form5::unsavedConclusionRequested, w.form6, &Form6::showConclusionOf);
    leadsTo(w.form5, &Form5::explanationRequested, w.form8);
    leadsTo(w.form5, &Form5::instructionRequested, w.form9);
    QObject::connect(w.form5, &Form5::protocolRequested, w.form5, [&t] {
        Windows &all = windows();
        if (!all.protocol)
            all.protocol = new ProtocolWindow(t.results);
        all.protocol->showCurrentResult();
    });
    QObject::connect(w.form5, &Form5::closed, w.form1, &QWidget::close);
    // The profile and the unit's summary: their windows are made at the first request.
    auto *views = new ResultViewWindows(t.results, w.form5);
    QObject::connect(w.form5->ExportMenu, &ResultsExportMenu::profileRequested, views, &ResultViewWindows::showProfile);
    QObject::connect(w.form5->ExportMenu, &ResultsExportMenu::summaryRequested, views, &ResultViewWindows::showSummary);
    new OperatorPasswordMenu(*w.form5->ExportMenu->menu(), lock.lock());

    // The reference texts.
    showsAgain(w.form8, &Form8::closed, w.form5);
    showsAgain(w.form9, &Form9::closed, w.form5);

    // A conclusion preview stops waiting when the run ends: the results window closing, the
    // start window ending the run, or the windows going away.
    BandReport *report = w.form6->QuickRep1;
    QObject::connect(w.form5, &Form5::closed, report, &BandReport::closePreview);
    QObject::connect(w.form5, &QObject::destroyed, report, &BandReport::closePreview);
    QObject::connect(w.form1, &Form1::runEnded, report, &BandReport::closePreview);
    QObject::connect(w.form1, &QObject::destroyed, report, &BandReport::closePreview);
}

// Results kept in the outbox (the database or the server could not take them) go on to the
// result table as soon as it takes them again, not only at the next start.
constexpr int OutboxDeliveryInterval = 60'000;

void deliverKeptResultsRegularly(QWidget *owner, TableCursor &results)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QStringLiteral("outboxDelivery"));
    timer->setInterval(OutboxDeliveryInterval);
    QObject::connect(timer, &QTimer::timeout, owner, [owner, &results] {
        Guard::guarded([owner, &results] {
            // Never while the questions are shown: a notice would stand over the examinee, and
            // a window's close is lost while a message box is open.
            if (owner->isVisible() || results.state() != TableCursor::State::Browse)
                return;
            QStringList notices;
            ResultOutbox::standard().tryDeliverTo(results, &notices);
            for (const QString &notice : notices)
                MessageBoxes::showPlain(notice);
        });
    });
    timer->start();
}

// Results kept for other databases (another data folder, another server) stay kept; the user
// is told once, at start-up, where they wait.
void nameResultsWaitingElsewhere(TableCursor &results)
{
    Guard::guarded([&results] {
        if (!results.isOpen())
            return;
        const QStringList waiting = ResultOutbox::standard().waitingElsewhere(CursorIdentity::of(results));
        if (!waiting.isEmpty())
            MessageBoxes::showPlain(waiting.join(QLatin1Char('\n')));
    });
}

} // namespace

void create()
{
    Fonts::installSubstitutes();
    tables() = std::make_unique<ProgramTables>();
    ProgramTables &t = *tables();
    Windows &all = windows();
    all.form1 = createForm<Form1>(t.registerCursor);
    Form1 *start = all.form1;
    all.form2 = createForm<Form2>(t.registerCursor, t.questions, t.results, [start] { return start->card(); });
    all.form3 = createForm<Form3>();
    all.form4 = createForm<Form4>(t.registerCursor);
    all.form5 = createForm<Form5>(t.results);
    all.form6 = createForm<Form6>(t.results);
    all.form7 = createForm<Form7>();
    all.form8 = createForm<Form8>();
    all.form9 = createForm<Form9>();
    all.closing = new ClosingWindow();
    seatLock() = std::make_unique<SeatLock>(t.results.location(), all);
    all.lock = &seatLock()->lock();
    connectRoutes(all, t, *seatLock());
    nameResultsWaitingElsewhere(t.results);
    deliverKeptResultsRegularly(all.form2, t.results);
}

void destroy()
{
    Windows &all = windows();
    seatLock().reset();
    delete all.closing;
    delete all.protocol;
    delete all.form9;
    delete all.form8;
    delete all.form7;
    delete all.form6;
    delete all.form5;
    delete all.form4;
    delete all.form3;
    delete all.form2;
    delete all.form1;
    all = Windows{};
    tables().reset();
}

} // namespace WindowSet
