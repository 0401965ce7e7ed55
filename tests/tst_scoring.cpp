// The scoring key, stens and groups, the examination over the question table, and result recording.
#include "AnswerProtocol.h"
#include "BlankText.h"
#include "Examination.h"
#include "ResultRecorder.h"
#include "ScoreState.h"
#include "ScoringKey.h"
#include "SqlHelpers.h"
#include "StoreError.h"
#include "TableCursor.h"
#include "TestSupport.h"

#include <QtTest>

#include <functional>
#include <set>

using ScoringKey::Answer;

namespace {

struct Expected
{
    int LOG, PR, KP, MN, Leg4, PRSten, KPSten, MNSten, Leg4Sten, Leg4Grup;
};

void compareScores(const ScoreState &s, const Expected &e)
{
    QCOMPARE(s.LOG, e.LOG);
    QCOMPARE(s.PR, e.PR);
    QCOMPARE(s.KP, e.KP);
    QCOMPARE(s.MN, e.MN);
    QCOMPARE(s.Leg4, e.Leg4);
    QCOMPARE(s.PRSten, e.PRSten);
    QCOMPARE(s.KPSten, e.KPSten);
    QCOMPARE(s.MNSten, e.MNSten);
    QCOMPARE(s.Leg4Sten, e.Leg4Sten);
    QCOMPARE(s.Leg4Grup, e.Leg4Grup);
}

Answer keyedAnswer(int question)
{
    for (const ScoringKey::KeySet &set : ScoringKey::keySets())
        for (int number : set.questions)
            if (number == question)
                return set.scoringAnswer;
    return Answer::Yes;
}

Answer unkeyedAnswer(int question)
{
    return keyedAnswer(question) == Answer::Yes ? Answer::No : Answer::Yes;
}

// An examination over the question table of a fresh data folder; `change`, when given, is run on
// the database before the question cursor opens.
struct ExaminationOverTable
{
    explicit ExaminationOverTable(const char *change = nullptr)
    {
        if (change)
            SqlHelpers::exec(folder.databaseFile(), change);
        questions.setLocation(folder.path());
        questions.open();
    }

    TempDataFolder folder{TempDataFolder::DatabaseOnly};
    TableCursor questions{"Vopros"};
    ScoreState scores;
    Examination examination{questions, scores};
};

} // namespace

Q_DECLARE_METATYPE(Expected)
using AnswerRule = std::function<Answer(int)>;
Q_DECLARE_METATYPE(AnswerRule)

class ScoringTest : public QObject
{
    Q_OBJECT

private slots:
    void keyCoversEveryQuestionOnce();
    void wholeExaminations_data();
    void wholeExaminations();
    void stenBandEdges_data();
    void stenBandEdges();
    void groups_data();
    void groups();
    void numbersOutsideTheKeyScoreNothing_data();
    void numbersOutsideTheKeyScoreNothing();
    void examinationOverQuestionTable();
    void secondExaminationStartsFromZero();
    void unreadableQuestionNumberScoresNothing();
    void emptyQuestionTable();
    void recordingStoresEveryField();
    void recordingFailureDropsTheRecord();
    void blankTest_data();
    void blankTest();
    void protocolRoundTrip();
};

void ScoringTest::keyCoversEveryQuestionOnce()
{
    std::multiset<int> all;
    for (const ScoringKey::KeySet &set : ScoringKey::keySets())
        all.insert(set.questions.begin(), set.questions.end());
    QCOMPARE(all.size(), size_t(165));
    for (int n = 1; n <= 165; ++n)
        QCOMPARE(all.count(n), size_t(1));
}

void ScoringTest::wholeExaminations_data()
{
    QTest::addColumn<AnswerRule>("rule");
    QTest::addColumn<Expected>("expected");
    QTest::newRow("all yes") << AnswerRule([](int) { return Answer::Yes; })
                             << Expected{0, 73, 21, 18, 112, 1, 3, 3, 1, 3};
    QTest::newRow("all no") << AnswerRule([](int) { return Answer::No; })
                            << Expected{13, 23, 11, 6, 40, 6, 7, 9, 7, 1};
    QTest::newRow("every keyed answer") << AnswerRule(keyedAnswer) << Expected{13, 96, 32, 24, 152, 1, 1, 1, 1, 3};
    QTest::newRow("no keyed answer") << AnswerRule(unkeyedAnswer) << Expected{0, 0, 0, 0, 0, 10, 10, 10, 10, 1};
}

void ScoringTest::wholeExaminations()
{
    QFETCH(AnswerRule, rule);
    QFETCH(Expected, expected);
    ScoreState scores;
    scores.reset();
    for (int n = 1; n <= 165; ++n)
        scores.scoreAnswer(n, rule(n));
    scores.finish();
    compareScores(scores, expected);
}

void ScoringTest::stenBandEdges_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("sten");
    const struct
    {
        const char *scale;
        int raw, sten;
    } cases[] = {{"Leg4", 0, 10}, {"Leg4", 22, 10}, {"Leg4", 23, 9}, {"Leg4", 44, 7},  {"Leg4", 45, 6},
                 {"Leg4", 102, 2}, {"Leg4", 103, 1}, {"Leg4", 152, 1}, {"PR", 7, 10},   {"PR", 8, 9},
                 {"PR", 66, 2},   {"PR", 67, 1},   {"PR", 96, 1},    {"KP", 15, 6},   {"KP", 16, 5},
                 {"KP", 24, 2},   {"KP", 25, 1},   {"MN", 4, 10},    {"MN", 5, 9},    {"MN", 20, 2},
                 {"MN", 21, 1},   {"MN", 200, 1},  {"MN", 201, 1}};
    for (const auto &c : cases)
        QTest::addRow("%s %d", c.scale, c.raw) << QString(c.scale) << c.raw << c.sten;
}

void ScoringTest::stenBandEdges()
{
    QFETCH(QString, scale);
    QFETCH(int, raw);
    QFETCH(int, sten);
    const ScoringKey::StenTable &table = scale == "Leg4" ? ScoringKey::Leg4Stens
                                        : scale == "PR"  ? ScoringKey::PRStens
                                        : scale == "KP"  ? ScoringKey::KPStens
                                                         : ScoringKey::MNStens;
    QCOMPARE(ScoringKey::sten(table, raw), sten);
}

void ScoringTest::groups_data()
{
    QTest::addColumn<int>("sten");
    QTest::addColumn<int>("group");
    const int expected[] = {0, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1};
    for (int sten = 1; sten <= 10; ++sten)
        QTest::addRow("sten %d", sten) << sten << expected[sten];
}

void ScoringTest::groups()
{
    QFETCH(int, sten);
    QFETCH(int, group);
    QCOMPARE(ScoringKey::group(sten), group);
}

void ScoringTest::numbersOutsideTheKeyScoreNothing_data()
{
    QTest::addColumn<int>("number");
    for (int number : {0, -1, 166, 1000})
        QTest::addRow("%d", number) << number;
}

void ScoringTest::numbersOutsideTheKeyScoreNothing()
{
    QFETCH(int, number);
    ScoreState scores;
    scores.scoreAnswer(number, Answer::Yes);
    scores.scoreAnswer(number, Answer::No);
    compareScores(scores, Expected{0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

void ScoringTest::examinationOverQuestionTable()
{
    ExaminationOverTable run;
    auto &[folder, questions, scores, examination] = run;
    examination.start();
    int asked = 0;
    Examination::Step step = Examination::Step::NextQuestion;
    while (step == Examination::Step::NextQuestion) {
        step = examination.answer(Answer::No);
        ++asked;
    }
    QCOMPARE(asked, 165);
    compareScores(scores, Expected{13, 23, 11, 6, 40, 6, 7, 9, 7, 1});
    QVERIFY(examination.protocol().toText().startsWith(QStringLiteral("1Н 2Н 3Н")));
    QVERIFY(examination.protocol().toText().endsWith(QStringLiteral("165Н")));
}

void ScoringTest::secondExaminationStartsFromZero()
{
    ExaminationOverTable run;
    auto &[folder, questions, scores, examination] = run;
    // An abandoned first examination: ten answers, then a fresh start.
    examination.start();
    for (int i = 0; i < 10; ++i)
        examination.answer(Answer::No);
    QCOMPARE(scores.LOG, 2); // questions 1 and 10
    examination.start();
    QCOMPARE(questions.fieldInteger("NumVopros"), 1);
    while (examination.answer(Answer::Yes) == Examination::Step::NextQuestion) {
    }
    compareScores(scores, Expected{0, 73, 21, 18, 112, 1, 3, 3, 1, 3});
    QCOMPARE(int(examination.protocol().entries().size()), 165);
}

void ScoringTest::unreadableQuestionNumberScoresNothing()
{
    ExaminationOverTable run("UPDATE Vopros SET NumVopros = 'один' WHERE NumVopros = 1");
    auto &[folder, questions, scores, examination] = run;
    examination.start();
    QVERIFY_THROWS_EXCEPTION(StoreError, examination.answer(Answer::No));
    QCOMPARE(scores.LOG, 0);
    QCOMPARE(questions.currentRow(), 0);
    QVERIFY(examination.protocol().entries().empty());
}

void ScoringTest::emptyQuestionTable()
{
    ExaminationOverTable run("DELETE FROM Vopros");
    auto &[folder, questions, scores, examination] = run;
    examination.start();
    QVERIFY(questions.eof());
    QVERIFY_THROWS_EXCEPTION(StoreError, examination.answer(Answer::Yes));

    TableCursor closed("Vopros");
    Examination overClosed(closed, scores);
    scores.LOG = 5;
    QVERIFY_THROWS_EXCEPTION(StoreError, overClosed.start());
    QCOMPARE(scores.LOG, 0); // the scores are reset before the move fails
}

void ScoringTest::recordingStoresEveryField()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const auto results = openCursor(folder, "Result");
    ScoreState scores;
    for (int n = 1; n <= 165; ++n)
        scores.scoreAnswer(n, Answer::No);
    scores.finish();
    const ExamineeCard card{" Иванов ", "Иван", "Иванович", "12345", "  \t заметка о\nчеловеке  "};
    ResultRecorder::store(*results, card, scores, "1Н 2Н", QDate(2026, 12, 15));

    const auto rows = SqlHelpers::rows(folder.databaseFile(),
                                       "SELECT NN, F, I, O, CH, PRIM, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, "
                                       "Leg4Grup, PRSten, KPSten, MNSten, Answers FROM Result");
    QCOMPARE(rows.size(), 1);
    const QVariantList expected{1, " Иванов ", "Иван", "Иванович", "12345", "заметка о\nчеловеке", "2026-12-15",
                                13, 23, 11, 6, 40, 7, 1, 6, 7, 9, "1Н 2Н"};
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(rows[0][c].toString(), expected[c].toString());
    QCOMPARE(results->currentRow(), 0);
    QCOMPARE(results->fieldText("NN"), QStringLiteral("1"));

    // An empty note stores an empty text, not a null.
    ResultRecorder::store(*results, {"А", "Б", "В", "1", ""}, scores, "", QDate(2026, 12, 16));
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT PRIM IS NOT NULL AND PRIM = '' FROM Result WHERE NN = 2").toInt(), 1);
    QCOMPARE(results->currentRow(), 1);
}

void ScoringTest::recordingFailureDropsTheRecord()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 2);
    // A trigger makes the store refuse the new record at post.
    SqlHelpers::exec(folder.databaseFile(),
                     "CREATE TRIGGER refuse BEFORE INSERT ON Result BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto results = openCursor(folder, "Result");
    ScoreState scores;
    scores.finish();
    QVERIFY_THROWS_EXCEPTION(StoreError, ResultRecorder::store(*results, {"А", "Б", "В", "1", ""}, scores, "", QDate::currentDate()));
    QCOMPARE(results->state(), TableCursor::State::Browse);
    QCOMPARE(results->recordCount(), 2);
    results->setFilterText("NN='1'");
    results->setFiltered(true); // the cursor stays usable
    QCOMPARE(results->recordCount(), 1);

    TableCursor closed("Result");
    QVERIFY_THROWS_EXCEPTION(StoreError, ResultRecorder::store(closed, {}, scores, "", QDate::currentDate()));
}

void ScoringTest::blankTest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks") << "   " << "";
    QTest::newRow("controls") << "\t\r\n\x01" << "";
    QTest::newRow("words") << "  два  слова \t" << "два  слова";
    QTest::newRow("non-breaking space kept") << QString(QChar(0xA0)) << QString(QChar(0xA0));
}

void ScoringTest::blankTest()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(BlankText::trimmed(text), trimmed);
    QCOMPARE(BlankText::isBlank(text), trimmed.isEmpty());
}

void ScoringTest::protocolRoundTrip()
{
    AnswerProtocol protocol;
    protocol.add(1, Answer::Yes);
    protocol.add(2, Answer::No);
    protocol.add(165, Answer::Yes);
    QCOMPARE(protocol.toText(), QStringLiteral("1Д 2Н 165Д"));
    const auto parsed = AnswerProtocol::fromText(protocol.toText());
    QVERIFY(parsed.has_value());
    QVERIFY(parsed->entries() == protocol.entries());
    QVERIFY(!AnswerProtocol::fromText("1X").has_value());
    QVERIFY(!AnswerProtocol::fromText("Д").has_value());
}

QTEST_GUILESS_MAIN(ScoringTest)
#include "tst_scoring.moc"
