// A result table of a million records: opening, the first screen and the last row stay fast,
// and rows are read in bounded blocks.
#include "SqlHelpers.h"
#include "TableCursor.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QtTest>

class ScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void millionRecordsOpenAtOnce();
    void scrollingThroughBlocks();

private:
    TempDataFolder m_folder{TempDataFolder::DatabaseOnly};
};

void ScaleTest::initTestCase()
{
    QElapsedTimer timer;
    timer.start();
    SqlHelpers::fillResults(m_folder.databaseFile(), 1'000'000);
    qInfo("generated 1,000,000 result records in %lld ms", timer.elapsed());
}

void ScaleTest::millionRecordsOpenAtOnce()
{
    QElapsedTimer timer;
    timer.start();
    TableCursor results("Result");
    results.setLocation(m_folder.path());
    results.open();
    for (int row = 0; row < 40; ++row) // a first screen
        QVERIFY(!results.valueAt(row, results.fieldIndex("F")).isNull());
    const qint64 openMs = timer.elapsed();
    QCOMPARE(results.recordCount(), 1'000'000);

    timer.restart();
    results.moveTo(999'999);
    for (int row = 999'960; row < 1'000'000; ++row)
        QVERIFY(!results.valueAt(row, results.fieldIndex("F")).isNull());
    const qint64 lastMs = timer.elapsed();
    QCOMPARE(results.fieldText("F"), QStringLiteral("Фамилия1000000"));
    qInfo("open and first screen: %lld ms; last row and last screen: %lld ms", openMs, lastMs);
    QVERIFY2(openMs < 500, qPrintable(QString::number(openMs)));
    QVERIFY2(lastMs < 500, qPrintable(QString::number(lastMs)));

    // The report's restriction to one record is found by its number, not by reading the table.
    timer.restart();
    results.setFilterText("NN='777777'");
    results.setFiltered(true);
    QCOMPARE(results.recordCount(), 1);
    QCOMPARE(results.fieldText("F"), QStringLiteral("Фамилия777777"));
    results.setFiltered(false);
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
}

void ScaleTest::scrollingThroughBlocks()
{
    TableCursor results("Result");
    results.setLocation(m_folder.path());
    results.open();
    const int column = results.fieldIndex("PRIM");
    QElapsedTimer timer;
    timer.start();
    // Paging down from the middle reads each block once, continuing from the previous one.
    for (int row = 500'000; row < 520'000; ++row)
        QCOMPARE(results.valueAt(row, column).toString(), QStringLiteral("Примечание %1").arg(row + 1));
    qInfo("20,000 rows paged from the middle in %lld ms", timer.elapsed());
    QVERIFY(timer.elapsed() < 2000);
}

QTEST_GUILESS_MAIN(ScaleTest)
#include "tst_scale.moc"
