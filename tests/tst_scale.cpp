// A result table of a million records: it opens without reading its rows, shows the right rows
// at both ends and in the middle, and keeps only a bounded number of rows in memory. How fast
// this is, is measured by the benchmark (bench/run.sh), not here.
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "TestSupport.h"

#include <QtTest>

class ScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void millionRecordsOpenWithoutReadingThem();
    void pagingKeepsABoundedCache();

private:
    static constexpr int Records = 1'000'000;
    TempDataFolder m_folder{TempDataFolder::DatabaseOnly};
};

void ScaleTest::initTestCase()
{
    SqlHelpers::fillResults(m_folder.databaseFile(), Records);
}

void ScaleTest::millionRecordsOpenWithoutReadingThem()
{
    TableCursor results("Result");
    results.setLocation(m_folder.path());
    results.open();
    const int surname = results.fieldIndex("F");
    for (int row = 0; row < 40; ++row) // a first screen
        QCOMPARE(results.valueAt(row, surname).toString(), QStringLiteral("Фамилия%1").arg(row + 1));
    QCOMPARE(results.recordCount(), Records);

    // Another writer changes the last record after the opening and the first screen: the cursor
    // shows the change, so it had not read that far.
    SqlHelpers::exec(m_folder.databaseFile(), "UPDATE Result SET F = 'Изменено' WHERE NN = 1000000");
    results.moveTo(Records - 1);
    QCOMPARE(results.fieldText("F"), QStringLiteral("Изменено"));
    for (int row = Records - 40; row < Records - 1; ++row) // the last screen
        QCOMPARE(results.valueAt(row, surname).toString(), QStringLiteral("Фамилия%1").arg(row + 1));

    // The report's restriction to one record finds the right one.
    results.setFilterText("NN='777777'");
    results.setFiltered(true);
    QCOMPARE(results.recordCount(), 1);
    QCOMPARE(results.fieldText("F"), QStringLiteral("Фамилия777777"));
    results.setFiltered(false);
    QCOMPARE(results.recordCount(), Records);
}

void ScaleTest::pagingKeepsABoundedCache()
{
    TableCursor results("Result");
    results.setLocation(m_folder.path());
    results.open();
    const int note = results.fieldIndex("PRIM");
    constexpr int First = 500'000;
    constexpr int Paged = 100'000;
    // Paging down from the middle shows every row in turn.
    for (int row = First; row < First + Paged; ++row)
        QCOMPARE(results.valueAt(row, note).toString(), QStringLiteral("Примечание %1").arg(row + 1));

    // Another writer changes the first row paged; reading it again shows the change, so the
    // hundred thousand rows paged since were not all kept.
    SqlHelpers::exec(m_folder.databaseFile(), "UPDATE Result SET PRIM = 'Изменено' WHERE NN = 500001");
    QCOMPARE(results.valueAt(First, note).toString(), QStringLiteral("Изменено"));
}

QTEST_GUILESS_MAIN(ScaleTest)
#include "tst_scale.moc"
