// Closing the question window on purpose always ends the examination, whenever the window
// system's close arrives: before the last answer it is abandoned (the start window shows, nothing
// is stored, no save point is left, nothing is offered at the next start); once the last answer
// is given, the complete examination's result is stored or kept exactly once and the program
// leads on to the results, even when the close arrives during a slow save (a real second
// connection holding the database locked) or during the recording's message.
#include "app/ExamRecovery.h"
#include "app/Windows.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/keeping/ExamJournal.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"

#include <QCloseEvent>
#include <QDir>
#include <QWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

constexpr int QuestionCount = 165;

// When the close arrives, measured from the answers.
enum class Moment {
    Between,         // after `answers` answers, with the window waiting for the next one
    BehindAnswer,    // queued while answer number `answers` is being saved, handled right after it
    DuringRecording, // while the recording of the complete examination tells its outcome (the window
                     // is hidden by then: its result was tried off the event loop first)
};

QStringList journalFiles(const TempDataFolder &folder)
{
    return QDir(folder.journalFolder()).entryList({QStringLiteral("exam-*")}, QDir::Files);
}

// The window system's close of the question window, as the window manager's close message
// reaches it: through its native window, to its close event.
void closeNow(Form2 *questions)
{
    QVERIFY(questions->windowHandle());
    questions->windowHandle()->close();
}

// The same message arriving while the program is busy: handled once the event loop runs again.
void closeQueued(Form2 *questions)
{
    QVERIFY(questions->windowHandle());
    QCoreApplication::postEvent(questions->windowHandle(), new QCloseEvent);
}

} // namespace

Q_DECLARE_METATYPE(Moment)

class QuestionWindowCloseTest : public QObject
{
    Q_OBJECT

private slots:
    void closeEndsTheExamination_data();
    void closeEndsTheExamination();
};

void QuestionWindowCloseTest::closeEndsTheExamination_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<bool>("locked"); // the result table held locked by a second connection from the last answer on

    for (const int answers : {0, 1, 50, 164})
        QTest::addRow("after %d answers", answers) << answers << Moment::Between << false;
    for (const int answers : {1, 50, 164})
        QTest::addRow("behind answer %d", answers) << answers << Moment::BehindAnswer << false;
    QTest::newRow("behind the last answer") << QuestionCount << Moment::BehindAnswer << false;
    QTest::newRow("behind the last answer, its save held by a lock") << QuestionCount << Moment::BehindAnswer << true;
    QTest::newRow("during the recording's message, its save held by a lock") << QuestionCount << Moment::DuringRecording << true;
}

void QuestionWindowCloseTest::closeEndsTheExamination()
{
    QFETCH(int, answers);
    QFETCH(Moment, moment);
    QFETCH(bool, locked);
    ProgramFixture program;
    Form2 *questions = windows().form2;
    windows().form1->show();
    GuiHelpers::fillCard({"Белов", "Иван", "Петрович", "30517", ""});
    QTest::mouseClick(windows().form1->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(windows().form3->SpeedButton1, Qt::LeftButton);
    QVERIFY(questions->isVisible());

    bool closedDuringRecording = false;
    if (moment == Moment::DuringRecording)
        MessageBoxes::setResponder([&](const MessageBoxes::Request &request) {
            program.messages.requests << request;
            if (!closedDuringRecording) { // the window may be hidden already: its close comes late
                closedDuringRecording = true;
                closeNow(questions);
            }
            return MessageBoxes::Answer::Ok;
        });
    // A held lock outlasts the store off the event loop, so the result is kept for later.
    Form2::setBackgroundPatience(std::chrono::milliseconds(300));
    const auto usualPatience = qScopeGuard([] { Form2::setBackgroundPatience(std::chrono::seconds(30)); });
    std::unique_ptr<SqlHelpers::LockHolder> lock;
    for (int given = 1; given <= answers; ++given) {
        if (given == QuestionCount && locked)
            lock = std::make_unique<SqlHelpers::LockHolder>(program.folder.databaseFile());
        if (given == answers && moment == Moment::BehindAnswer)
            closeQueued(questions);
        QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
    }
    if (moment == Moment::Between)
        closeNow(questions);
    QCoreApplication::processEvents(); // a queued close arrives now
    QTRY_VERIFY_WITH_TIMEOUT(!questions->storingInBackground(), 20000);
    lock.reset();
    QCOMPARE(closedDuringRecording, moment == Moment::DuringRecording);

    const bool complete = answers == QuestionCount;
    QVERIFY(!questions->isVisible());
    QCOMPARE(windows().form1->isVisible(), !complete);
    QCOMPARE(windows().form5->isVisible(), complete);
    QVERIFY2(journalFiles(program.folder).isEmpty(), qPrintable(journalFiles(program.folder).join(u' ')));
    const int stored = SqlHelpers::scalar(program.folder.databaseFile(), "SELECT count(*) FROM Result").toInt();
    const int kept = int(ResultOutbox::standard().pending().size());
    QCOMPARE(stored + kept, int(complete));
    QCOMPARE(kept, int(complete && locked));

    // Nothing to continue at the next start; a kept result is stored there, once.
    MessageBoxes::setResponder({});
    MessageRecorder next;
    ExamRecovery::offer();
    QVERIFY2(next.requests.isEmpty(), qPrintable(next.texts().join(u'\n')));
    QCOMPARE(ResultOutbox::standard().deliverTo(*questions->Table2), kept);
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT count(*) FROM Result").toInt(), int(complete));
}

QTEST_MAIN(QuestionWindowCloseTest)
#include "tst_questionwindowclose.moc"
