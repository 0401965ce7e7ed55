// The operator's lock on the real windows: with a password set, an examination ends on the closing
// window and nothing of the operator's part opens without the password, however it is reached; a
// wrong password waits longer each time; the right one opens the results with the new result;
// the next examination and idle time lock again. Without a password nothing is asked.
#include "app/ExamRecovery.h"
#include "app/Windows.h"
#include "engine/ExaminationSession.h"
#include "engine/OperatorLock.h"
#include "engine/OperatorPassword.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ExamJournal.h"
#include "store/files/LockStateFile.h"
#include "ui/lock/ClosingWindow.h"
#include "ui/lock/PasswordDialog.h"
#include "ui/lock/PasswordField.h"
#include "ui/controls/DataGrid.h"
#include "ui/lock/OperatorPasswordMenu.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"
#include "ui/lock/UnlockPrompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sodium.h>

using namespace std::chrono_literals;

namespace {

using GuiHelpers::click;

// Capital letter and hyphen both matter: the wrong answers "кабинет-12" and "Кабинет 12" each
// differ from it in a single character.
const QString Password = QStringLiteral("Кабинет-12");

// The program over a data folder whose operator's password is `password` (none when empty), with
// one person in the register, on a clock the test moves by hand.
class LockedProgram
{
public:
    enum Clock { TestClock, RealClock };
    using Preparation = std::function<void(const QString &folder)>;

    explicit LockedProgram(const QString &password = Password, Clock clock = TestClock, const Preparation &more = {})
        : program(TempDataFolder::Full, [password, more](const QString &databaseFile) {
              const QString folder = QFileInfo(databaseFile).absolutePath();
              if (!password.isEmpty())
                  OperatorPassword(folder).set(password);
              SqlHelpers::exec(databaseFile, "INSERT INTO FIO (F, I, O, CH, Prim) VALUES "
                                             "('Соколов', 'Андрей', 'Петрович', '54321', 'рядовой')");
              if (more)
                  more(folder);
          })
    {
        if (clock == TestClock)
            windows().lock->setClock([this] { return now; });
        windows().form1->show();
    }

    // No real time passes: waits of seconds and idle times of minutes are tested without sleeping.
    void advance(std::chrono::steady_clock::duration by) { now += by; }

    ProgramFixture program;
    // Starts well past the clock's epoch, so a time point left at its default value lies 1000
    // hours back instead of being equal to the present.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1000h;
};

// Counts how often a window is shown.
class ShowCounter : public QObject
{
public:
    // The counter sees only what happens after it is installed. Qt drops the filter when the
    // counter is destroyed, so it can be a local of the test.
    explicit ShowCounter(QWidget *window) { window->installEventFilter(this); }
    int shown = 0;

protected:
    // Counting Show events also catches a window that opens and is hidden again before the test
    // looks, which isVisible() afterwards would miss.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        // False passes the event on, so the watched window behaves as usual.
        return false;
    }
};

// Answers every question "Нет" with the mouse.
int answerAll()
{
    Form2 *questions = windows().form2;
    int clicks = 0;
    // The limit ends the loop if the window never closes. The result is then 1000, which fails the
    // callers' comparison instead of hanging the test.
    while (questions->isVisible() && clicks < 1000) {
        QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
        ++clicks;
    }
    return clicks;
}

// An examination by clicks from the start window, the card filled as the operator left it.
void examine()
{
    GuiHelpers::fillCard({"Соколов", "Андрей", "Петрович", "54321", "рядовой"});
    click(windows().form1->SpeedButton2);
    click(windows().form3->SpeedButton1);
    // One click for each question of a whole examination. An examination resumed after 40 answers
    // needs the remaining 165 - 40 = 125.
    QCOMPARE(answerAll(), 165);
}

// The regular idle check, run now.
void runIdleCheck()
{
    // The timer is found by its object name; without one findChild gives null, and the check below
    // stops before it is used.
    auto *timer = windows().form1->findChild<QTimer *>(QStringLiteral("operatorIdleLock"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    // QTimer's timeout is a private signal and cannot be emitted directly, so it is invoked by
    // name. In the same thread this is a direct call: what is connected directly to it has run by
    // the time the line returns, whatever the timer's interval.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

// Tells only what is visible now; the ShowCounter objects cover windows that came and went in
// between.
bool anyOperatorWindowShown()
{
    return windows().form4->isVisible() || windows().form5->isVisible();
}

// The ways into the operator's part.
enum class Way { Processing, ExamineeChoice, ClosingWindowClosed, ClosingWindowButton };

// Takes the way from where the examinee can be: the start window (program start) or the closing
// window (after an examination).
void take(Way way)
{
    // The window that the way starts from must already be showing: the start window for the first
    // two, the closing window, after examine(), for the others.
    switch (way) {
    case Way::Processing:
        click(windows().form1->SpeedButton3);
        break;
    case Way::ExamineeChoice:
        // Set up before the click, because a click that opens a modal window does not return until
        // that window is closed.
        GuiHelpers::whileModal(windows().form4, [] {});
        click(windows().form1->SpeedButton1);
        break;
    case Way::ClosingWindowClosed:
        windows().closing->close();
        break;
    case Way::ClosingWindowButton:
        click(windows().closing->Button1);
        break;
    }
}

// Used twice by its test: to decide whether an examination has to be run first, and to know which
// window the examinee must still be on after the refusal.
bool fromClosingWindow(Way way)
{
    return way == Way::ClosingWindowClosed || way == Way::ClosingWindowButton;
}

// Reads the row straight from the database file rather than through OperatorPassword, so the tests
// see what was really stored. They take an empty string to mean that no password is set.
QString storedHash(const ProgramFixture &program)
{
    return SqlHelpers::scalar(program.folder.databaseFile(),
                              "SELECT Value FROM UstoyanSettings WHERE Name = 'OperatorPasswordHash'")
        .toString();
}

// Checks the hash with libsodium itself, independently of OperatorPassword. The stored string
// carries its own salt and parameters, so only the password's UTF-8 bytes are needed; the call
// returns 0 on a match. An empty hash counts as no match.
bool libsodiumVerifies(const QString &hash, const QString &password)
{
    const QByteArray stored = hash.toLatin1();
    const QByteArray typed = password.toUtf8();
    return !stored.isEmpty()
           && crypto_pwhash_str_verify(stored.constData(), typed.constData(), (unsigned long long)(typed.size())) == 0;
}

// An examination answered "Нет" 40 times by a program that then ended without finishing it.
void interruptedExamination(const TempDataFolder &folder)
{
    // Locals are destroyed in reverse order, so the session goes before the cursor and the scores
    // it was built on.
    auto questions = openCursor(folder, Tables::Questions);
    ScoreState scores;
    ExaminationSession session(*questions, scores);
    session.begin({"Белов", "Иван", "Петрович", "30517", "рядовой"}, DatabaseRef::ofFolder(folder.path()));
    for (int n = 0; n < 40; ++n)
        session.answer(ScoringKey::Answer::No);
}

// A journal folder that does not exist lists no files and so counts as 0.
int journalCount(const TempDataFolder &folder)
{
    return int(QDir(folder.journalFolder()).entryList({QStringLiteral("exam-*")}, QDir::Files).size());
}

// Gives null when the export button's menu has no such child, so the caller checks the result
// before using it.
OperatorPasswordMenu *passwordMenu()
{
    return windows().form5->ExportMenu->menu()->findChild<OperatorPasswordMenu *>();
}

int personCount(const ProgramFixture &program)
{
    return SqlHelpers::scalar(program.folder.databaseFile(), "SELECT count(*) FROM FIO").toInt();
}

// What became of the boxes shown while an action ran: each box seen, and whether one was still
// open `patience` after it showed — then it is answered as anyone at the seat could answer it
// (Return; a password box gets a password of the intruder's first), and the harm shows in the data.
class BoxWatch : public QObject
{
public:
    explicit BoxWatch(std::chrono::milliseconds patience = 8s) : m_patience(patience)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }

    QStringList seen;   // the class of each box shown, in order
    bool survived = false;

private:
    void look()
    {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        if (box != m_current) {
            m_current = box;
            m_shownAt.start();
            seen << QString::fromLatin1(box->metaObject()->className());
            return;
        }
        if (m_shownAt.elapsed() < m_patience.count())
            return;
        survived = true;
        m_current = nullptr;
        if (auto *password = qobject_cast<PasswordDialog *>(box))
            QTest::keyClicks(password->Edit1, QStringLiteral("intruder-1"));
        if (qobject_cast<QMessageBox *>(box) || qobject_cast<PasswordDialog *>(box))
            QTest::keyClick(box, Qt::Key_Return);
        else if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject(); // a file chooser: it stayed, which is enough to know
    }

    std::chrono::milliseconds m_patience;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    QElapsedTimer m_shownAt;
};

// What the operator leaves open when the seat falls idle.
enum class LeftOpen { NewPassword, RemovePasswordQuestion, DeleteQuestion, ExportFileChooser };

// Opens the box and returns once it is gone; the box is open from the start of the nested loop.
void leaveOpen(LeftOpen box, MessageRecorder &recorder)
{
    recorder.realQuestionBoxes = true;
    recorder.realPasswordBoxes = true;
    recorder.passwords = QStringList{Password}; // the present password, asked for first
    switch (box) {
    case LeftOpen::NewPassword:
        passwordMenu()->setAction()->trigger();
        break;
    case LeftOpen::RemovePasswordQuestion:
        passwordMenu()->removeAction()->trigger();
        break;
    case LeftOpen::DeleteQuestion:
        QTimer::singleShot(0, windows().form4, [] { click(windows().form4->SpeedButton2); });
        click(windows().form5->ToolButton3); // the register, from which the person is deleted
        break;
    case LeftOpen::ExportFileChooser:
        windows().form5->ExportMenu->saveResultsAction()->trigger();
        break;
    }
}

} // namespace

// Lets Way travel through a test data column and QFETCH. The macro has to stand at global scope,
// hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Way)

class OperatorLockTest : public QObject
{
    Q_OBJECT

private slots:
    // libsodium must be initialised before its functions are used. It returns 0 the first time, 1
    // if already initialised and -1 on failure, so both good cases pass.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void examinationEndsOnTheClosingWindow();
    void operatorPartNeedsThePassword_data();
    void operatorPartNeedsThePassword();
    void wrongPasswordWaitsLongerEachTime();
    void rightPasswordOpensTheResultsWithTheNewResult_data();
    void rightPasswordOpensTheResultsWithTheNewResult();
    void nextStartLocksAgain();
    void idleTimeLocksAgain();
    void withoutPasswordNothingIsAsked();
    void recoveryOfferAsksThePasswordFirst_data();
    void recoveryOfferAsksThePasswordFirst();
    void passwordIsSetChangedAndRemovedFromTheResultsMenu();

    void heldDatabaseKeepsTheSeatLocked_data();
    void heldDatabaseKeepsTheSeatLocked();
    void boxLeftOpenClosesWhenTheSeatFallsIdle_data();
    void boxLeftOpenClosesWhenTheSeatFallsIdle();
    void keyAfterTheIdleLimitReachesNoBox();
};

void OperatorLockTest::examinationEndsOnTheClosingWindow()
{
    LockedProgram seat;
    examine();
    QVERIFY(windows().closing->isVisible());
    QVERIFY(!windows().form2->isVisible());
    QVERIFY(!windows().form5->isVisible());
    QVERIFY(!windows().form1->isVisible());
    // The result is already in the database while the closing window is up: saving it does not
    // wait for the operator's password.
    QCOMPARE(SqlHelpers::scalar(seat.program.folder.databaseFile(), "SELECT F FROM Result").toString(),
             QStringLiteral("Соколов"));
    QVERIFY(seat.program.messages.passwordRequests.isEmpty());
    QVERIFY(seat.program.messages.requests.isEmpty());
}

void OperatorLockTest::operatorPartNeedsThePassword_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QStringList>("typed"); // none: the box is cancelled
    QTest::addColumn<QStringList>("messages");
    // The number is the seconds left to wait, 1 after the first wrong answer.
    const QStringList refused{UnlockPrompt::refusal(1)};
    QTest::newRow("Обработка, cancelled") << Way::Processing << QStringList() << QStringList();
    QTest::newRow("Обработка, wrong") << Way::Processing << QStringList{"кабинет-12"} << refused;
    QTest::newRow("Обследуемый, cancelled") << Way::ExamineeChoice << QStringList() << QStringList();
    QTest::newRow("Обследуемый, wrong") << Way::ExamineeChoice << QStringList{"12"} << refused;
    QTest::newRow("closing window closed, cancelled") << Way::ClosingWindowClosed << QStringList() << QStringList();
    QTest::newRow("closing window closed, wrong") << Way::ClosingWindowClosed << QStringList{"Кабинет 12"} << refused;
    // A list holding one empty string is an answer with nothing typed and is refused as wrong; an
    // empty list is a cancelled box and brings no message.
    QTest::newRow("closing window's button, wrong") << Way::ClosingWindowButton << QStringList{""} << refused;
}

void OperatorLockTest::operatorPartNeedsThePassword()
{
    QFETCH(Way, way);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    LockedProgram seat;
    if (fromClosingWindow(way))
        examine();
    // Installed after the examination, so that only windows shown by take() are counted.
    ShowCounter registerShown(windows().form4);
    ShowCounter resultsShown(windows().form5);
    MessageRecorder &recorder = seat.program.messages;
    recorder.passwords = typed;

    take(way);
    // Exactly one request: a wrong answer does not bring the box up again by itself.
    QCOMPARE(recorder.passwordRequests, QStringList{UnlockPrompt::request({})});
    QCOMPARE(recorder.texts(), messages);
    QCOMPARE(registerShown.shown, 0);
    QCOMPARE(resultsShown.shown, 0);
    QVERIFY(!anyOperatorWindowShown());
    QVERIFY(windows().lock->isLocked());
    // The examinee stays where they were: the card empty, or the closing window.
    if (fromClosingWindow(way)) {
        QVERIFY(windows().closing->isVisible());
        QVERIFY(!windows().form1->isVisible());
    } else {
        QVERIFY(windows().form1->isVisible());
        QVERIFY(windows().form1->Edit1->text().isEmpty());
    }
}

void OperatorLockTest::wrongPasswordWaitsLongerEachTime()
{
    // The clock moves only through advance(), so the waits are exact: the first wrong answer costs
    // 1 second, the second 2 seconds.
    LockedProgram seat;
    MessageRecorder &recorder = seat.program.messages;
    Form1 *start = windows().form1;

    recorder.passwords = QStringList{"неверный"};
    click(start->SpeedButton3);
    QCOMPARE(recorder.texts(), QStringList{UnlockPrompt::refusal(1)});

    // During the wait no password is asked for, not even the right one.
    recorder.passwords = QStringList{Password};
    click(start->SpeedButton3);
    // The count stays at 1 because the click was turned away before any box appeared.
    QCOMPARE(recorder.passwordRequests.size(), 1);
    QCOMPARE(recorder.texts().last(), UnlockPrompt::refusal(1));
    QVERIFY(!windows().form5->isVisible());

    // The second wrong answer waits longer.
    seat.advance(1s);
    recorder.passwords = QStringList{"снова неверный"};
    click(start->SpeedButton3);
    QCOMPARE(recorder.passwordRequests.size(), 2);
    QCOMPARE(recorder.texts().last(), UnlockPrompt::refusal(2));
    seat.advance(1s);
    recorder.passwords = QStringList{Password};
    click(start->SpeedButton3);
    QCOMPARE(recorder.passwordRequests.size(), 2);
    // One of the two seconds has passed, so the message now names the one that is left.
    QCOMPARE(recorder.texts().last(), UnlockPrompt::refusal(1));
    QVERIFY(!windows().form5->isVisible());

    seat.advance(1s);
    // The right password is still queued in the recorder, since the click during the wait asked
    // for none. With the two seconds over, this click uses it.
    click(start->SpeedButton3);
    QCOMPARE(recorder.passwordRequests.size(), 3);
    QVERIFY(windows().form5->isVisible());
    QVERIFY(!start->isVisible());
}

void OperatorLockTest::rightPasswordOpensTheResultsWithTheNewResult_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("closing window closed") << Way::ClosingWindowClosed;
    QTest::newRow("closing window's button") << Way::ClosingWindowButton;
}

void OperatorLockTest::rightPasswordOpensTheResultsWithTheNewResult()
{
    QFETCH(Way, way);
    LockedProgram seat;
    // An older result is put in first so that the new one has to be told apart from it: the grid
    // must stand on the second record, not merely on the only one.
    GuiHelpers::ResultFields earlier;
    earlier.F = QStringLiteral("Прежний");
    earlier.DAT = QDate(2026, 1, 5);
    GuiHelpers::addResult(earlier);
    examine();
    seat.program.messages.passwords = QStringList{Password};
    take(way);
    Form5 *results = windows().form5;
    QVERIFY(results->isVisible());
    QVERIFY(!windows().closing->isVisible());
    QVERIFY(!windows().lock->isLocked());
    QCOMPARE(windows().form2->Table2->recordCount(), 2);
    // Rows count from 0, so row 1 is the second of the two records, the examination just finished.
    QCOMPARE(results->DBGrid1->currentIndex().row(), 1);
    QCOMPARE(results->DBGrid1->model()->index(1, 0).data().toString(), QStringLiteral("Соколов"));
    QVERIFY(seat.program.messages.requests.isEmpty());
}

void OperatorLockTest::nextStartLocksAgain()
{
    LockedProgram seat;
    MessageRecorder &recorder = seat.program.messages;
    examine();
    recorder.passwords = QStringList{Password};
    windows().closing->close();
    QVERIFY(windows().form5->isVisible());

    // In operator mode the start window's ways open without a password.
    click(windows().form5->ToolButton2);
    click(windows().form1->SpeedButton3);
    QVERIFY(windows().form5->isVisible());
    click(windows().form5->ToolButton2);
    // Still the single request from closing the window, although the results were opened again
    // from the start window.
    QCOMPARE(recorder.passwordRequests.size(), 1);

    // "Старт" locks: the instruction closed, the start window asks again.
    GuiHelpers::fillCard({"Соколов", "Андрей", "Петрович", "54321"});
    click(windows().form1->SpeedButton2);
    QVERIFY(windows().form3->isVisible());
    windows().form3->close();
    QVERIFY(windows().form1->isVisible());
    click(windows().form1->SpeedButton3);
    // The one queued password was used up earlier, so this second request finds no answer and
    // counts as cancelled, which keeps the results closed.
    QCOMPARE(recorder.passwordRequests.size(), 2);
    QVERIFY(!windows().form5->isVisible());
    QVERIFY(windows().form1->isVisible());
}

void OperatorLockTest::idleTimeLocksAgain()
{
    LockedProgram seat;
    MessageRecorder &recorder = seat.program.messages;
    recorder.passwords = QStringList{Password};
    click(windows().form1->SpeedButton3);
    Form5 *results = windows().form5;
    QVERIFY(results->isVisible());

    // The limit lies above 9 minutes and is reached at 10. Nine idle minutes change nothing; the
    // key press starts the count anew, so the next nine pass too, although 18 have gone by since
    // unlocking. One more minute makes 10 and locks.
    seat.advance(9min);
    runIdleCheck();
    QVERIFY(results->isVisible());
    QTest::keyClick(results->DBGrid1, Qt::Key_Down); // the operator works on: the idle time starts again
    seat.advance(9min);
    runIdleCheck();
    QVERIFY(results->isVisible());

    seat.advance(1min);
    runIdleCheck();
    QVERIFY(!results->isVisible());
    QVERIFY(windows().form1->isVisible());
    QVERIFY(windows().lock->isLocked());
    click(windows().form1->SpeedButton3);
    // The first request opened the results; this second one has no password queued, so they stay
    // closed.
    QCOMPARE(recorder.passwordRequests.size(), 2);
    QVERIFY(!results->isVisible());
}

void OperatorLockTest::withoutPasswordNothingIsAsked()
{
    LockedProgram seat{QString()};
    click(windows().form1->SpeedButton3);
    QVERIFY(windows().form5->isVisible());
    click(windows().form5->ToolButton2);
    examine();
    // With no password set the examination ends on the results directly, and the closing window is
    // skipped.
    QVERIFY(windows().form5->isVisible());
    QVERIFY(!windows().closing->isVisible());
    // Far beyond the idle limit. The check itself still runs, since runIdleCheck() demands an
    // active timer, but it must not close the results.
    seat.advance(1h);
    runIdleCheck();
    QVERIFY(windows().form5->isVisible());
    QVERIFY(seat.program.messages.passwordRequests.isEmpty());
    QVERIFY(seat.program.messages.requests.isEmpty());
}

void OperatorLockTest::recoveryOfferAsksThePasswordFirst_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("continued");
    QTest::newRow("cancelled") << QStringList() << false;
    QTest::newRow("wrong") << QStringList{"неверный"} << false;
    QTest::newRow("right") << QStringList{Password} << true;
}

void OperatorLockTest::recoveryOfferAsksThePasswordFirst()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, continued);
    LockedProgram seat;
    MessageRecorder &recorder = seat.program.messages;
    // The program is already running when the journal is left behind, so the offer is called
    // directly below.
    interruptedExamination(seat.program.folder);
    recorder.passwords = typed;
    ExamRecovery::offer();

    QCOMPARE(recorder.passwordRequests.size(), 1);
    // The box names the examinee, so the operator knows whose examination is waiting before typing
    // the password.
    QVERIFY2(recorder.passwordRequests[0].contains(QStringLiteral("«Белов Иван Петрович»")), qPrintable(recorder.passwordRequests[0]));
    // The offer to continue (a question) comes only after the right password.
    const bool asked = std::any_of(recorder.requests.begin(), recorder.requests.end(),
                                   [](const MessageBoxes::Request &request) { return request.yesNo; });
    // Only yes/no requests count as the offer: a wrong password also leaves a request in the
    // recorder, the refusal message, so the number of requests would not tell the cases apart.
    QCOMPARE(asked, continued);
    QCOMPARE(windows().form2->isVisible(), continued);
    QCOMPARE(windows().form1->isVisible(), !continued);
    if (!continued) {
        QCOMPARE(journalCount(seat.program.folder), 1); // it waits for the next start
        return;
    }
    // The continued examination is the examinee's again: it ends on the closing window.
    QCOMPARE(answerAll(), 125);
    QVERIFY(windows().closing->isVisible());
    QVERIFY(!windows().form5->isVisible());
}

void OperatorLockTest::passwordIsSetChangedAndRemovedFromTheResultsMenu()
{
    LockedProgram seat{QString()};
    MessageRecorder &recorder = seat.program.messages;
    click(windows().form1->SpeedButton3);
    OperatorPasswordMenu *menu = passwordMenu();
    QVERIFY(menu);
    menu->removeAction()->trigger();
    QCOMPARE(recorder.texts(), QStringList{"Пароль психолога не задан."});
    // With nothing to remove, the menu answers with a message and asks for no password.
    QVERIFY(recorder.passwordRequests.isEmpty());

    // Refused: empty, typed differently the second time.
    recorder.passwords = QStringList{"  "};
    menu->setAction()->trigger();
    // Two spaces count as empty. The expected text comes from the same rule that refuses the
    // password.
    QCOMPARE(recorder.texts().last(), *OperatorPassword::refusal("  "));
    recorder.passwords = QStringList{"один", "другой"};
    menu->setAction()->trigger();
    QCOMPARE(recorder.texts().last(), QStringLiteral("Пароли не совпадают. Пароль психолога не изменён."));
    // Neither attempt has stored anything. They do not count as wrong answers to the lock either:
    // the next attempt goes through without moving the clock.
    QVERIFY(storedHash(seat.program).isEmpty());

    // With no password set yet, the menu takes two entries, the new password and its repetition.
    recorder.passwords = QStringList{"первый", "первый"};
    menu->setAction()->trigger();
    QVERIFY(libsodiumVerifies(storedHash(seat.program), QStringLiteral("первый")));
    QVERIFY(!windows().lock->isLocked()); // the operator who set it works on

    // Changing needs the present password.
    recorder.passwords = QStringList{"не тот", "второй", "второй"};
    menu->setAction()->trigger();
    QCOMPARE(recorder.texts().last(), UnlockPrompt::refusal(1));
    QVERIFY(libsodiumVerifies(storedHash(seat.program), QStringLiteral("первый")));
    // A wrong present password starts the same wait as at the unlock box, so the second must pass
    // before the next attempt.
    seat.advance(1s);
    recorder.passwords = QStringList{"первый", "второй", "второй"};
    menu->setAction()->trigger();
    QVERIFY(libsodiumVerifies(storedHash(seat.program), QStringLiteral("второй")));

    // Removing too; a "Нет" to the question keeps it.
    recorder.passwords = QStringList{"второй"};
    recorder.answers = {MessageBoxes::Answer::No};
    menu->removeAction()->trigger();
    QVERIFY(libsodiumVerifies(storedHash(seat.program), QStringLiteral("второй")));
    // The password is queued again because each removal asks for it. No answer to the question is
    // queued this time, and the removal goes through.
    recorder.passwords = QStringList{"второй"};
    menu->removeAction()->trigger();
    QVERIFY(storedHash(seat.program).isEmpty());
    // Checked in both ways: the row in the database is gone or empty, and a fresh OperatorPassword
    // on the folder finds none set.
    QVERIFY(!OperatorPassword(seat.program.folder.path()).isSet());
}

// When another program takes the database, and what the seat knows of the password then.
enum class Held { AfterTheStart, FromTheStartKnowingNothing };
Q_DECLARE_METATYPE(Held)

void OperatorLockTest::heldDatabaseKeepsTheSeatLocked_data()
{
    QTest::addColumn<Held>("held");
    QTest::addColumn<Way>("way");
    QTest::newRow("after the start, Обработка") << Held::AfterTheStart << Way::Processing;
    QTest::newRow("after the start, Обследуемый") << Held::AfterTheStart << Way::ExamineeChoice;
    QTest::newRow("after an examination, «Психологу…»") << Held::AfterTheStart << Way::ClosingWindowButton;
    QTest::newRow("from the start, knowing nothing, Обработка") << Held::FromTheStartKnowingNothing << Way::Processing;
}

// Another program holds the database (the sqlite3 shell, BEGIN EXCLUSIVE) while the examinee is at
// the start window, or since before the program started: neither the register nor the results
// open, a box says why, and once the database is free again the password is asked for as always.
// (A start with the database held waits for each table the windows open, so one such case runs
// here; tst_operatorpassword has the lock that remembers the password from an earlier run.)
void OperatorLockTest::heldDatabaseKeepsTheSeatLocked()
{
    QFETCH(Held, held);
    QFETCH(Way, way);
    std::optional<SqlHelpers::ProcessLockHolder> holder;
    LockedProgram seat(Password, LockedProgram::TestClock, [&](const QString &folder) {
        if (held != Held::AfterTheStart)
            holder.emplace(folder + QStringLiteral("/ustoyan.sqlite"));
    });
    if (held == Held::FromTheStartKnowingNothing)
        QVERIFY(!LockStateFile().passwordSet(windows().lock->place()));
    MessageRecorder &recorder = seat.program.messages;
    recorder.clear(); // the start's own boxes about the held database
    if (fromClosingWindow(way))
        examine();
    ShowCounter registerShown(windows().form4);
    ShowCounter resultsShown(windows().form5);
    if (!holder)
        holder.emplace(seat.program.folder.databaseFile());
    take(way);
    QCOMPARE(registerShown.shown, 0);
    QCOMPARE(resultsShown.shown, 0);
    QVERIFY(recorder.passwordRequests.isEmpty());
    QCOMPARE(recorder.texts().size(), 1);
    QVERIFY2(recorder.texts()[0].startsWith(UnlockPrompt::unreadable(QString())), qPrintable(recorder.texts()[0]));
    QVERIFY((fromClosingWindow(way) ? static_cast<QWidget *>(windows().closing) : windows().form1)->isVisible());

    holder.reset();
    recorder.clear();
    recorder.passwords = QStringList{Password};
    take(way);
    QCOMPARE(recorder.passwordRequests.size(), 1);
    QCOMPARE(registerShown.shown + resultsShown.shown, 1);
}

Q_DECLARE_METATYPE(LeftOpen)

void OperatorLockTest::boxLeftOpenClosesWhenTheSeatFallsIdle_data()
{
    QTest::addColumn<LeftOpen>("box");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the new password, after the present one") << LeftOpen::NewPassword << "PasswordDialog";
    QTest::newRow("«Снять пароль психолога?»") << LeftOpen::RemovePasswordQuestion << "QMessageBox";
    QTest::newRow("the register's delete question") << LeftOpen::DeleteQuestion << "QMessageBox";
    QTest::newRow("the export's file chooser") << LeftOpen::ExportFileChooser << "QFileDialog";
}

// The real idle check on the real clock, with a short limit: the box the operator left open closes
// as cancelled with the rest of operator mode, and what it asked for is not done.
void OperatorLockTest::boxLeftOpenClosesWhenTheSeatFallsIdle()
{
    QFETCH(LeftOpen, box);
    QFETCH(QString, shown);
    LockedProgram seat(Password, LockedProgram::RealClock);
    MessageRecorder &recorder = seat.program.messages;
    GuiHelpers::ResultFields exported; // a result to export
    exported.F = QStringLiteral("Соколов");
    exported.DAT = QDate(2026, 1, 5);
    GuiHelpers::addResult(exported);
    const std::chrono::milliseconds idleLimit = 1500ms;
    windows().lock->setIdleLimit(idleLimit);
    runIdleCheck(); // the regular check takes up the new limit
    recorder.passwords = QStringList{Password};
    click(windows().form1->SpeedButton3);
    QVERIFY(windows().form5->isVisible());
    const QString hash = storedHash(seat.program);

    BoxWatch watch;
    QElapsedTimer open;
    open.start();
    leaveOpen(box, recorder);
    const qint64 openFor = open.elapsed();
    QCoreApplication::processEvents();

    QVERIFY2(watch.seen.contains(shown), qPrintable(watch.seen.join(u' ')));
    QVERIFY(!watch.survived);
    QVERIFY2(openFor >= idleLimit.count() && openFor < 8000, qPrintable(QString::number(openFor)));
    QCOMPARE(storedHash(seat.program), hash);
    QVERIFY(libsodiumVerifies(storedHash(seat.program), Password));
    QCOMPARE(personCount(seat.program), 1);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!anyOperatorWindowShown());
    QVERIFY(windows().form1->isVisible());
    QVERIFY(windows().lock->isLocked());
    // No further password box came up after the cancelled one: Обработка's, the present
    // password's before a change or removal, the new one's.
    const int requests = box == LeftOpen::NewPassword ? 3 : box == LeftOpen::RemovePasswordQuestion ? 2 : 1;
    QVERIFY(!recorder.texts().contains(QStringLiteral("Запись НЕ будет удалятся"))); // its answer to "Нет" stays unsaid
    QCOMPARE(recorder.passwordRequests.size(), requests);
}

// A key pressed on a box after the idle limit, before the regular check came: the lock takes it,
// and the box closes as cancelled instead of answering "Да".
void OperatorLockTest::keyAfterTheIdleLimitReachesNoBox()
{
    LockedProgram seat;
    MessageRecorder &recorder = seat.program.messages;
    recorder.passwords = QStringList{Password};
    click(windows().form1->SpeedButton3);
    QVERIFY(windows().form5->isVisible());

    bool boxShown = false;
    QTimer::singleShot(100, windows().form5, [&] {
        QWidget *box = QApplication::activeModalWidget();
        boxShown = qobject_cast<QMessageBox *>(box) != nullptr;
        seat.advance(11min);
        if (box)
            QTest::keyClick(box, Qt::Key_Return);
        QTimer::singleShot(3000, windows().form5, [] { // a box that stayed would answer Return in the end
            if (QWidget *left = QApplication::activeModalWidget())
                QTest::keyClick(left, Qt::Key_Return);
        });
    });
    leaveOpen(LeftOpen::RemovePasswordQuestion, recorder);
    QVERIFY(boxShown);
    QVERIFY(libsodiumVerifies(storedHash(seat.program), Password));
    QVERIFY(!anyOperatorWindowShown());
    QVERIFY(windows().form1->isVisible());
    QTest::qWait(50); // back in the event loop: the keyboard works again
    recorder.passwords = QStringList{Password};
    click(windows().form1->SpeedButton3);
    QVERIFY(windows().form5->isVisible());
}

QTEST_MAIN(OperatorLockTest)
#include "tst_operatorlock.moc"
