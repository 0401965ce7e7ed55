// The results window over a result table of a million records: start-up keeps nothing per record
// (the grid is offered its rows when first shown); the window opens on the first records and
// moves to the last one, showing the right rows. How fast, is measured by the benchmark
// (bench/run.sh), not here.
#include "app/Windows.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataEdit.h"
#include "ui/controls/DataGrid.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit5.h"

#include <QHeaderView>
#include <QtTest>

class ResultsScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void millionRecordsInTheResultsWindow();
};

void ResultsScaleTest::millionRecordsInTheResultsWindow()
{
    constexpr int Records = 1'000'000;
    ProgramFixture program(TempDataFolder::Full,
                           [](const QString &databaseFile) { SqlHelpers::fillResults(databaseFile, Records); });

    Form1 *start = windows().form1;
    Form5 *results = windows().form5;
    start->show();
    QVERIFY(QTest::qWaitForWindowExposed(start));
    // Created at start-up but not yet shown, the grid holds no row: no header section per record.
    QCOMPARE(results->DBGrid1->verticalHeader()->count(), 0);

    QTest::mouseClick(start->SpeedButton3, Qt::LeftButton); // "Обработка"
    QVERIFY(results->isVisible());
    results->DBGrid1->viewport()->grab(); // paints the first screen
    QCOMPARE(results->DBGrid1->model()->rowCount(), Records);
    QCOMPARE(results->DBGrid1->verticalHeader()->count(), Records);
    QCOMPARE(results->DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("Фамилия1"));

    results->DBGrid1->setFocus();
    QTest::keyClick(results->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    results->DBGrid1->viewport()->grab();
    TableCursor *cursor = windows().form2->Table2;
    QCOMPARE(cursor->currentRow(), Records - 1);
    QCOMPARE(results->DBEdit1->text(), QStringLiteral("Примечание %1").arg(Records));
    QCOMPARE(results->DBGrid1->model()->index(Records - 1, 0).data().toString(),
             QStringLiteral("Фамилия%1").arg(Records));
}

QTEST_MAIN(ResultsScaleTest)
#include "tst_resultsscale.moc"
