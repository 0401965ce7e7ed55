// The scoring key, stens and groups, the examination over the question table, and result recording.
#include "engine/AnswerProtocol.h"
#include "engine/BlankText.h"
#include "engine/Examination.h"
#include "engine/ResultRecorder.h"
#include "engine/ScoreState.h"
#include "engine/ScoringKey.h"
#include "SqlHelpers.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "TestSupport.h"

#include <QtTest>

#include <array>
#include <functional>
#include <set>

using ScoringKey::Answer;

namespace {

// Filled by position from brace lists, and the fields are all int, so reordering them would still
// compile and silently shift the expected numbers. The order is raw counts, stens, group: in {13,
// 23, 11, 6, 40, 6, 7, 9, 7, 1} the raw Leg4 is 23 + 11 + 6 = 40, the stens are 6, 7, 9 and 7, and
// the group is 1.
struct Expected
{
    int LOG, PR, KP, MN, Leg4, PRSten, KPSten, MNSten, Leg4Sten, Leg4Grup;
};

// A failing QCOMPARE returns from this helper only: the test is marked failed at the first field
// that differs, but the caller carries on with its next statement.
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

// Searches the key sets in order and takes the scoring answer of the first set that lists the
// question. That is the one right answer only while no question stands in two sets, which
// keyCoversEveryQuestionOnce checks.
Answer keyedAnswer(int question)
{
    for (const ScoringKey::KeySet &set : ScoringKey::keySets())
        for (int number : set.questions)
            if (number == question)
                return set.scoringAnswer;
    // Reached only for a number that is in no set; the loops over 1 to 165 don't get here while
    // the key covers them all.
    return Answer::Yes;
}

// The opposite of the keyed answer, so answering this way throughout must leave the raw scores at
// zero.
Answer unkeyedAnswer(int question)
{
    return keyedAnswer(question) == Answer::Yes ? Answer::No : Answer::Yes;
}

// An examination over the question table of a fresh data folder; `change`, when given, is run on
// the database before the question cursor opens.
struct ExaminationOverTable
{
    // The members are already built when this body runs, so the examination is tied to a cursor
    // that is not open yet. The cursor has to be opened here, before a test calls start().
    explicit ExaminationOverTable(const char *change = nullptr)
    {
        if (change)
            SqlHelpers::exec(folder.databaseFile(), change);
        questions.setLocation(folder.path());
        questions.open();
    }

    // The order of these four matters. The examination is built from the cursor and the scores, so
    // they come before it; the folder comes first so that it is destroyed last, after the cursor
    // on its database. The tests also unpack the struct by position with structured bindings.
    TempDataFolder folder{TempDataFolder::DatabaseOnly};
    TableCursor questions{"Vopros"};
    ScoreState scores;
    Examination examination{questions, scores};
};

} // namespace

// QFETCH and addColumn need a metatype for a custom column type, and the macro has to stand at
// global scope, outside the unnamed namespace, ahead of the first use.
Q_DECLARE_METATYPE(Expected)
using AnswerRule = std::function<Answer(int)>;
Q_DECLARE_METATYPE(AnswerRule)
using StenOfRaw = std::function<int(int)>;
Q_DECLARE_METATYPE(StenOfRaw)

class ScoringTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared. A slot ending in _data fills the table
    // for the slot of the same name, which then runs once for each row.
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
    // A multiset keeps repeats, so a question listed in two sets shows up as a count of 2 instead
    // of vanishing.
    std::multiset<int> all;
    for (const ScoringKey::KeySet &set : ScoringKey::keySets())
        all.insert(set.questions.begin(), set.questions.end());
    // The size and the counts work together: with 165 entries in total and each of 1 to 165 found
    // once, there is no room for a stray number such as 0 or 166.
    QCOMPARE(all.size(), size_t(165));
    for (int n = 1; n <= 165; ++n)
        QCOMPARE(all.count(n), size_t(1));
}

void ScoringTest::wholeExaminations_data()
{
    QTest::addColumn<AnswerRule>("rule");
    QTest::addColumn<Expected>("expected");
    // The lambda is wrapped in AnswerRule because the row stores a value under its exact type, and
    // a bare lambda would not match the column. LOG stays 0 here since its questions count only
    // for "Нет".
    QTest::newRow("all yes") << AnswerRule([](int) { return Answer::Yes; })
                             << Expected{0, 73, 21, 18, 112, 1, 3, 3, 1, 3};
    QTest::newRow("all no") << AnswerRule([](int) { return Answer::No; })
                            << Expected{13, 23, 11, 6, 40, 6, 7, 9, 7, 1};
    // The full key is the sum of the two rows above: LOG 0 + 13 = 13, PR 73 + 23 = 96, KP 21 + 11
    // = 32, MN 18 + 6 = 24, Leg4 112 + 40 = 152.
    QTest::newRow("every keyed answer") << AnswerRule(keyedAnswer) << Expected{13, 96, 32, 24, 152, 1, 1, 1, 1, 3};
    // Stens run against the raw scores: nothing scored gives sten 10 on every scale, and sten 10
    // falls in group 1.
    QTest::newRow("no keyed answer") << AnswerRule(unkeyedAnswer) << Expected{0, 0, 0, 0, 0, 10, 10, 10, 10, 1};

    // Mixed patterns, each score counted by hand from the printed key (the questions that count
    // are listed), so a question moved to another set or answer changes an expected value.
    //
    // "Да" on every odd question, "Нет" on every even one:
    //   LOG "Нет" 10 78 92 116 128 138 148                                           =  7
    //   PR  "Да"  7 11 15 17 21 29 37 39 41 47 57 63 65 67 71 73 75 83 89 95 103 109 111 113 115
    //             117 119 123 129 131 135 137 139 143 149 153 155 157 161            = 39
    //   PR  "Нет" 2 32 38 44 52 54 58 62 66 132 134 140                              = 12  PR 51
    //   KP  "Да"  9 27 33 43 61 81 99 121 133 151                                     = 10
    //   KP  "Нет" 26 34 48 74 130 144                                                 =  6  KP 16
    //   MN  "Да"  59 77 79 91 93 125 141 145 165                                      =  9
    //   MN  "Нет" 76 100 160                                                          =  3  MN 12
    //   Leg4 51 + 16 + 12 = 79; stens PR 43-52 -> 3, KP 16-17 -> 5, MN 11-12 -> 6,
    //   Leg4 73-80 -> 3; group of sten 3 -> 2.
    QTest::newRow("yes on odd numbers") << AnswerRule([](int n) { return n % 2 == 1 ? Answer::Yes : Answer::No; })
                                        << Expected{7, 51, 16, 12, 79, 3, 5, 6, 3, 2};
    // "Да" on every question whose number is divisible by 3, "Нет" on the others:
    //   LOG "Нет" 1 10 19 31 92 101 116 128 148                                       =  9
    //   PR  "Да"  6 12 15 18 21 30 39 57 60 63 75 84 96 102 108 111 117 120 123 129 135 153
    //             156 162                                                             = 24
    //   PR  "Нет" 2 5 23 25 32 38 44 49 52 53 55 58 62 127 134 140                   = 16  PR 40
    //   KP  "Да"  9 24 27 33 81 90 99 114 126                                         =  9
    //   KP  "Нет" 26 34 35 74 85 107 130                                              =  7  KP 16
    //   MN  "Да"  36 42 72 93 141 150 165                                             =  7
    //   MN  "Нет" 13 76 97 100 160 163 (all six)                                      =  6  MN 13
    //   Leg4 40 + 16 + 13 = 69; stens PR 33-42 -> 4, KP 16-17 -> 5, MN 13-14 -> 5,
    //   Leg4 60-72 -> 4; group of sten 4 -> 2.
    QTest::newRow("yes on multiples of 3") << AnswerRule([](int n) { return n % 3 == 0 ? Answer::Yes : Answer::No; })
                                           << Expected{9, 40, 16, 13, 69, 4, 5, 5, 4, 2};
}

void ScoringTest::wholeExaminations()
{
    QFETCH(AnswerRule, rule);
    QFETCH(Expected, expected);
    ScoreState scores;
    scores.reset();
    for (int n = 1; n <= 165; ++n)
        scores.scoreAnswer(n, rule(n));
    // The stens come from the raw totals, so this has to follow the last answer.
    scores.finish();
    compareScores(scores, expected);
}

namespace {

// The four sten tables as printed: for each sten its lowest and highest raw score.
struct Band
{
    // Both ends are inclusive, and each band starts one above the end of the one before, so a raw
    // score belongs to exactly one sten.
    int sten, low, high;
};
using Bands = std::array<Band, 10>;
// The upper end of 200 in the last band is just a value well past what answers can reach; the full
// key gives 152 on this scale.
constexpr Bands Leg4Bands{{{10, 0, 22}, {9, 23, 30}, {8, 31, 35}, {7, 36, 44}, {6, 45, 50},
                           {5, 51, 59}, {4, 60, 72}, {3, 73, 80}, {2, 81, 102}, {1, 103, 200}}};
constexpr Bands PRBands{{{10, 0, 7}, {9, 8, 11}, {8, 12, 14}, {7, 15, 20}, {6, 21, 25},
                         {5, 26, 32}, {4, 33, 42}, {3, 43, 52}, {2, 53, 66}, {1, 67, 200}}};
constexpr Bands KPBands{{{10, 0, 6}, {9, 7, 8}, {8, 9, 10}, {7, 11, 12}, {6, 13, 15},
                         {5, 16, 17}, {4, 18, 19}, {3, 20, 21}, {2, 22, 24}, {1, 25, 200}}};
constexpr Bands MNBands{{{10, 0, 4}, {9, 5, 6}, {8, 7, 8}, {7, 9, 10}, {6, 11, 12},
                         {5, 13, 14}, {4, 15, 16}, {3, 17, 18}, {2, 19, 20}, {1, 21, 200}}};

} // namespace

void ScoringTest::stenBandEdges_data()
{
    // Each row carries how its raw score reaches a sten: through the finished scores, the raw
    // score set on its own scale (and so also the overall score when it is the only one).
    QTest::addColumn<StenOfRaw>("stenOf");
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("sten");
    // Builds the path from a raw score to a sten out of two member pointers, so one test body
    // serves all four scales. The closure captures the pointers by value because it outlives this
    // call.
    const auto finished = [](int ScoreState::*raw, int ScoreState::*sten) {
        return StenOfRaw([raw, sten](int value) {
            ScoreState scores;
            // Written straight into the field, bypassing scoreAnswer, so that values no set of
            // answers can produce, such as 200, are tested too. The other raw scores stay at their
            // initial zero.
            scores.*raw = value;
            scores.finish();
            return scores.*sten;
        });
    };
    const struct
    {
        const char *scale;
        const Bands &bands;
        // The Leg4 entry sets PR alone: with KP and MN at zero the overall score equals it. The
        // two scales still differ, so a raw 60 gives Leg4Sten 4 (band 60-72) but PRSten 2 (band
        // 53-66).
        StenOfRaw stenOf;
    } tables[] = {{"Leg4", Leg4Bands, finished(&ScoreState::PR, &ScoreState::Leg4Sten)},
                  {"PR", PRBands, finished(&ScoreState::PR, &ScoreState::PRSten)},
                  {"KP", KPBands, finished(&ScoreState::KP, &ScoreState::KPSten)},
                  {"MN", MNBands, finished(&ScoreState::MN, &ScoreState::MNSten)}};
    // Both ends of every band: so on each edge between two bands, the value on either side.
    for (const auto &table : tables) {
        // No band here is a single value, so its two rows get different names, such as "KP 7" and
        // "KP 8".
        for (const Band &band : table.bands) {
            QTest::addRow("%s %d", table.scale, band.low) << table.stenOf << band.low << band.sten;
            QTest::addRow("%s %d", table.scale, band.high) << table.stenOf << band.high << band.sten;
        }
    }
    // Beyond the last band, unreachable by answers, still the lowest sten.
    QTest::addRow("MN 201") << tables[3].stenOf << 201 << 1;
}

void ScoringTest::stenBandEdges()
{
    QFETCH(StenOfRaw, stenOf);
    QFETCH(int, raw);
    QFETCH(int, sten);
    QCOMPARE(stenOf(raw), sten);
}

void ScoringTest::groups_data()
{
    QTest::addColumn<int>("sten");
    QTest::addColumn<int>("group");
    // Indexed by the sten itself; the leading 0 is a filler, since stens start at 1. Stens 1-2
    // give group 3, 3-5 give group 2 and 6-10 give group 1.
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
    // 0 and 166 lie directly outside the key's range of 1 to 165, where an off-by-one would show;
    // the other two lie further out.
    for (int number : {0, -1, 166, 1000})
        QTest::addRow("%d", number) << number;
}

void ScoringTest::numbersOutsideTheKeyScoreNothing()
{
    QFETCH(int, number);
    ScoreState scores;
    // Both answers are tried because a set counts only one of them, so a single answer could score
    // nothing merely by being the wrong one.
    scores.scoreAnswer(number, Answer::Yes);
    scores.scoreAnswer(number, Answer::No);
    // The stens are expected to be 0 because finish() is not called; calling it would turn the
    // zero raw scores into sten 10.
    compareScores(scores, Expected{0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

void ScoringTest::examinationOverQuestionTable()
{
    ExaminationOverTable run;
    // Bound by reference, so these names are the members of run and not copies; scores shows what
    // the examination writes.
    auto &[folder, questions, scores, examination] = run;
    examination.start();
    int asked = 0;
    Examination::Step step = Examination::Step::NextQuestion;
    while (step == Examination::Step::NextQuestion) {
        // The answer to the last question returns a different step and ends the loop, but it is
        // still counted below, which makes 165.
        step = examination.answer(Answer::No);
        ++asked;
    }
    QCOMPARE(asked, 165);
    // The stens are filled in without a call to finish() here, so the examination finishes the
    // scores itself on the last answer.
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
    // The raw scores are updated with each answer, not just at the end of the examination.
    QCOMPARE(scores.LOG, 2); // questions 1 and 10
    examination.start();
    QCOMPARE(examination.position(), 0);
    // The condition does the work: each check gives one answer, and the body has nothing left to
    // do.
    while (examination.answer(Answer::Yes) == Examination::Step::NextQuestion) {
    }
    compareScores(scores, Expected{0, 73, 21, 18, 112, 1, 3, 3, 1, 3});
    // 165 and not 175: the protocol drops the ten abandoned answers as well.
    QCOMPARE(int(examination.protocol().entries().size()), 165);
}

void ScoringTest::unreadableQuestionNumberScoresNothing()
{
    ExaminationOverTable run("UPDATE Vopros SET NumVopros = 'один' WHERE NumVopros = 1");
    auto &[folder, questions, scores, examination] = run;
    examination.start();
    // The failing answer must leave no partial trace. "Нет" to question 1 would score on LOG, so
    // the zero below shows that the number is read before anything is counted; the position and
    // the protocol stay put too.
    QVERIFY_THROWS_EXCEPTION(StoreError, examination.answer(Answer::No));
    QCOMPARE(scores.LOG, 0);
    QCOMPARE(examination.position(), 0);
    QVERIFY(examination.protocol().entries().empty());
}

void ScoringTest::emptyQuestionTable()
{
    ExaminationOverTable run("DELETE FROM Vopros");
    auto &[folder, questions, scores, examination] = run;
    // Starting over an empty table is not an error: the cursor just stands at its end, and the
    // failure comes with the first answer.
    examination.start();
    QVERIFY(questions.eof());
    QVERIFY_THROWS_EXCEPTION(StoreError, examination.answer(Answer::Yes));

    TableCursor closed("Vopros");
    Examination overClosed(closed, scores);
    // A value other than zero, so that the check below can tell a reset from scores that were zero
    // all along.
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
    // The spaces around the surname are there to be kept, while the note must lose its outer
    // blanks but keep the line break inside it.
    const ExamineeCard card{" Иванов ", "Иван", "Иванович", "12345", "  \t заметка о\nчеловеке  "};
    ResultRecorder::store(*results, card, scores, "1Н 2Н", QDate(2026, 12, 15));

    // Read back with separate SQL and not through the cursor, so the values are known to have
    // reached the database. The column order has to match the expected list, where the overall
    // sten and group come before the other three stens.
    const auto rows = SqlHelpers::rows(folder.databaseFile(),
                                       "SELECT NN, F, I, O, CH, PRIM, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, "
                                       "Leg4Grup, PRSten, KPSten, MNSten, Answers FROM Result");
    QCOMPARE(rows.size(), 1);
    const QVariantList expected{1, " Иванов ", "Иван", "Иванович", "12345", "заметка о\nчеловеке", "2026-12-15",
                                13, 23, 11, 6, 40, 7, 1, 6, 7, 9, "1Н 2Н"};
    // Compared as text, so a number and its stored form match whatever type the column returns.
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(rows[0][c].toString(), expected[c].toString());
    // After storing, the cursor stands on the new record; the second store below moves it on to
    // row 1.
    QCOMPARE(results->currentRow(), 0);
    QCOMPARE(results->fieldText("NN"), QStringLiteral("1"));

    // An empty note stores an empty text, not a null.
    ResultRecorder::store(*results, {"А", "Б", "В", "1", ""}, scores, "", QDate(2026, 12, 16));
    // Asked in SQL because toString() on a fetched value gives an empty string for a null as well.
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
    // Back in Browse with the count still 2: the refused record is cancelled, not left pending in
    // the cursor.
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
    // Control characters are stripped along with white space, including \x01, which is not a space
    // character.
    QTest::newRow("controls") << "\t\r\n\x01" << "";
    QTest::newRow("words") << "  два  слова \t" << "два  слова";
    // QString::trimmed() would strip this character, so it can't stand in for BlankText::trimmed.
    QTest::newRow("non-breaking space kept") << QString(QChar(0xA0)) << QString(QChar(0xA0));
}

void ScoringTest::blankTest()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(BlankText::trimmed(text), trimmed);
    // Ties the two functions together: a text is blank exactly when trimming leaves nothing of it,
    // so a lone non-breaking space is not blank.
    QCOMPARE(BlankText::isBlank(text), trimmed.isEmpty());
}

void ScoringTest::protocolRoundTrip()
{
    AnswerProtocol protocol;
    protocol.add(1, Answer::Yes);
    protocol.add(2, Answer::No);
    // The jump from 2 to 165 shows that the numbers need not be consecutive; each entry carries
    // its own.
    protocol.add(165, Answer::Yes);
    QCOMPARE(protocol.toText(), QStringLiteral("1Д 2Н 165Д"));
    const auto parsed = AnswerProtocol::fromText(protocol.toText());
    QVERIFY(parsed.has_value());
    QVERIFY(parsed->entries() == protocol.entries());
    // Malformed text gives an empty optional instead of a partial protocol: here an unknown answer
    // letter, below a letter without a number.
    QVERIFY(!AnswerProtocol::fromText("1X").has_value());
    QVERIFY(!AnswerProtocol::fromText("Д").has_value());
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ScoringTest)
#include "tst_scoring.moc"
