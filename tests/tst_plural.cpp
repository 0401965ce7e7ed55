// The one rule by which a counted word agrees with its number, and the verb with both.
#include "store/base/Plural.h"

#include <QtTest>

// Checks Russian number agreement from one table: each row gives a number, the counted noun and
// the verb phrase, and both Plural functions are asked about the same number. The rows sit where
// the rule changes, so a rule looking at the last digit alone would fail.
class PluralTest : public QObject
{
    Q_OBJECT

private slots:
    void wordAndVerbAgreeWithTheNumber_data();
    void wordAndVerbAgreeWithTheNumber();
};

void PluralTest::wordAndVerbAgreeWithTheNumber_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("verb");
    QTest::newRow("0") << qint64(0) << "0 результатов" << "они будут записаны";
    QTest::newRow("1") << qint64(1) << "1 результат" << "он будет записан";
    QTest::newRow("2") << qint64(2) << "2 результата" << "они будут записаны";
    QTest::newRow("4") << qint64(4) << "4 результата" << "они будут записаны";
    QTest::newRow("5") << qint64(5) << "5 результатов" << "они будут записаны";
    // 11 to 14 take the third form although 1 to 4 do not.
    QTest::newRow("11") << qint64(11) << "11 результатов" << "они будут записаны";
    QTest::newRow("12") << qint64(12) << "12 результатов" << "они будут записаны";
    QTest::newRow("14") << qint64(14) << "14 результатов" << "они будут записаны";
    QTest::newRow("21") << qint64(21) << "21 результат" << "он будет записан";
    QTest::newRow("22") << qint64(22) << "22 результата" << "они будут записаны";
    QTest::newRow("25") << qint64(25) << "25 результатов" << "они будут записаны";
    QTest::newRow("101") << qint64(101) << "101 результат" << "он будет записан";
    // The last two digits decide first: 111 ends in 11, so it goes with 11 and not with 101.
    QTest::newRow("111") << qint64(111) << "111 результатов" << "они будут записаны";
}

void PluralTest::wordAndVerbAgreeWithTheNumber()
{
    QFETCH(qint64, count);
    QFETCH(QString, counted);
    QFETCH(QString, verb);
    // The forms stand in the order used for 1, 2 and 5.
    const Plural::Forms result{QStringLiteral("результат"), QStringLiteral("результата"), QStringLiteral("результатов")};
    QCOMPARE(Plural::counted(count, result), counted);
    // The verb has just two forms, so 2 and 5 share the plural, while 21 and 101 take the singular
    // as 1 does.
    QCOMPARE(Plural::agreeing(count, QStringLiteral("он будет записан"), QStringLiteral("они будут записаны")), verb);
}

QTEST_GUILESS_MAIN(PluralTest)
#include "tst_plural.moc"
