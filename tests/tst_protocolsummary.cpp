// The protocol of an examination: its answers with their times, the summary figures, the marks of
// careless answering (which change no score), the settings of the thresholds, and the Russian texts.
#include "engine/ProtocolSummary.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Ten answers: runs of 3 "Нет", 2 "Да", 4 "Нет", 1 "Да".
const QString TenAnswers = QStringLiteral("1Н 2Н 3Н 4Д 5Д 6Н 7Н 8Н 9Н 10Д");
// Sorted: 800 1000 1500 1999 2000 2200 2500 3000 4000 10000; four under 2 s; sum 28999.
const QString TenTimes = QStringLiteral("1500 2500 1999 2000 4000 800 3000 10000 2200 1000");

// Feeds stored protocols to ProtocolSummary and compares the figures and the Russian lines that
// come out. The answers, their times and the start and end are kept as text; make parses them
// together with the carelessness thresholds, and the accessors and lines() give the results. Most
// tests take this ten-answer protocol and change a single field, so a difference in the outcome
// has one cause. Duration texts and the decoding of times for export are tested directly at the
// end.
StoredProtocol fixture()
{
    StoredProtocol stored;
    stored.answers = TenAnswers;
    stored.answerTimes = TenTimes;
    stored.startedAt = QStringLiteral("2026-12-15T10:00:00");
    stored.endedAt = QStringLiteral("2026-12-15T10:24:10");
    // 24 minutes 10 seconds after the start, which is 24 * 60 + 10 = 1450 seconds in all.
    stored.netSeconds = 29;
    // The sum of the times, 28999 ms, rounded to seconds. It is far below the total, so the two
    // figures cannot be mistaken for each other.
    stored.resumed = 1;
    stored.lieScore = 4;
    return stored;
}

} // namespace

class ProtocolSummaryTest : public QObject
{
    Q_OBJECT

private slots:
    void figuresOfASmallProtocol();
    void lieScoreReading_data();
    void lieScoreReading();
    void fastAnsweringIsMarkedByTheMeanTime_data();
    void fastAnsweringIsMarkedByTheMeanTime();
    void thresholdsComeFromTheSettingsFile();
    void resultWithoutTimesStillShowsItsAnswers_data();
    void resultWithoutTimesStillShowsItsAnswers();
    void resumedCountInRussian_data();
    void resumedCountInRussian();
    void durationsAndSeconds_data();
    void durationsAndSeconds();
    void timesByQuestionNumberForExport();
};

void ProtocolSummaryTest::figuresOfASmallProtocol()
{
    const ProtocolSummary summary = ProtocolSummary::make(fixture(), {});
    QCOMPARE(int(summary.items().size()), 10);
    // Items keep the order of the answers, so index 3 holds "4Д", question 4 answered yes.
    QCOMPARE(summary.items()[3].question, 4);
    QCOMPARE(summary.items()[3].answer, ScoringKey::Answer::Yes);
    QCOMPARE(summary.items()[7].milliseconds, std::optional<int>(10000));
    QVERIFY(summary.timesRecorded());
    QCOMPARE(summary.totalSeconds(), std::optional<qint64>(1450));
    QCOMPARE(summary.netSeconds(), std::optional<qint64>(29));
    // With ten times the median lies between the fifth and sixth of the sorted ones: (2000 + 2200)
    // / 2 = 2100.
    QCOMPARE(*summary.medianMilliseconds(), 2100.0);
    // 800, 1000, 1500 and 1999 count; exactly 2000 is no longer fast.
    QCOMPARE(summary.fastAnswers(), 4);
    // The run covers questions 6 to 9; the earlier run of three is shorter.
    QCOMPARE(summary.longestRun(), 4);
    QCOMPARE(summary.longestRunAnswer(), std::optional(ScoringKey::Answer::No));
    QVERIFY(!summary.answeredTooFast()); // 2.9 s on average
    // A run of 4 is well below the default threshold of 15.
    QVERIFY(!summary.runTooLong());
    // The whole list is compared, which fixes the order of the lines and also proves that no
    // warning is among them.
    QCOMPARE(summary.lines(), (QStringList{
                                  "Общее время: 24 мин 10 с",
                                  "Чистое время: 29 с",
                                  "Медиана времени ответа: 2,1 с",
                                  "Быстрых ответов (< 2 с): 4",
                                  "Самая длинная серия одинаковых ответов: 4 («Нет»)",
                                  "Обследование возобновлено 1 раз",
                                  "Уровень лжи: 4 из 13 — не выше 10: результат можно учитывать",
                              }));
}

// The rows stand on both sides of the limit: 10 still counts as acceptable, 11 is the first that
// does not, and 13 is the top of the scale.
void ProtocolSummaryTest::lieScoreReading_data()
{
    QTest::addColumn<int>("lie");
    QTest::addColumn<bool>("untrusted");
    QTest::addColumn<QString>("line");
    QTest::newRow("10 trusted") << 10 << false << "Уровень лжи: 10 из 13 — не выше 10: результат можно учитывать";
    QTest::newRow("11 not") << 11 << true << "Уровень лжи: 11 из 13 — выше 10: результат считать не объективным";
    QTest::newRow("13 not") << 13 << true << "Уровень лжи: 13 из 13 — выше 10: результат считать не объективным";
}

void ProtocolSummaryTest::lieScoreReading()
{
    QFETCH(int, lie);
    QFETCH(bool, untrusted);
    QFETCH(QString, line);
    StoredProtocol stored = fixture();
    stored.lieScore = lie;
    const ProtocolSummary summary = ProtocolSummary::make(stored, {});
    QCOMPARE(summary.lieScoreUntrusted(), untrusted);
    // On failure all the lines are printed, since a missing line alone would not show what was
    // written in its place.
    QVERIFY2(summary.lines().contains(line), qPrintable(summary.lines().join('\n')));
}

// The mark depends on the mean being strictly below the threshold, while the fast answers are
// counted one by one, so the two can disagree.
void ProtocolSummaryTest::fastAnsweringIsMarkedByTheMeanTime_data()
{
    QTest::addColumn<QString>("times");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("fast");
    QTest::newRow("all 1 s") << "1000 1000 1000 1000 1000 1000 1000 1000 1000 1000" << true << 10;
    // The sum is 999 + 2999 + 8 * 1999 = 19990, a mean of 1999 ms. All but the 2999 are under
    // 2000, which makes nine.
    QTest::newRow("mean 1.999 s") << "999 2999 1999 1999 1999 1999 1999 1999 1999 1999" << true << 9;
    // The sum is 20000 and the mean exactly 2000 ms, which is not below the threshold; only the
    // 1000 is fast.
    QTest::newRow("mean exactly 2 s") << "1000 3000 2000 2000 2000 2000 2000 2000 2000 2000" << false << 1;
    // Nine answers are fast, yet the mean is (9 * 500 + 30000) / 10 = 3450 ms, so there is no
    // mark.
    QTest::newRow("one slow answer lifts the mean") << "500 500 500 500 500 500 500 500 500 30000" << false << 9;
}

void ProtocolSummaryTest::fastAnsweringIsMarkedByTheMeanTime()
{
    QFETCH(QString, times);
    QFETCH(bool, marked);
    QFETCH(int, fast);
    StoredProtocol stored = fixture();
    stored.answerTimes = times;
    const ProtocolSummary summary = ProtocolSummary::make(stored, {});
    QCOMPARE(summary.answeredTooFast(), marked);
    QCOMPARE(summary.fastAnswers(), fast);
    const QString mark = "Внимание: в среднем меньше 2 с на ответ — вопросы могли читаться без внимания";
    // One comparison covers both directions: the warning must be there when marked and absent when
    // not.
    QCOMPARE(summary.lines().contains(mark), marked);
}

void ProtocolSummaryTest::thresholdsComeFromTheSettingsFile()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("ustoyan.ini");
    // Without a file: the published defaults.
    CarelessnessThresholds defaults = CarelessnessThresholds::read(ini);
    QCOMPARE(defaults.fastAnswerSeconds, 2.0);
    QCOMPARE(defaults.longRun, 15);

    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[protocol]\nfast_answer_seconds=3\nlong_run=4\n");
    // Closing writes the buffered text out before the settings are read from the same path.
    file.close();
    const CarelessnessThresholds set = CarelessnessThresholds::read(ini);
    QCOMPARE(set.fastAnswerSeconds, 3.0);
    QCOMPARE(set.longRun, 4);
    StoredProtocol stored = fixture();
    const ProtocolSummary summary = ProtocolSummary::make(stored, set);
    // Seven of the sorted times, 800 to 2500, lie below the new limit; the 3000 itself does not
    // count.
    QCOMPARE(summary.fastAnswers(), 7); // every time under 3000 ms
    // Reaching the threshold is enough: the longest run is 4 and so is the limit.
    QVERIFY(summary.runTooLong());
    QVERIFY(summary.lines().contains("Быстрых ответов (< 3 с): 7"));
    QVERIFY(summary.lines().contains("Внимание: 4 одинаковых ответа подряд (порог 4) — ответы могли даваться без внимания"));
    // The marks change no figure of the result.
    QCOMPARE(summary.lieScore(), std::optional<int>(4));
    QCOMPARE(summary.longestRun(), 4);

    // Unusable values keep the defaults.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[protocol]\nfast_answer_seconds=быстро\nlong_run=0\n");
    file.close();
    // A word is not a number, and a run length of 0 would mark every protocol, so both settings
    // fall back.
    const CarelessnessThresholds unusable = CarelessnessThresholds::read(ini);
    QCOMPARE(unusable.fastAnswerSeconds, 2.0);
    QCOMPARE(unusable.longRun, 15);
}

// Each row makes the times unusable in another way: absent, two for ten answers, or ten with one
// that is not a number.
void ProtocolSummaryTest::resultWithoutTimesStillShowsItsAnswers_data()
{
    QTest::addColumn<QString>("times");
    QTest::newRow("stored before times were kept") << QString();
    QTest::newRow("fewer times than answers") << "1000 2000";
    QTest::newRow("not numbers") << "1000 abc 1000 1000 1000 1000 1000 1000 1000 1000";
}

void ProtocolSummaryTest::resultWithoutTimesStillShowsItsAnswers()
{
    QFETCH(QString, times);
    // Built from nothing instead of the fixture, so the start, the end, the net time and the count
    // of resumptions are unset too.
    StoredProtocol stored;
    stored.answers = TenAnswers;
    stored.answerTimes = times;
    stored.lieScore = 11;
    const ProtocolSummary summary = ProtocolSummary::make(stored, {});
    QVERIFY(!summary.timesRecorded());
    QCOMPARE(int(summary.items().size()), 10);
    QCOMPARE(summary.items()[9].question, 10);
    // In the last two rows the first time is a good number, yet it is dropped: the times are taken
    // all together or not at all.
    QVERIFY(!summary.items()[0].milliseconds);
    QVERIFY(!summary.answeredTooFast());
    // One line about missing times stands in for the median and the fast answers, and the line on
    // resumptions is left out because no count was stored.
    QCOMPARE(summary.lines(), (QStringList{
                                  "Общее время: не записано",
                                  "Чистое время: не записано",
                                  "Время ответов не записано",
                                  "Самая длинная серия одинаковых ответов: 4 («Нет»)",
                                  "Уровень лжи: 11 из 13 — выше 10: результат считать не объективным",
                              }));
}

// "раза" goes with 2 to 4 and with 22, but 12 and 112 take "раз" like 5. Zero gets a sentence of
// its own without a number.
void ProtocolSummaryTest::resumedCountInRussian_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("line");
    QTest::newRow("0") << 0 << "Обследование не прерывалось";
    QTest::newRow("1") << 1 << "Обследование возобновлено 1 раз";
    QTest::newRow("2") << 2 << "Обследование возобновлено 2 раза";
    QTest::newRow("4") << 4 << "Обследование возобновлено 4 раза";
    QTest::newRow("5") << 5 << "Обследование возобновлено 5 раз";
    QTest::newRow("11") << 11 << "Обследование возобновлено 11 раз";
    QTest::newRow("12") << 12 << "Обследование возобновлено 12 раз";
    QTest::newRow("21") << 21 << "Обследование возобновлено 21 раз";
    QTest::newRow("22") << 22 << "Обследование возобновлено 22 раза";
    QTest::newRow("112") << 112 << "Обследование возобновлено 112 раз";
}

void ProtocolSummaryTest::resumedCountInRussian()
{
    QFETCH(int, count);
    QFETCH(QString, line);
    StoredProtocol stored = fixture();
    stored.resumed = count;
    QVERIFY2(ProtocolSummary::make(stored, {}).lines().contains(line), qPrintable(line));
}

void ProtocolSummaryTest::durationsAndSeconds_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a minute") << qint64(45) << "45 с";
    QTest::newRow("one minute") << qint64(60) << "1 мин 0 с";
    // 3725 = 3600 + 2 * 60 + 5. The row above shows that zero seconds are still written once there
    // are minutes.
    QTest::newRow("over an hour") << qint64(3725) << "1 ч 2 мин 5 с";
}

void ProtocolSummaryTest::durationsAndSeconds()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(ProtocolText::duration(seconds), text);
    QCOMPARE(ProtocolText::seconds(4349), QStringLiteral("4,3"));
    // 0,95 s is rounded up to the next tenth, and the zero after the comma is kept.
    QCOMPARE(ProtocolText::seconds(950), QStringLiteral("1,0"));
    QCOMPARE(ProtocolText::seconds(12000), QStringLiteral("12,0"));
    // The argument may have a fraction, as the median of an even number of times can.
    QCOMPARE(ProtocolText::seconds(2150.5), QStringLiteral("2,2"));
}

void ProtocolSummaryTest::timesByQuestionNumberForExport()
{
    AnswerTimes::ItemTimes items;
    // The letters are given as UTF-8 bytes. The times follow the order of the answers, 3 and then
    // 1, but are stored by question number less one: 1200 goes to index 2 and 800 to index 0.
    QVERIFY(AnswerTimes::decodeItems("3\xD0\x94 1\xD0\x9D", "1200 800", items));
    QCOMPARE(items[0], 800);
    // Question 2 has no answer, and -1 marks that, since 0 could be taken for a time.
    QCOMPARE(items[1], -1);
    QCOMPARE(items[2], 1200);
    // One time for two answers is refused. The same array is passed again on purpose: index 2
    // still holds 1200, and the next check shows that a refusal clears it.
    QVERIFY(!AnswerTimes::decodeItems("3\xD0\x94 1\xD0\x9D", "1200", items));
    QCOMPARE(items[2], -1);
    QVERIFY(!AnswerTimes::decodeItems("3\xD0\x94 1\xD0\x9D", "", items));
}

QTEST_GUILESS_MAIN(ProtocolSummaryTest)
#include "tst_protocolsummary.moc"
