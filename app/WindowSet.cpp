#include "app/WindowSet.h"

#include "app/AttentionWatch.h"
#include "app/GuideKey.h"
#include "app/SeatLock.h"
#include "app/Windows.h"
#include "engine/FollowUp.h"
#include "ui/views/FollowUpMenu.h"
#include "store/base/Fields.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/views/BandReport.h"
#include "ui/lock/ClosingWindow.h"
#include "ui/look/Fonts.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/lock/OperatorPasswordMenu.h"
#include "ui/views/ProtocolWindow.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/views/ResultViewWindows.h"
#include "ui/texts/RichTextLoader.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"
#include "ui/windows/Unit8.h"
#include "ui/windows/Unit9.h"

#include <QMenu>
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

// The two reference documents, read at start-up (so that a failure shows then) and shown when
// their windows are made.
struct ReferenceDocuments
{
    std::optional<QByteArray> explanation;
    std::optional<QByteArray> instruction;
};

std::unique_ptr<ReferenceDocuments> &documents()
{
    static std::unique_ptr<ReferenceDocuments> read;
    return read;
}

template <typename Form, typename... Arguments>
Form *createForm(Arguments &&...arguments)
{
    auto *form = new Form(std::forward<Arguments>(arguments)...);
    Guard::guarded([form] { form->FormCreate(); });
    return form;
}

// The window `from` is left for `to`: hidden, and `to` shown.
template <typename From, typename Signal, typename To>
void leadsTo(From *from, Signal request, To to)
{
    QObject::connect(from, request, from, [from, to] {
        from->hide();
        to->show();
    });
}

// `to` is shown (the window that asked is closing or stays as it is).
template <typename From, typename Signal, typename To>
void showsAgain(From *from, Signal request, To to)
{
    QObject::connect(from, request, from, [to] { to->show(); });
}

// Every route between the windows, in one place. Each request is sent from inside the handler
// of the window that received the user's action, so its effect runs under that handler's guard.
// A window's routes are connected when it is made; a window it leads to is made when reached.

// The start window. The register and the results open for the operator only (the password, when
// one is set); an examination starts in examinee mode.
void connectStartRoutes(const Windows &w, ProgramTables &t, SeatLock &lock)
{
    Form1 *start = w.form1;
    start->setOperatorGate([&lock] { return lock.admitsOperator(); });
    QObject::connect(start, &Form1::examineeChoiceRequested, start, [to = w.form4] { to->ShowForSelection(); });
    QObject::connect(start, &Form1::testRequested, start, [&lock, start, to = w.form3] {
        lock.examinationStarted();
        start->hide();
        to->show();
    });
    leadsTo(start, &Form1::resultsRequested, w.form5);
    QObject::connect(start, &Form1::aboutRequested, start, [to = w.form7] { to->exec(); });
    new AttentionWatch(*start, lock, t.results.location());
    QObject::connect(start, &Form1::attentionRequested, start, [&lock, to = w.form5] {
        if (!lock.admitsOperator())
            return;
        if (auto *lists = to->ExportMenu->menu()->findChild<FollowUpMenu *>())
            lists->showList(FollowUpWindow::Attention);
    });
    QObject::connect(start, &Form1::guideRequested, start, [start] { GuideKey::open(GuideKey::sectionOf(start)); });
    QObject::connect(start, &Form1::closed, start, [&t] { t.closeAll(); });
}

// The questions. After the last answer the results window, or while locked the closing window,
// which leads on to the results with the password alone.
void connectQuestionRoutes(const Windows &w, SeatLock &lock)
{
    Form2 *questions = w.form2;
    QObject::connect(questions, &Form2::examinationNotStored, questions,
                     [to = w.form5](const PendingResult &result, UnsavedResultPanel::Fate fate) {
                         to->showUnsavedResult(result, fate);
                     });
    QObject::connect(questions, &Form2::examinationStoredAndRead, questions, [to = w.form5] { to->resultsJustRead(); });
    QObject::connect(questions, &Form2::examinationFinished, questions, [&lock] { lock.showAfterExamination(); });
    showsAgain(questions, &Form2::closed, w.form1);
}

Form3 *makeInstruction(const Windows &w)
{
    auto *instruction = createForm<Form3>();
    leadsTo(instruction, &Form3::testStartRequested, w.form2);
    showsAgain(instruction, &Form3::closed, w.form1);
    return instruction;
}

ClosingWindow *makeClosingWindow(SeatLock &lock)
{
    auto *closing = new ClosingWindow();
    QObject::connect(closing, &ClosingWindow::unlockRequested, closing, [&lock] { lock.unlockFromClosingWindow(); });
    return closing;
}

Form5 *makeResults(const Windows &w, ProgramTables &t, SeatLock &lock)
{
    auto *results = createForm<Form5>(t.results);
    leadsTo(results, &Form5::testRequested, w.form1);
    QObject::connect(results, &Form5::registerRequested, results, [to = w.form4] { to->ShowForAdding(); });
    QObject::connect(results, &Form5::conclusionRequested, results, [to = w.form6] { to->showConclusion(); });
    QObject::connect(results, &Form5::unsavedConclusionRequested, results,
                     [to = w.form6](const PendingResult &result) { to->showConclusionOf(result); });
    leadsTo(results, &Form5::explanationRequested, w.form8);
    leadsTo(results, &Form5::instructionRequested, w.form9);
    QObject::connect(results, &Form5::protocolRequested, results, [&t] {
        Windows &all = windows();
        if (!all.protocol)
            all.protocol = new ProtocolWindow(t.results);
        all.protocol->showCurrentResult();
    });
    QObject::connect(results, &Form5::closed, w.form1, &QWidget::close);
    // The profile and the unit's summary: their windows are made at the first request.
    auto *views = new ResultViewWindows(t.results, results);
    QObject::connect(results->ExportMenu, &ResultsExportMenu::profileRequested, views, &ResultViewWindows::showProfile);
    QObject::connect(results->ExportMenu, &ResultsExportMenu::summaryRequested, views, &ResultViewWindows::showSummary);
    new OperatorPasswordMenu(*results->ExportMenu->menu(), lock.lock());
    new FollowUpMenu(*results->ExportMenu->menu(), t.results.location(), results);
    return results;
}

// A conclusion preview stops waiting when the run ends: the results window closing, the start
// window ending the run, or the windows going away.
Form6 *makeConclusion(const Windows &w, ProgramTables &t)
{
    auto *conclusion = createForm<Form6>(t.results);
    BandReport *report = conclusion->QuickRep1;
    Form5 *results = w.form5;
    QObject::connect(results, &Form5::closed, report, &BandReport::closePreview);
    QObject::connect(results, &QObject::destroyed, report, &BandReport::closePreview);
    QObject::connect(w.form1, &Form1::runEnded, report, &BandReport::closePreview);
    QObject::connect(w.form1, &QObject::destroyed, report, &BandReport::closePreview);
    return conclusion;
}

// The reference texts, which lead back to the results.
template <typename Form>
Form *makeReferenceText(const Windows &w, const std::optional<QByteArray> &document)
{
    auto *form = createForm<Form>();
    form->showDocument(document);
    showsAgain(form, &Form::closed, w.form5);
    return form;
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
    ResultFigures::install(); // before any table opens, so that an upgrade can fill them in
    Fonts::installSubstitutes();
    tables() = std::make_unique<ProgramTables>();
    documents() = std::make_unique<ReferenceDocuments>();
    ProgramTables &t = *tables();
    Windows &all = windows();
    all.form1 = createForm<Form1>(t.registerCursor);
    Form1 *start = all.form1;
    all.form2 = createForm<Form2>(t.registerCursor, t.questions, t.results, [start] { return start->card(); });
    ReferenceDocuments &read = *documents();
    Guard::guarded([&read] {
        read.explanation = RichTextLoader::read(QStringLiteral("TextIn.rtf"), QStringLiteral("Ошибка звгрузки инструкйии"));
    });
    Guard::guarded([&read] {
        read.instruction =
            RichTextLoader::read(QStringLiteral("TextIn2.rtf"), QStringLiteral("Ошибка звгрузки инструкйии №2"));
    });
    seatLock() = std::make_unique<SeatLock>(t.results.location(), all);
    SeatLock &lock = *seatLock();
    all.lock = &lock.lock();
    all.form3 = MadeOnFirstUse<Form3>([&all] { return makeInstruction(all); });
    all.form4 = MadeOnFirstUse<Form4>([&t] { return createForm<Form4>(t.registerCursor); });
    all.form5 = MadeOnFirstUse<Form5>([&all, &t, &lock] { return makeResults(all, t, lock); });
    all.form6 = MadeOnFirstUse<Form6>([&all, &t] { return makeConclusion(all, t); });
    all.form7 = MadeOnFirstUse<Form7>([] {
        auto *about = createForm<Form7>();
        QObject::connect(about, &Form7::guideRequested, about, [about] { GuideKey::open(GuideKey::sectionOf(about)); });
        return about;
    });
    all.form8 = MadeOnFirstUse<Form8>([&all, &read] { return makeReferenceText<Form8>(all, read.explanation); });
    all.form9 = MadeOnFirstUse<Form9>([&all, &read] { return makeReferenceText<Form9>(all, read.instruction); });
    all.closing = MadeOnFirstUse<ClosingWindow>([&lock] { return makeClosingWindow(lock); });
    connectStartRoutes(all, t, lock);
    connectQuestionRoutes(all, lock);
    nameResultsWaitingElsewhere(t.results);
    deliverKeptResultsRegularly(all.form2, t.results);
    GuideKey::install();
    // Saving the guide opens a file dialog: for the psychologist only, as every file dialog.
    GuideKey::setSaveGate([] { return seatLock() && seatLock()->admitsOperator(); });
}

void destroy()
{
    Windows &all = windows();
    GuideKey::destroy();
    seatLock().reset();
    delete all.closing.ifMade();
    delete all.protocol;
    delete all.form9.ifMade();
    delete all.form8.ifMade();
    delete all.form7.ifMade();
    delete all.form6.ifMade();
    delete all.form5.ifMade();
    delete all.form4.ifMade();
    delete all.form3.ifMade();
    delete all.form2;
    delete all.form1;
    all = Windows{};
    documents().reset();
    tables().reset();
}

} // namespace WindowSet
