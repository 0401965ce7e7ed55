// The follow-up after the screening: the attention rule at its edges (as the database is asked it
// and as a row is told it), follow-up records made, corrected and listed, due dates before, on and
// after the day, a later examination settling a due one, the commander's summary withholding small
// counts and every name, the upgrade of an older database keeping every result, and on a server a
// seat refused the follow-up table by the server itself.
#include "EngineFolder.h"
#include "PostgresCluster.h"
#include "SqlHelpers.h"
#include "engine/FollowUp.h"
#include "engine/ResultRecorder.h"
#include "engine/ScoreState.h"
#include "engine/ScoringKey.h"
#include "store/cursor/TableCursor.h"
#include "store/database/FollowUpTable.h"
#include "store/views/AttentionViews.h"
#include "store/views/CommanderSummary.h"
#include "store/views/ResultViews.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Checks the follow-up code from three sides: the attention rule, the recording check and the
// withholding of small counts as plain calls, the lists and records through an open database, and
// the command line tool by its exit code, its output and the rows it leaves behind. The tests that
// need data work in a folder made for that test, mostly filled from the eight shared rows, so an
// expected number or count can be read off the fixture table. Tests with an engine column repeat
// the same body for the rows EngineRows adds. The declaration here lets std::optional<int> be a
// test data column, so that an unknown figure is a value of its own.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The fixture: eight results. NN, F, CH, DAT, LOG, Leg4Grup, LongestRun, MeanAnswerMs. The limits
// are the defaults: lie above 10, a mean below 2 s per answer, a run of 15 or more.
//  1 Алексеев  101 2026-11-01 10 2 14 2000   every value just short of a mark: nothing
//  2 Борисов   101 2026-11-02 11 2 14 2000   lie
//  3 Васильев  101 2026-11-03  3 3 14 2000   group 3
//  4 Григорьев 101 2026-11-04  3 1 15 2000   run
//  5 Дмитриев  202 2026-11-05  3 1 14 1999   fast
//  6 Егоров    202 2026-11-06 12 3 20  900   all four
//  7 Жуков     202 2026-11-07  0 1 NULL NULL figures unknown: nothing
//  8 Дмитриев  202 2026-12-20  0 1  5 4000   the same person examined again: nothing
// Waiting, all units, newest first: 6 5 4 3 2 (five); unit 101: 4 3 2.
const char *const Rows[] = {
    "'Алексеев', '101', '2026-11-01', 10, 2, 14, 2000, 'u1'",
    "'Борисов', '101', '2026-11-02', 11, 2, 14, 2000, 'u2'",
    "'Васильев', '101', '2026-11-03', 3, 3, 14, 2000, 'u3'",
    "'Григорьев', '101', '2026-11-04', 3, 1, 15, 2000, 'u4'",
    "'Дмитриев', '202', '2026-11-05', 3, 1, 14, 1999, 'u5'",
    "'Егоров', '202', '2026-11-06', 12, 3, 20, 900, 'u6'",
    "'Жуков', '202', '2026-11-07', 0, 1, NULL, NULL, 'u7'",
    "'Дмитриев', '202', '2026-12-20', 0, 1, 5, 4000, 'u8'",
};

// The values are spliced in as they stand, so a row must follow this column order and bring its
// own quotes. The names are quoted because PostgreSQL folds unquoted ones to lower case. NN is
// left out: the database numbers the rows as they arrive, which makes the order of Rows the
// numbers the tests expect.
QString insertRow(const char *values)
{
    return QStringLiteral("INSERT INTO \"Result\" (\"F\", \"CH\", \"DAT\", \"LOG\", \"Leg4Grup\", \"LongestRun\", "
                          "\"MeanAnswerMs\", \"Uuid\") VALUES (%1)")
        .arg(QString::fromUtf8(values));
}

// An empty string from exec means success. A QCOMPARE that fails here returns from this helper
// only; the test is marked failed, but its body goes on.
void fill(const EngineFolder &folder)
{
    for (const char *row : Rows)
        QCOMPARE(folder.exec(insertRow(row)), QString());
}

// Keeps the order of the entries, so comparing the numbers checks the sorting as well as the
// selection.
QList<qint64> numbersOf(const QList<AttentionEntry> &entries)
{
    QList<qint64> numbers;
    for (const AttentionEntry &entry : entries)
        numbers << entry.card.number;
    return numbers;
}

// A request that differs between tests only in result, decision and due date. Without a third
// argument the due date is an invalid QDate, which stands for no date.
FollowUpRecording::Request request(const QString &uuid, int decision, const QDate &due = {})
{
    FollowUpRecording::Request made;
    made.resultUuid = uuid;
    // Fixed, because other dates are judged against it: 30 November is a due date before the talk,
    // and result 8 of 20 December is an examination after it.
    made.talkDate = QDate(2026, 12, 1);
    made.decision = decision;
    made.dueDate = due;
    made.note = QStringLiteral("беседа");
    return made;
}

// A summary with just the numbers the withholding looks at. The total is the sum of the groups, as
// in 4 + 5 + 6 = 15, so a single hidden group could be worked out by subtraction.
UnitSummary groupsOf(qint64 first, qint64 second, qint64 third)
{
    UnitSummary summary;
    summary.examined = first + second + third;
    summary.groups = {first, second, third};
    for (StenSpread &spread : summary.scales) {
        spread.counts[4] = summary.examined; // everyone at sten 5
        spread.scored = summary.examined;
    }
    // Above five on its own, so when it is hidden the reason is the small total: with 2 + 1 + 1 =
    // 4 examined it is withheld, with 15 it is shown.
    summary.untrustedCount = 6;
    return summary;
}

} // namespace

// QtTest runs the private slots in the order declared and calls the slot with the suffix _data
// first, repeating the test for the rows it adds. Tests therefore share no database contents, only
// the server that EngineRows hands out, and cleanupTestCase stops it once the last test is done.
class FollowUpTest : public QObject
{
    Q_OBJECT

private slots:
    void attentionRuleAtItsEdges_data();
    void attentionRuleAtItsEdges();
    // The column has to exist before the rows are added, since a row fills the columns already
    // declared.
    void waitingListAsksTheSameRule_data() { EngineRows::addEngineColumn(); EngineRows::addRows(); }
    void waitingListAsksTheSameRule();
    void followUpRecordedCorrectedAndListed_data() { EngineRows::addEngineColumn(); EngineRows::addRows(); }
    void followUpRecordedCorrectedAndListed();
    void recordingRefusesWhatIsIncomplete_data();
    void recordingRefusesWhatIsIncomplete();
    void dueListByTheLatestRecord_data() { EngineRows::addEngineColumn(); EngineRows::addRows(); }
    void dueListByTheLatestRecord();
    void commanderWithholdsSmallCounts_data();
    void commanderWithholdsSmallCounts();
    void commanderPageCarriesNoName();
    void toolRecordsAndLists();
    void resultsRecordTheirKey();
    void olderDatabaseUpgradeKeepsEveryResult();
    void olderServerUpgradeKeepsEveryResult();
    void seatIsRefusedTheFollowUpByTheServer();
    void mergeCarriesTheFollowUpOnce();
    void exportCarriesTheFollowUpOnlyWhenAsked();
    void cleanupTestCase() { EngineRows::stopServer(); }
};

// The single-reason rows step over one mark by the smallest amount while the other values stay
// below theirs: lie 11 against 10, run 15 against 14, mean 1999 against 2000. A comparison changed
// from "above" to "at least", or the reverse, fails here.
void FollowUpTest::attentionRuleAtItsEdges_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("lie");
    QTest::addColumn<std::optional<int>>("run");
    QTest::addColumn<std::optional<int>>("meanMs");
    QTest::addColumn<int>("expected");
    // A typed empty optional: the row's << takes the type from its argument, and std::nullopt
    // would not match the declared column.
    const std::optional<int> none;
    QTest::newRow("nothing") << 2 << 10 << std::optional<int>(14) << std::optional<int>(2000) << 0;
    QTest::newRow("lie 11") << 2 << 11 << std::optional<int>(14) << std::optional<int>(2000) << int(LieAbove);
    QTest::newRow("group 3") << 3 << 0 << std::optional<int>(14) << std::optional<int>(2000) << int(GroupThree);
    QTest::newRow("run 15") << 1 << 0 << std::optional<int>(15) << std::optional<int>(2000) << int(LongRun);
    QTest::newRow("mean 1999 ms") << 1 << 0 << std::optional<int>(1) << std::optional<int>(1999) << int(TooFast);
    // Unknown figures must give no reason. Read as 0, the missing mean would fall below 2000 ms
    // and mark the result as too fast.
    QTest::newRow("figures unknown") << 1 << 0 << none << none << 0;
    // The reasons are bits of one number, so several marks join with | and none hides another.
    QTest::newRow("all") << 3 << 13 << std::optional<int>(165) << std::optional<int>(100)
                         << int(GroupThree | LieAbove | TooFast | LongRun);
}

void FollowUpTest::attentionRuleAtItsEdges()
{
    QFETCH(int, group);
    QFETCH(int, lie);
    QFETCH(std::optional<int>, run);
    QFETCH(std::optional<int>, meanMs);
    QFETCH(int, expected);
    // Criteria built without arguments carry the default limits. No database is involved;
    // waitingListAsksTheSameRule puts the same rule to the query.
    QCOMPARE(AttentionCriteria{}.reasons(group, lie, run, meanMs), expected);
}

void FollowUpTest::waitingListAsksTheSameRule()
{
    ENGINE_FOLDER(folder);
    fill(folder);
    HeldDatabase db(folder.path());
    const AttentionCriteria rule;
    const QList<AttentionEntry> all = AttentionViews::waiting(*db, rule, {}, 100);
    // Results 1 and 8 stay short of the marks and 7 has NULL figures, which the query must treat
    // as the row rule does: unknown is no reason.
    QCOMPARE(numbersOf(all), (QList<qint64>{6, 5, 4, 3, 2}));
    QCOMPARE(all[0].reasons, int(GroupThree | LieAbove | TooFast | LongRun));
    QCOMPARE(all[1].reasons, int(TooFast));
    // The words come in a fixed order, group, lie, speed, run, and take their figures from the
    // entry itself: lie 12 and a run of 20.
    QCOMPARE(attentionReasonWords(all[0]),
             (QStringList{"3 группа", "уровень лжи 12", "быстрые ответы", "однообразные ответы (20 подряд)"}));
    // The count comes from a call of its own without a page size, so it has to agree with the
    // length of the full list.
    QCOMPARE(AttentionViews::waitingCount(*db, rule, {}), 5);
    ResultFilter unit;
    unit.unit = QStringLiteral("101");
    QCOMPARE(numbersOf(AttentionViews::waiting(*db, rule, unit, 100)), (QList<qint64>{4, 3, 2}));
    // A page of two after skipping two: 6 and 5 are passed over, 4 and 3 returned, 2 left for the
    // next page.
    QCOMPARE(numbersOf(AttentionViews::waiting(*db, rule, {}, 2, 2)), (QList<qint64>{4, 3}));
    // A stricter lie limit of the settings file takes result 1 in too.
    AttentionCriteria strict;
    strict.lieAbove = 9;
    // Result 1 has a lie score of 10, which is above 9, so five become six. Results 7 and 8 have 0
    // and stay out.
    QCOMPARE(AttentionViews::waitingCount(*db, strict, {}), 6);
}

void FollowUpTest::followUpRecordedCorrectedAndListed()
{
    ENGINE_FOLDER(folder);
    fill(folder);
    HeldDatabase db(folder.path());
    const FollowUpRecord first = FollowUpRecording::record(*db, request("u6", FollowUpDecision::Observation));
    // Result 6 leaves the list although it still has all four reasons: waiting means having no
    // record of a talk, and an observation is record enough.
    QCOMPARE(numbersOf(AttentionViews::waiting(*db, {}, {}, 100)), (QList<qint64>{5, 4, 3, 2}));
    // A correction is a new record; the first stays as it was.
    FollowUpRecording::record(*db, request("u6", FollowUpDecision::Reexamination, QDate(2027, 3, 1)));
    // The history runs from the oldest record to the newest. Both records have the same talk date,
    // so that date alone cannot put them in order.
    const QList<FollowUpRecord> history = FollowUpTable::forResult(*db, "u6");
    QCOMPARE(history.size(), 2);
    QCOMPARE(history[0].uuid, first.uuid);
    QCOMPARE(history[0].decision, int(FollowUpDecision::Observation));
    QVERIFY(!history[0].dueDate.isValid());
    QCOMPARE(history[1].decision, int(FollowUpDecision::Reexamination));
    QCOMPARE(history[1].dueDate, QDate(2027, 3, 1));
    QCOMPARE(history[1].note, QStringLiteral("беседа"));
    // The request names no recorder, so the recording must have filled this in.
    QVERIFY(!history[1].recordedBy.isEmpty());
    // The same record offered again is not taken twice.
    QVERIFY(!FollowUpTable::add(*db, history[1]));
    // The table is counted too, because the false answer alone would not show that no row was
    // written.
    QCOMPARE(FollowUpTable::all(*db).size(), 2);
}

// The due dates here are measured against the talk date of 1 December 2026 that request() sets. A
// date and the re-examination decision belong together: either one without the other is refused.
void FollowUpTest::recordingRefusesWhatIsIncomplete_data()
{
    QTest::addColumn<int>("decision");
    QTest::addColumn<QDate>("due");
    QTest::addColumn<bool>("refused");
    QTest::newRow("observation") << int(FollowUpDecision::Observation) << QDate() << false;
    QTest::newRow("reexamination with a date") << int(FollowUpDecision::Reexamination) << QDate(2027, 1, 1) << false;
    QTest::newRow("reexamination without a date") << int(FollowUpDecision::Reexamination) << QDate() << true;
    QTest::newRow("a date without reexamination") << int(FollowUpDecision::Referral) << QDate(2027, 1, 1) << true;
    // One day before the talk, the nearest date that must be refused.
    QTest::newRow("due before the talk") << int(FollowUpDecision::Reexamination) << QDate(2026, 11, 30) << true;
    // 0 and 5 come without a due date, so the refusal can only be about the decision.
    // Re-examination is stored as 4, which makes 5 the next number after it.
    QTest::newRow("no decision") << 0 << QDate() << true;
    QTest::newRow("an unknown decision") << 5 << QDate() << true;
}

void FollowUpTest::recordingRefusesWhatIsIncomplete()
{
    QFETCH(int, decision);
    QFETCH(QDate, due);
    QFETCH(bool, refused);
    // problem() answers with the reason in words, or an empty text when the request can be
    // recorded. It looks at the request alone, so no database is opened.
    QCOMPARE(!FollowUpRecording::problem(request("u1", decision, due)).isEmpty(), refused);
}

void FollowUpTest::dueListByTheLatestRecord()
{
    ENGINE_FOLDER(folder);
    fill(folder);
    HeldDatabase db(folder.path());
    using D = FollowUpDecision::Decision;
    FollowUpRecording::record(*db, request("u3", D::Reexamination, QDate(2027, 1, 5)));  // before the day
    FollowUpRecording::record(*db, request("u2", D::Reexamination, QDate(2027, 1, 10))); // on the day
    FollowUpRecording::record(*db, request("u4", D::Reexamination, QDate(2027, 1, 11))); // after it
    // The order of these two calls matters. By itself the first would be nine days overdue on 10
    // January; the later record has no due date and takes its place.
    FollowUpRecording::record(*db, request("u6", D::Reexamination, QDate(2027, 1, 1)));
    FollowUpRecording::record(*db, request("u6", D::Observation));                       // corrected
    // Result 8 is the same person on 20 December, after the talk and before the due date, so an
    // early re-examination settles it as well.
    FollowUpRecording::record(*db, request("u5", D::Reexamination, QDate(2027, 1, 2)));  // examined again as 8
    // The day is passed in rather than taken from the clock, which keeps the expected delays
    // fixed. The longest overdue comes first.
    const QList<DueEntry> due = AttentionViews::due(*db, QDate(2027, 1, 10), {});
    QCOMPARE(due.size(), 2);
    QCOMPARE(due[0].card.number, 3);
    QCOMPARE(due[0].due, QDate(2027, 1, 5));
    // From 5 to 10 January.
    QCOMPARE(due[0].daysOverdue, 5);
    QCOMPARE(due[1].card.number, 2);
    // The due day itself is already listed, with a delay of 0.
    QCOMPARE(due[1].daysOverdue, 0);
    ResultFilter other;
    other.unit = QStringLiteral("202");
    // Unit 202 holds results 5 to 8. Its two follow-ups with a date are the settled one and the
    // corrected one, so nothing is left.
    QVERIFY(AttentionViews::due(*db, QDate(2027, 1, 10), other).isEmpty());
    // One day later result 4, due on 11 January, joins results 3 and 2.
    QCOMPARE(AttentionViews::due(*db, QDate(2027, 1, 11), {}).size(), 3);
}

void FollowUpTest::commanderWithholdsSmallCounts_data()
{
    QTest::addColumn<QList<qint64>>("groups");
    QTest::addColumn<QList<bool>>("hidden");
    // Cells of 4, 5 and 6: the 4 is withheld, and the 5 with it, or the 4 would be 15 - 5 - 6.
    QTest::newRow("4 5 6") << QList<qint64>{4, 5, 6} << QList<bool>{true, true, false};
    QTest::newRow("5 5 5") << QList<qint64>{5, 5, 5} << QList<bool>{false, false, false};
    // Zero counts as small and is withheld. The 6 has to go with it, or 15 - 6 - 9 would give the
    // zero back; the smaller of the two remaining groups is taken.
    QTest::newRow("6 9 0") << QList<qint64>{6, 9, 0} << QList<bool>{true, false, true};
    // Two groups are already hidden, so 15 - 10 gives only their sum and the 10 can stay.
    QTest::newRow("10 2 3") << QList<qint64>{10, 2, 3} << QList<bool>{false, true, true};
    // Here the total is below five too, and the test expects it to be hidden along with the
    // groups.
    QTest::newRow("4 in all") << QList<qint64>{2, 1, 1} << QList<bool>{true, true, true};
}

void FollowUpTest::commanderWithholdsSmallCounts()
{
    QFETCH(QList<qint64>, groups);
    QFETCH(QList<bool>, hidden);
    UnitSummary summary = groupsOf(groups[0], groups[1], groups[2]);
    // One card is put in so that the check for an empty list below has something to lose.
    summary.groupThree << ResultCard{};
    const CommanderSummary commander = CommanderSummary::of(summary);
    for (int group = 0; group < 3; ++group)
        QCOMPARE(commander.groupHidden[std::size_t(group)], hidden[group]);
    // The list of people is dropped whatever the counts are, even where no group is hidden.
    QVERIFY(commander.summary.groupThree.isEmpty());
    QCOMPARE(commander.examinedHidden, summary.examined < 5);
    // Everyone at sten 5 and none elsewhere: the zeros are withheld as counts below five.
    QCOMPARE(commander.stenHidden[0][4], summary.examined < 5);
    QVERIFY(commander.stenHidden[0][0]);
    QCOMPARE(commander.untrustedHidden, summary.examined < 5);
}

void FollowUpTest::commanderPageCarriesNoName()
{
    // The finished PDF is what gets checked, and its text can only be read back with this program.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    for (const char *row : Rows)
        SqlHelpers::exec(folder.databaseFile(), insertRow(row));
    // The shared rows have no first name, patronymic, note or stens. These are set so that a leak
    // would have something to show, and so that all eight people fall on sten 5 and leave nine
    // empty stens on a scale.
    SqlHelpers::exec(folder.databaseFile(),
                     "UPDATE Result SET I = 'Иван', O = 'Иванович', PRIM = 'заметка', PRSten = 5, KPSten = 5, MNSten = 5, "
                     "Leg4Sten = 5");
    const QString pdf = folder.path() + "commander.pdf";
    const TestData::ToolRun made = TestData::runTool({"summary", folder.path(), pdf, "--for-commander"});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished());
    // The layout option pads with runs of spaces and line breaks; squeezing them to single spaces
    // lets whole phrases be matched.
    const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY2(page.contains("СВОДКА ДЛЯ КОМАНДИРА"), qPrintable(page));
    QVERIFY(page.contains("Обследовано: 8"));
    // Groups 4 / 2 / 2, each below five; on each scale the nine empty stens (all eight are at 5);
    // two lie scores above 10 (results 2 and 6); and the page's note that says so.
    QCOMPARE(page.count("менее 5"), 3 + 4 * 9 + 1 + 1);
    // A search for Иван would find Иванович as well, so the patronymic needs no entry of its own.
    for (const char *name : {"Алексеев", "Борисов", "Васильев", "Григорьев", "Дмитриев", "Егоров", "Жуков", "Иван", "заметка"})
        QVERIFY2(!page.contains(QString::fromUtf8(name)), name);
    // The psychologist's own summary still names them.
    const QString full = folder.path() + "full.pdf";
    QCOMPARE(TestData::runTool({"summary", folder.path(), full}).exitCode, 0);
    text.start("pdftotext", {"-layout", full, "-"});
    QVERIFY(text.waitForFinished());
    // This is also the counterpart of the search above: names do survive the way through
    // pdftotext, so not finding them on the commander's page means they are not there.
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains("Васильев"));
}

void FollowUpTest::toolRecordsAndLists()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    for (const char *row : Rows)
        SqlHelpers::exec(folder.databaseFile(), insertRow(row));
    TestData::ToolRun run = TestData::runTool({"attention", folder.path(), "--unit", "101"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains("Требуют внимания (нет записи о беседе): 3"), qPrintable(run.out));
    QVERIFY(run.out.contains("№ 3  03.11.2026  Васильев, В/Ч 101 — 3 группа"));
    // Set from today, because the tool counts the delay from the current date. Due three days ago
    // and a talk ten days ago keep the due date after the talk, as the recording demands.
    const QString due = QDate::currentDate().addDays(-3).toString("dd.MM.yyyy");
    // The decision is given in words here and by number further down. The note starts with an
    // equals sign and must come back unchanged.
    run = TestData::runTool({"follow-up", folder.path(), "3", "--decision", "повторное обследование", "--date",
                             QDate::currentDate().addDays(-10).toString("dd.MM.yyyy"), "--due", due, "--note", "=HYPERLINK(\"x\")"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = TestData::runTool({"attention", folder.path(), "--unit", "101"});
    // Result 3 now has a record, so three become two, and being overdue it appears in the second
    // list instead.
    QVERIFY2(run.out.contains("Требуют внимания (нет записи о беседе): 2"), qPrintable(run.out));
    QVERIFY2(run.out.contains("К повторному обследованию: 1"), qPrintable(run.out));
    QVERIFY2(run.out.contains("срок " + due + " (просрочено на 3 дня)"), qPrintable(run.out));
    // Without a decision the command only lists the records of the result.
    run = TestData::runTool({"follow-up", folder.path(), "3"});
    QVERIFY2(run.out.contains("повторное обследование к " + due + "; =HYPERLINK(\"x\")"), qPrintable(run.out));
    // A decision that is none of the list, or a further examination without its date, is refused.
    QCOMPARE(TestData::runTool({"follow-up", folder.path(), "3", "--decision", "уволить"}).exitCode, 2);
    // 4 is re-examination, so this one is refused for the missing due date, not for the number.
    QCOMPARE(TestData::runTool({"follow-up", folder.path(), "3", "--decision", "4"}).exitCode, 2);
    // Exit code 1 rather than 2: the request itself is well formed, but there is no result 99.
    QCOMPARE(TestData::runTool({"follow-up", folder.path(), "99", "--decision", "1"}).exitCode, 1);
    // Still the one record from above, so neither the listing nor the refused calls wrote
    // anything.
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM FollowUp").toInt(), 1);
}

void FollowUpTest::resultsRecordTheirKey()
{
    // The identifier changes with any answer moved in the key; it is fixed text of the build.
    const QString key = QString::fromLatin1(ScoringKey::keyId());
    QVERIFY2(QRegularExpression("^K-[0-9a-f]{12}$").match(key).hasMatch(), qPrintable(key));
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const auto results = openCursor(folder, "Result");
    ScoreState scores = finishedScores();
    ResultRecorder::store(*results, ExamineeCard{"Иванов", "Иван", "", "1", ""}, scores, "1Д 2Д 3Д 4Н", QDate(2026, 12, 1));
    const auto rows = SqlHelpers::rows(folder.databaseFile(), "SELECT KeyId, LongestRun, MeanAnswerMs FROM Result");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), key);
    // Three Д in a row and then one Н make a longest run of 3.
    QCOMPARE(rows[0][1].toInt(), 3);
    // NULL and not 0, since a mean of 0 ms would mark the result as answered too fast.
    QVERIFY(rows[0][2].isNull()); // no times recorded
}

void FollowUpTest::olderDatabaseUpgradeKeepsEveryResult()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QString file = folder.databaseFile();
    // A database as the previous version left it: no follow-up table, no key or figures.
    SqlHelpers::exec(file, "DROP TABLE FollowUp");
    // SQLite drops one column per ALTER TABLE, hence the loop.
    for (const char *column : {"KeyId", "LongestRun", "MeanAnswerMs"})
        SqlHelpers::exec(file, QStringLiteral("ALTER TABLE Result DROP COLUMN %1").arg(column));
    // The version number is what marks the database as an older one. Left at 7, it would claim a
    // layout that the dropped table and columns no longer match.
    SqlHelpers::exec(file, "PRAGMA user_version = 6");
    // Three degrees of stored data: answers with times, answers without times, and neither. This
    // decides which figures can be filled in afterwards.
    SqlHelpers::exec(file, "INSERT INTO Result (F, DAT, LOG, Leg4Grup, Answers, AnswerTimes, Uuid) VALUES "
                           "('Первый', '2026-01-01', 3, 1, '1Д 2Д 3Д 4Н', '1000 1500 500 1000', 'a'), "
                           "('Второй', '2026-01-02', 3, 3, '1Н 2Д', NULL, 'b'), "
                           "('Третий', '2026-01-03', 11, 2, NULL, NULL, 'c')");
    // An ordinary command does the upgrade on its way, and its list already depends on the new
    // columns.
    const TestData::ToolRun run = TestData::runTool({"attention", folder.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(SqlHelpers::scalar(file, "PRAGMA user_version").toInt(), 7);
    const auto rows = SqlHelpers::rows(file, "SELECT F, LongestRun, MeanAnswerMs, KeyId FROM Result ORDER BY NN");
    QCOMPARE(rows.size(), 3);
    // The run is Д three times. The mean is (1000 + 1500 + 500 + 1000) / 4 = 1000 ms.
    QCOMPARE(rows[0].mid(0, 3), (QVariantList{"Первый", 3, 1000}));
    QVERIFY(rows[0][3].toString().isEmpty()); // which key scored it is not known
    // Н and then Д never repeat, so the run is 1. The mean stays NULL for want of times, and with
    // no answers at all the run stays NULL too.
    QCOMPARE(rows[1][1].toInt(), 1);
    QVERIFY(rows[1][2].isNull());
    QVERIFY(rows[2][1].isNull());
    // Первый answered in 1 s on average (fast, known only once the figures are filled in), Второй
    // is in group 3, Третий has a lie score of 11.
    QVERIFY2(run.out.contains("Требуют внимания (нет записи о беседе): 3"), qPrintable(run.out));
    QVERIFY2(run.out.contains("Первый — быстрые ответы"), qPrintable(run.out));
    QCOMPARE(SqlHelpers::scalar(file, "SELECT count(*) FROM FollowUp").toInt(), 0);
}

void FollowUpTest::olderServerUpgradeKeepsEveryResult()
{
    REQUIRE_TEST_SERVER();
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    fill(folder);
    // Takes the database back to version 6 as in the SQLite test, though PostgreSQL drops several
    // columns in one statement.
    for (const QString &sql : {QStringLiteral("DROP TABLE \"FollowUp\""),
                               QStringLiteral("ALTER TABLE \"Result\" DROP COLUMN \"KeyId\", DROP COLUMN \"LongestRun\", "
                                              "DROP COLUMN \"MeanAnswerMs\""),
                               QStringLiteral("UPDATE \"UstoyanSchema\" SET \"Version\" = 6")})
        QCOMPARE(folder.exec(sql), QString());
    const TestData::ToolRun run = TestData::runTool({"attention", folder.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The version is kept in a table, and the highest number in it is the one that counts here.
    QCOMPARE(folder.scalar("SELECT max(\"Version\") FROM \"UstoyanSchema\"").toInt(), 7);
    // The shared rows hold no answers, so the dropped run and mean cannot be worked out again.
    // Results 4 and 5 were marked by those alone, which is why five waiting become three.
    QCOMPARE(folder.scalar("SELECT count(*) FROM \"Result\"").toInt(), 8);
    QCOMPARE(folder.scalar("SELECT count(*) FROM \"FollowUp\"").toInt(), 0);
    // Without answers stored the figures stay empty: group 3 and the lie still show (2, 3, 6).
    QVERIFY2(run.out.contains("Требуют внимания (нет записи о беседе): 3"), qPrintable(run.out));
}

void FollowUpTest::seatIsRefusedTheFollowUpByTheServer()
{
    REQUIRE_TEST_SERVER();
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    fill(folder);
    // A row must be there beforehand, so that the end of the test can show that it was neither
    // changed nor deleted.
    QCOMPARE(folder.exec("INSERT INTO \"FollowUp\" (\"Uuid\", \"ResultUuid\", \"TalkDate\", \"Decision\") "
                         "VALUES ('f1', 'u3', '2026-12-01', 2)"),
             QString());
    // Roles belong to the whole server and not to one database, so an earlier run may have left
    // this one. CREATE ROLE has no IF NOT EXISTS, hence the block. Membership in ustoyan_seat
    // gives the login the rights of a seat.
    QCOMPARE(folder.exec("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'followup_seat') "
                         "THEN CREATE ROLE followup_seat LOGIN IN ROLE ustoyan_seat; END IF; END $$"),
             QString());
    PostgresCluster &cluster = *EngineRows::server();
    {
        // The connection and its query live in a block of their own: Qt wants them gone before
        // removeDatabase drops the name.
        QSqlDatabase seat = QSqlDatabase::addDatabase("QPSQL", "followup_seat");
        // PostgreSQL's client library takes a host that begins with a slash as the directory of a
        // local socket.
        seat.setHostName(cluster.socketDir());
        seat.setPort(cluster.port());
        seat.setDatabaseName(folder.serverDatabase());
        seat.setUserName("followup_seat");
        QVERIFY2(seat.open(), qPrintable(seat.lastError().text()));
        QSqlQuery query(seat);
        // Reading, adding, changing and deleting are separate rights in PostgreSQL, so each is
        // tried on its own.
        for (const char *sql : {"SELECT count(*) FROM \"FollowUp\"",
                                "INSERT INTO \"FollowUp\" (\"Uuid\", \"ResultUuid\", \"TalkDate\", \"Decision\") "
                                "VALUES ('f2', 'u3', '2026-12-01', 1)",
                                "UPDATE \"FollowUp\" SET \"Decision\" = 1",
                                "DELETE FROM \"FollowUp\""}) {
            QVERIFY2(!query.exec(QString::fromUtf8(sql)), sql);
            // The text is checked because a misspelt table or column would fail as well, without
            // saying anything about rights.
            QVERIFY2(query.lastError().text().contains("permission denied"), qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase("followup_seat");
    // The tool at the seat says so and changes nothing.
    folder.connectAs("followup_seat");
    QCOMPARE(TestData::runTool({"attention", folder.path()}).exitCode, 1);
    // Its export takes its own results, never the follow-up.
    const QString out = folder.path() + "/seat.csv";
    QCOMPARE(TestData::runTool({"export", folder.path(), out}).exitCode, 0);
    // Asked for outright, the follow-up makes the export fail rather than go out silently without
    // it.
    QCOMPARE(TestData::runTool({"export", folder.path(), out, "--follow-up"}).exitCode, 1);
    QCOMPARE(folder.scalar("SELECT count(*) FROM \"FollowUp\"").toInt(), 1);
    // Still 2: the refused statements would have set it to 1 or added f2.
    QCOMPARE(folder.scalar("SELECT \"Decision\" FROM \"FollowUp\"").toInt(), 2);
}

void FollowUpTest::mergeCarriesTheFollowUpOnce()
{
    TempDataFolder here(TempDataFolder::DatabaseOnly);
    TempDataFolder other(TempDataFolder::DatabaseOnly);
    for (const char *row : Rows)
        SqlHelpers::exec(other.databaseFile(), insertRow(row));
    {
        // Held only inside this block, so the test is done with the database before the tool
        // merges from it.
        HeldDatabase db(other.path());
        FollowUpRecording::record(*db, request("u3", FollowUpDecision::Referral));
    }
    // The first round brings the record over, the second finds it already there. The expected
    // words speak of one item while eight results are merged, so they are the counts of the
    // follow-up.
    for (int round = 0; round < 2; ++round) {
        const TestData::ToolRun run = TestData::runTool({"merge", here.path(), other.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(SqlHelpers::scalar(here.databaseFile(), "SELECT count(*) FROM FollowUp").toInt(), 1);
        QVERIFY2(run.out.contains(round == 0 ? "добавлено 1, пропущено (уже есть) 0" : "добавлено 0, пропущено (уже есть) 1"),
                 qPrintable(run.out));
    }
    // A backup is a copy of the whole database: the follow-up goes with it.
    const QString copy = here.path() + "copy.sqlite";
    QCOMPARE(TestData::runTool({"backup", here.path(), copy}).exitCode, 0);
    QCOMPARE(SqlHelpers::scalar(copy, "SELECT count(*) FROM FollowUp").toInt(), 1);
}

void FollowUpTest::exportCarriesTheFollowUpOnlyWhenAsked()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    for (const char *row : Rows)
        SqlHelpers::exec(folder.databaseFile(), insertRow(row));
    {
        HeldDatabase db(folder.path());
        FollowUpRecording::Request first = request("u3", FollowUpDecision::Observation);
        // A note different from the usual one, so the exported note tells which of the two records
        // was used.
        first.note = QStringLiteral("первая");
        FollowUpRecording::record(*db, first);
        FollowUpRecording::record(*db, request("u3", FollowUpDecision::Reexamination, QDate(2027, 2, 1)));
    }
    // Returns the lines of the file, or the tool's error text as a single line. A failed run thus
    // fails the checks that follow and shows its reason.
    const auto exported = [&](const QStringList &options) {
        const QString csv = folder.path() + "out.csv";
        const TestData::ToolRun run = TestData::runTool(QStringList{"export", folder.path(), csv} + options);
        QFile file(csv);
        if (run.exitCode != 0 || !file.open(QIODevice::ReadOnly))
            return QStringList{run.err};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    };
    const QStringList plain = exported({});
    // More than eight lines: the header and the eight results.
    QVERIFY2(plain.size() > 8, qPrintable(plain.join('\n')));
    QVERIFY(!plain.join('\n').contains("беседа"));
    QVERIFY(!plain.first().contains("FollowUp"));
    const QStringList withFollowUp = exported({"--follow-up"});
    const QStringList header = withFollowUp.first().split(';');
    const int decision = int(header.indexOf("FollowUpDecision"));
    // indexOf gives -1 for a missing column; this stops the test before positions are counted from
    // it.
    QVERIFY2(decision > 0, qPrintable(withFollowUp.first()));
    // The columns stand together, with the count two places before the decision, so the slices
    // below start at decision - 2.
    QCOMPARE(header.mid(decision - 2, 6), (QStringList{"FollowUpCount", "FollowUpDate", "FollowUpDecision", "FollowUpDue",
                                                       "FollowUpNote", "FollowUpBy"}));
    // Result 3 is the third row: two records, the latest decides; the others have none.
    const QStringList third = withFollowUp.at(3).split(';');
    QCOMPARE(third.mid(decision - 2, 5), (QStringList{"2", "2026-12-01", "4", "2027-02-01", "беседа"}));
    // Without a record the count is 0, while the date and decision are left empty.
    QCOMPARE(withFollowUp.at(1).split(';').mid(decision - 2, 3), (QStringList{"0", "", ""}));
}

// No window is opened here, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(FollowUpTest)
#include "tst_followup.moc"
