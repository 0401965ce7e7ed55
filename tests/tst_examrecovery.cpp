// Examinations interrupted by a killed program: a real process answers through the program's own
// examination code and is killed with SIGKILL; the examination is then continued from its
// journal and finished, and must store exactly what an uninterrupted run stores, once.
#include "AnswerPattern.h"
#include "engine/Examination.h"
#include "engine/ExaminationSession.h"
#include "SqlHelpers.h"
#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ExamJournal.h"
#include "store/keeping/ResultOutbox.h"
#include "ExamineeProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

// The result table as a later version keeps it, with how the examination was answered.
void addTimingColumns(const TempDataFolder &folder)
{
    for (const char *column : {"AnswerTimes TEXT", "StartedAt TEXT", "EndedAt TEXT", "NetSeconds INTEGER", "Resumed INTEGER"})
        SqlHelpers::tryExec(folder.databaseFile(), QStringLiteral("ALTER TABLE Result ADD COLUMN %1").arg(QLatin1String(column)));
}

// Everything an examination stores that does not depend on when it was taken.
const QString StoredFields = QStringLiteral(
    "SELECT F || '|' || I || '|' || O || '|' || CH || '|' || PRIM || '|' || LOG || '|' || PR || '|' || KP || '|' || "
    "MN || '|' || Leg4 || '|' || Leg4Sten || '|' || Leg4Grup || '|' || PRSten || '|' || KPSten || '|' || MNSten || "
    "'|' || Answers FROM Result");

QStringList journalFiles(const TempDataFolder &folder)
{
    return QDir(folder.journalFolder()).entryList({QStringLiteral("exam-*")}, QDir::Files);
}

// The examinee program, started on the folder.
struct Examinee : ExamineeProcess
{
    Examinee(const TempDataFolder &folder, int answers, const QString &mode)
        : ExamineeProcess(folder.path(), folder.journalFolder(), folder.outboxFile(), answers, mode)
    {
    }
};

// The cursors the question window works on, open on the folder.
struct ExamTables
{
    explicit ExamTables(const TempDataFolder &folder)
        : questions(openCursor(folder, Tables::Questions))
        , results(openCursor(folder, Tables::Results))
    {
    }
    std::unique_ptr<TableCursor> questions;
    std::unique_ptr<TableCursor> results;
};

} // namespace

class ExamRecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { ExaminationSession::setClockForTesting({}); }

    void killedAndContinued_data();
    void killedAndContinued();
    void runningExaminationIsNotOffered();
    void damagedJournalIsSetAside_data();
    void damagedJournalIsSetAside();
    void timesAreTheIntervalsBetweenShowingAndClicking();
    void refusedSavePointCountsNothing();
    void answersThatDoNotFitTheQuestionsAreRefused();

private:
    QString m_uninterrupted; // the stored fields of an examination run without interruption
};

void ExamRecoveryTest::initTestCase()
{
    QVERIFY(QFileInfo(ExamineeProcess::programPath()).isExecutable());
    TempDataFolder folder;
    addTimingColumns(folder);
    Examinee run(folder, 165, QStringLiteral("complete"));
    QVERIFY(run.finishes());
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM Result").toInt(), 1);
    m_uninterrupted = SqlHelpers::scalar(folder.databaseFile(), StoredFields).toString();
    QVERIFY(m_uninterrupted.startsWith(QStringLiteral("Зуев|Глеб|Олегович|30517|рядовой|")));
    QVERIFY(journalFiles(folder).isEmpty());
}

void ExamRecoveryTest::killedAndContinued_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("resumed"); // as stored
    QTest::newRow("killed after answer 1") << 1 << "wait" << 1;
    QTest::newRow("killed after answer 97") << 97 << "wait" << 1;
    QTest::newRow("killed after answer 164") << 164 << "wait" << 1;
    QTest::newRow("killed after answer 165, before storing") << 165 << "wait" << 1;
    // The result was stored before the kill: continuing stores nothing more.
    QTest::newRow("killed after storing") << 165 << "stored" << 0;
}

void ExamRecoveryTest::killedAndContinued()
{
    QFETCH(int, answers);
    QFETCH(QString, mode);
    QFETCH(int, resumed);
    TempDataFolder folder;
    addTimingColumns(folder);
    {
        Examinee examinee(folder, answers, mode);
        QVERIFY(examinee.ready());
        QVERIFY(examinee.killed());
    }

    // The next start finds it, with every answer given before the kill.
    const ExamJournal::Found found = ExamJournal::findAll();
    QVERIFY(found.setAside.isEmpty());
    QCOMPARE(found.journals.size(), 1);
    const JournalContents journal = found.journals[0];
    QCOMPARE(journal.answers.size(), answers);
    QCOMPARE(journal.head.card.value(0), QStringLiteral("Зуев"));
    QCOMPARE(journal.head.databaseId, DatabaseRef::ofFolder(folder.path()).id);
    for (int n = 1; n <= answers; ++n) {
        QCOMPARE(journal.answers[n - 1].question, n);
        QCOMPARE(journal.answers[n - 1].yes, AnswerPattern::answerTo(n) == ScoringKey::Answer::Yes);
    }

    // Continued and finished as the question window does.
    ExamTables tables(folder);
    ScoreState scores;
    ExaminationSession session(*tables.questions, scores);
    session.resume(journal);
    QCOMPARE(session.examination().position(), answers);
    for (int n = answers + 1; n <= 165; ++n)
        session.answer(AnswerPattern::answerTo(n));
    QVERIFY(session.examination().isFinished());
    QVERIFY(ResultRecorder::record(*tables.results, ResultOutbox::standard(), session.result()).stored);
    session.settled();

    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM Result").toInt(), 1);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), StoredFields).toString(), m_uninterrupted);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT Uuid FROM Result").toString(), journal.head.resultUuid);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT Resumed FROM Result").toInt(), resumed);
    const QStringList times = SqlHelpers::scalar(folder.databaseFile(), "SELECT AnswerTimes FROM Result").toString().split(u' ');
    QCOMPARE(times.size(), 165);
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
    QVERIFY(journalFiles(folder).isEmpty());
    QVERIFY(ExamJournal::findAll().journals.isEmpty());
}

// A journal held by an examination that is still running (another copy of the program) is
// neither offered nor taken for damaged; once that program is killed it is.
void ExamRecoveryTest::runningExaminationIsNotOffered()
{
    TempDataFolder folder;
    Examinee examinee(folder, 40, QStringLiteral("wait"));
    QVERIFY(examinee.ready());
    ExamJournal::Found found = ExamJournal::findAll();
    QCOMPARE(found.journals.size(), 0);
    QVERIFY(found.setAside.isEmpty());
    QCOMPARE(QDir(folder.journalFolder()).entryList({QStringLiteral("exam-*.sqlite")}, QDir::Files).size(), 1);
    QVERIFY(examinee.killed());
    found = ExamJournal::findAll();
    QCOMPARE(found.journals.size(), 1);
    QCOMPARE(found.journals[0].answers.size(), 40);
}

void ExamRecoveryTest::damagedJournalIsSetAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a database") << QByteArray("это не база данных, а обрывок текста").repeated(200);
    QTest::newRow("empty file") << QByteArray();
}

void ExamRecoveryTest::damagedJournalIsSetAside()
{
    QFETCH(QByteArray, content);
    TempDataFolder folder;
    { // a sound journal beside the damaged one is still found
        ExamTables tables(folder);
        ExaminationSession session(*tables.questions);
        QVERIFY(session.begin({"Ким", "Ян", "", "1", ""}, DatabaseRef::ofFolder(folder.path())).isEmpty());
        session.answer(ScoringKey::Answer::Yes);
    }
    const QString damaged = folder.journalFolder() + QStringLiteral("/exam-damaged.sqlite");
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const ExamJournal::Found found = ExamJournal::findAll();
    QCOMPARE(found.journals.size(), 1);
    QCOMPARE(found.journals[0].head.card.value(0), QStringLiteral("Ким"));
    QCOMPARE(found.setAside.size(), 1);
    QVERIFY2(found.setAside[0].contains(damaged) && found.setAside[0].contains(QStringLiteral("повреждён")),
             qPrintable(found.setAside[0]));
    QVERIFY(!QFileInfo::exists(damaged));
    QVERIFY(QFileInfo::exists(damaged + QStringLiteral(".damaged")));
    // Set aside once: the next start says nothing more about it.
    QVERIFY(ExamJournal::findAll().setAside.isEmpty());
}

// With a clock of the test's own: each stored time is the interval from the question being
// shown to its answer, in order, also across an interruption.
void ExamRecoveryTest::timesAreTheIntervalsBetweenShowingAndClicking()
{
    TempDataFolder folder;
    addTimingColumns(folder);
    qint64 clock = 50'000;
    ExaminationSession::setClockForTesting([&clock] { return clock; });
    QStringList expected;
    qint64 total = 0;
    {
        ExamTables tables(folder);
        ExaminationSession session(*tables.questions);
        QVERIFY(session.begin({"Ким", "Ян", "", "1", ""}, DatabaseRef::ofFolder(folder.path())).isEmpty());
        for (int n = 1; n <= 60; ++n) {
            clock += 1000 + 10 * n; // 1010, 1020, ... 1600 ms
            expected << QString::number(1000 + 10 * n);
            total += 1000 + 10 * n;
            session.answer(ScoringKey::Answer::No);
        }
    } // the program ends without finishing: the journal stays
    clock += 3'600'000; // an hour until the program is started again
    ExamTables tables(folder);
    ExaminationSession session(*tables.questions);
    session.resume(ExamJournal::findAll().journals.value(0));
    for (int n = 61; n <= 165; ++n) {
        clock += 700;
        expected << QStringLiteral("700");
        total += 700;
        session.answer(ScoringKey::Answer::No);
    }
    QVERIFY(ResultRecorder::record(*tables.results, ResultOutbox::standard(), session.result()).stored);
    session.settled();
    // 60 answers from 1010 to 1600 ms: 78 300 ms; 105 of 700 ms: 73 500 ms; 151.8 s in all.
    QCOMPARE(total, 151'800);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT AnswerTimes FROM Result").toString(), expected.join(u' '));
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT NetSeconds FROM Result").toInt(), 152);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT Resumed FROM Result").toInt(), 1);
    const QDateTime started = QDateTime::fromString(SqlHelpers::scalar(folder.databaseFile(), "SELECT StartedAt FROM Result").toString(), Qt::ISODate);
    const QDateTime ended = QDateTime::fromString(SqlHelpers::scalar(folder.databaseFile(), "SELECT EndedAt FROM Result").toString(), Qt::ISODate);
    QVERIFY(started.isValid() && ended.isValid());
    QVERIFY(started <= ended && started.secsTo(QDateTime::currentDateTime()) < 600);
}

// A save point that cannot be written: the answer does not count and the question stays.
void ExamRecoveryTest::refusedSavePointCountsNothing()
{
    TempDataFolder folder;
    ExamTables tables(folder);
    ScoreState scores;
    Examination examination(*tables.questions, scores);
    examination.start();
    bool refuse = false;
    examination.setSavePoint([&refuse](const Examination::GivenAnswer &) {
        if (refuse)
            throw StoreError(QStringLiteral("диск заполнен"));
    });
    for (int n = 1; n <= 91; ++n)
        examination.answer(ScoringKey::Answer::No);
    const ScoreState before = scores;
    refuse = true;
    for (int attempt = 0; attempt < 3; ++attempt)
        QVERIFY_THROWS_EXCEPTION(StoreError, examination.answer(ScoringKey::Answer::No)); // 92: LOG by "Нет"
    QCOMPARE(examination.position(), 91);
    QCOMPARE(examination.protocol().entries().size(), size_t(91));
    QCOMPARE(scores.LOG, before.LOG);
    refuse = false;
    while (!examination.isFinished())
        examination.answer(ScoringKey::Answer::No);
    QCOMPARE(examination.protocol().entries().size(), size_t(165));
    QCOMPARE(scores.LOG, 13);
    QCOMPARE(scores.Leg4, 40);
}

// A journal whose answers name other questions (the questionnaire changed meanwhile) is refused,
// scoring nothing.
void ExamRecoveryTest::answersThatDoNotFitTheQuestionsAreRefused()
{
    TempDataFolder folder;
    ExamTables tables(folder);
    ScoreState scores;
    Examination examination(*tables.questions, scores);
    examination.start();
    const std::vector<Examination::GivenAnswer> answers{{1, ScoringKey::Answer::Yes, 10}, {3, ScoringKey::Answer::No, 10}};
    QVERIFY_THROWS_EXCEPTION(StoreError, examination.restore(answers));
    QCOMPARE(examination.position(), 0);
    QVERIFY(examination.protocol().entries().empty());
    QCOMPARE(scores.LOG + scores.PR + scores.KP + scores.MN, 0);
}

QTEST_GUILESS_MAIN(ExamRecoveryTest)
#include "tst_examrecovery.moc"
