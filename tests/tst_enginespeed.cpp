// Opening the results over many records, moving to the last one and posting one, on both
// engines. Prints the times (for the notes); checks only that the right records are reached.
// USTOYAN_SPEED_ROWS sets the number of records (1,000,000 for the figures; 20,000 by default).
#include "EngineFolder.h"
#include "PostgresCluster.h"
#include "store/cursor/TableCursor.h"

#include <QElapsedTimer>
#include <QtTest>

class EngineSpeedTest : public QObject
{
    Q_OBJECT

private slots:
    void openMoveToLastAndPost_data()
    {
        EngineRows::addEngineColumn();
        EngineRows::addRows();
    }

    void openMoveToLastAndPost()
    {
        const int rows = qEnvironmentVariableIntValue("USTOYAN_SPEED_ROWS") > 0 ? qEnvironmentVariableIntValue("USTOYAN_SPEED_ROWS")
                                                                                : 20000;
        ENGINE_FOLDER(folder);
        fill(folder, rows);

        QElapsedTimer timer;
        timer.start();
        TableCursor results("Result");
        results.setLocation(folder.path());
        results.open();
        const int firstScreen = results.valueAt(0, results.fieldIndex("F")).isValid() ? 1 : 0;
        const qint64 opened = timer.nsecsElapsed();
        timer.restart();
        results.moveTo(results.recordCount() - 1);
        for (int row = results.recordCount() - 40; row < results.recordCount(); ++row)
            results.valueAt(row, results.fieldIndex("F"));
        const qint64 atLast = timer.nsecsElapsed();
        QCOMPARE(firstScreen, 1);
        QCOMPARE(results.fieldText("F"), QStringLiteral("Фамилия%1").arg(rows));
        timer.restart();
        results.append();
        results.setFieldText("F", "Новый");
        results.post();
        const qint64 posted = timer.nsecsElapsed();
        QCOMPARE(results.fieldText("F"), QStringLiteral("Новый"));
        QCOMPARE(results.recordCount(), rows + 1);
        // The results window opens its table while the program's other tables hold the connection.
        timer.restart();
        TableCursor again("Result");
        again.setLocation(folder.path());
        again.open();
        again.moveTo(again.recordCount() - 1);
        const qint64 reopened = timer.nsecsElapsed();
        QCOMPARE(again.fieldText("F"), QStringLiteral("Новый"));
        qInfo("%s, %d results: open + first screen %.1f ms, last row + last screen %.1f ms, one post %.1f ms, "
              "second cursor open + last row %.1f ms",
              QTest::currentDataTag(), rows, opened / 1e6, atLast / 1e6, posted / 1e6, reopened / 1e6);
    }

    void cleanupTestCase() { EngineRows::stopServer(); }

private:
    // Written as another writer in one statement; the server's per-row count is set at once.
    static void fill(const EngineFolder &folder, int rows)
    {
        const bool server = folder.engine() == EngineFolder::Postgres;
        if (server)
            QCOMPARE(folder.exec(R"(ALTER TABLE "Result" DISABLE TRIGGER "Result_count")"), QString());
        const QString source = server ? QStringLiteral("generate_series(1, %1) AS g(n)").arg(rows)
                                      : QStringLiteral("(WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                                                       "SELECT n FROM g)").arg(rows);
        QCOMPARE(folder.exec(QStringLiteral("INSERT INTO \"Result\" (\"F\", \"I\", \"DAT\", \"LOG\", \"Uuid\") "
                                            "SELECT 'Фамилия' || n, 'Имя', '2026-12-15', 3, 'u' || n FROM %1").arg(source)),
                 QString());
        if (server) {
            QCOMPARE(folder.exec(QStringLiteral(R"(UPDATE "UstoyanRowCount" SET "Rows" = %1 WHERE "TableName" = 'Result')").arg(rows)),
                     QString());
            QCOMPARE(folder.exec(R"(ALTER TABLE "Result" ENABLE TRIGGER "Result_count")"), QString());
            QCOMPARE(folder.exec(R"(ANALYZE "Result")"), QString());
        }
    }
};

QTEST_GUILESS_MAIN(EngineSpeedTest)
#include "tst_enginespeed.moc"
