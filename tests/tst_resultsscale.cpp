// The results window over a result table of a million records: it opens at once, and moving to
// the last row reads only what is shown.
#include "DataEdit.h"
#include "DataGrid.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "TableCursor.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Windows.h"

#include <QElapsedTimer>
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
    QElapsedTimer timer;
    timer.start();
    ProgramFixture program(TempDataFolder::Full,
                           [](const QString &databaseFile) { SqlHelpers::fillResults(databaseFile, Records); });
    qInfo("data generated and windows created in %lld ms", timer.elapsed());

    Form1 *start = windows().form1;
    Form5 *results = windows().form5;
    start->show();

    timer.restart();
    QTest::mouseClick(start->SpeedButton3, Qt::LeftButton); // "Обработка"
    QVERIFY(results->isVisible());
    results->DBGrid1->viewport()->grab(); // paints the first screen
    const qint64 openMs = timer.elapsed();
    QCOMPARE(results->DBGrid1->model()->rowCount(), Records);
    QCOMPARE(results->DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("Фамилия1"));

    timer.restart();
    results->DBGrid1->setFocus();
    QTest::keyClick(results->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    results->DBGrid1->viewport()->grab();
    const qint64 lastMs = timer.elapsed();
    TableCursor *cursor = windows().form2->Table2;
    QCOMPARE(cursor->currentRow(), Records - 1);
    QCOMPARE(results->DBEdit1->text(), QStringLiteral("Примечание %1").arg(Records));

    qInfo("results window with its first screen: %lld ms; to the last row: %lld ms", openMs, lastMs);
    QVERIFY2(openMs < 500, qPrintable(QString::number(openMs)));
    QVERIFY2(lastMs < 500, qPrintable(QString::number(lastMs)));
}

QTEST_MAIN(ResultsScaleTest)
#include "tst_resultsscale.moc"
