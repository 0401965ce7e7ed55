// At start-up, results kept because they could not be stored reach the result table, once.
#include "ProgramFixture.h"
#include "ResultOutbox.h"
#include "ResultRecorder.h"
#include "SqlHelpers.h"
#include "TableCursor.h"
#include "Unit2.h"
#include "Windows.h"

#include <QtTest>

class OutboxDeliveryTest : public QObject
{
    Q_OBJECT

private slots:
    void startUpDeliversKeptResults();
};

void OutboxDeliveryTest::startUpDeliversKeptResults()
{
    PendingResult kept;
    ProgramFixture program(TempDataFolder::Full, [&](const QString &databaseFile) {
        SqlHelpers::fillResults(databaseFile, 2);
        kept = ResultRecorder::compose({"Отложенный", "Пётр", "Петрович", "777", ""}, ScoreState{}, "1Д", QDate(2026, 1, 2));
        ResultOutbox::standard().keep(kept);
    });
    QVERIFY(program.messages.texts().isEmpty());
    QCOMPARE(SqlHelpers::rows(program.folder.databaseFile(), "SELECT NN, F, DAT, Uuid FROM Result WHERE NN > 2"),
             (QVector<QVariantList>{{3, "Отложенный", "2026-01-02", kept.uuid}}));
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
    TableCursor *results = windows().form2->Table2;
    QCOMPARE(results->recordCount(), 3);
    QCOMPARE(results->currentRow(), 0); // the first record stays current, as at every start
}

QTEST_MAIN(OutboxDeliveryTest)
#include "tst_outboxdelivery.moc"
