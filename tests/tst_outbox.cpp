// Results that cannot be stored are kept in the outbox and delivered exactly once later.
#include "Fields.h"
#include "ResultOutbox.h"
#include "ResultRecorder.h"
#include "SqlHelpers.h"
#include "StoreError.h"
#include "TableCursor.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const ExamineeCard Card{"Иванов", "Иван", "Иванович", "12345", "  заметка  "};
const QDate Day(2026, 12, 15);


RecordingOutcome recordOne(TableCursor &results, const TempDataFolder &folder, const ExamineeCard &card = Card)
{
    return ResultRecorder::record(results, ResultOutbox(folder.outboxFile()), card, finishedScores(), "1Н 2Н", Day);
}

int resultCount(const TempDataFolder &folder)
{
    return SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM Result").toInt();
}

} // namespace

// Makes storing fail for real; what it returns keeps the fault until the recording is over.
using StoringFault = std::function<std::shared_ptr<void>(const TempDataFolder &, TableCursor &)>;
Q_DECLARE_METATYPE(StoringFault)

class OutboxTest : public QObject
{
    Q_OBJECT

private slots:
    void resultIsKeptWhenItCannotBeStored_data();
    void resultIsKeptWhenItCannotBeStored();
    void keptResultIsDeliveredOnce();
    void deliveryAfterACrashDoesNotDuplicate();
    void nextRecordingDeliversTheOutboxFirst();
    void nothingKeptNothingCreated();
};

void OutboxTest::resultIsKeptWhenItCannotBeStored_data()
{
    QTest::addColumn<StoringFault>("fault");
    QTest::newRow("database locked by another program") << StoringFault([](const TempDataFolder &folder, TableCursor &) {
        return std::make_shared<SqlHelpers::LockHolder>(folder.databaseFile());
    });
    QTest::newRow("result table closed") << StoringFault([](const TempDataFolder &, TableCursor &results) {
        results.close();
        return std::shared_ptr<void>();
    });
    QTest::newRow("record refused by the store") << StoringFault([](const TempDataFolder &folder, TableCursor &) {
        SqlHelpers::exec(folder.databaseFile(), "CREATE TRIGGER refuse BEFORE INSERT ON Result BEGIN SELECT RAISE(ABORT, 'нет'); END");
        return std::shared_ptr<void>();
    });
}

void OutboxTest::resultIsKeptWhenItCannotBeStored()
{
    QFETCH(StoringFault, fault);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 2);
    auto results = openCursor(folder, "Result");
    RecordingOutcome outcome;
    {
        const auto kept = fault(folder, *results);
        outcome = recordOne(*results, folder);
    }
    QVERIFY(!outcome.stored);
    QVERIFY(outcome.kept);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(resultCount(folder), 2);
    if (results->isOpen()) // the cursor stays usable for the results window
        QCOMPARE(results->state(), TableCursor::State::Browse);

    const QList<PendingResult> pending = ResultOutbox(folder.outboxFile()).pending();
    QCOMPARE(pending.size(), 1);
    const auto fields = pending[0].fields;
    const auto value = [&](const QString &name) {
        for (const auto &[field, v] : fields)
            if (field == name)
                return v;
        return QVariant();
    };
    QCOMPARE(value("F").toString(), QStringLiteral("Иванов"));
    QCOMPARE(value("PRIM").toString(), QStringLiteral("заметка"));
    QCOMPARE(value("DAT").toDate(), Day);
    QCOMPARE(value("LOG").toLongLong(), 13);
    QCOMPARE(value("PR").toLongLong(), 23);
    QCOMPARE(value("Answers").toString(), QStringLiteral("1Н 2Н"));
    QCOMPARE(value("Uuid").toString(), pending[0].uuid);
    QVERIFY(!pending[0].uuid.isEmpty());
}

void OutboxTest::keptResultIsDeliveredOnce()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto results = openCursor(folder, "Result");
    {
        SqlHelpers::LockHolder lock(folder.databaseFile());
        QVERIFY(recordOne(*results, folder).kept);
    }
    const ResultOutbox outbox(folder.outboxFile());
    const QString uuid = outbox.pending().value(0).uuid;
    QCOMPARE(outbox.deliverTo(*results), 1);
    QCOMPARE(outbox.deliverTo(*results), 0);
    QCOMPARE(resultCount(folder), 1);
    const auto stored = SqlHelpers::rows(folder.databaseFile(),
                                         "SELECT F, I, O, CH, PRIM, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, "
                                         "PRSten, KPSten, MNSten, Answers, Uuid FROM Result");
    const QVariantList expected{"Иванов", "Иван", "Иванович", "12345", "заметка", "2026-12-15",
                                13, 23, 11, 6, 40, 7, 1, 6, 7, 9, "1Н 2Н", uuid};
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(stored[0][c].toString(), expected[c].toString());
    QCOMPARE(results->recordCount(), 1);
}

// The program stopped after inserting a kept result and before removing it from the outbox: the
// next delivery finds it stored and only removes it.
void OutboxTest::deliveryAfterACrashDoesNotDuplicate()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto results = openCursor(folder, "Result");
    const ResultOutbox outbox(folder.outboxFile());
    const PendingResult result = ResultRecorder::compose(Card, finishedScores(), "1Н", Day);
    outbox.keep(result);
    QVERIFY(results->insertIfAbsent(ResultField::Uuid, result.fields));
    QVERIFY(!results->insertIfAbsent(ResultField::Uuid, result.fields));
    QCOMPARE(outbox.deliverTo(*results), 1);
    QCOMPARE(resultCount(folder), 1);
    QVERIFY(outbox.pending().isEmpty());
}

void OutboxTest::nextRecordingDeliversTheOutboxFirst()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto results = openCursor(folder, "Result");
    {
        SqlHelpers::LockHolder lock(folder.databaseFile());
        QVERIFY(recordOne(*results, folder, {"Первый", "", "", "", ""}).kept);
    }
    const RecordingOutcome next = recordOne(*results, folder, {"Второй", "", "", "", ""});
    QVERIFY(next.stored);
    QVERIFY(!next.kept);
    QCOMPARE(SqlHelpers::rows(folder.databaseFile(), "SELECT F FROM Result ORDER BY NN"),
             (QVector<QVariantList>{{"Первый"}, {"Второй"}}));
    QVERIFY(ResultOutbox(folder.outboxFile()).pending().isEmpty());
    QCOMPARE(results->fieldText("F"), QStringLiteral("Второй"));
}

void OutboxTest::nothingKeptNothingCreated()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto results = openCursor(folder, "Result");
    QCOMPARE(ResultOutbox(folder.outboxFile()).deliverTo(*results), 0);
    QVERIFY(recordOne(*results, folder).stored);
    QVERIFY(!QFile::exists(folder.outboxFile()));
}

QTEST_GUILESS_MAIN(OutboxTest)
#include "tst_outbox.moc"
