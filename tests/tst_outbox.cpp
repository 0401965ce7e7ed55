// Results that cannot be stored are kept in the outbox and delivered exactly once later.
#include "engine/ResultRecorder.h"
#include "EngineFolder.h"
#include "SqlHelpers.h"
#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/database/DatabaseIdentity.h"
#include "store/keeping/ResultOutbox.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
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
    void keptResultReachesOnlyItsOwnDatabase();
    void keptResultReachesOnlyItsOwnServerDatabase();
    void cleanupTestCase() { EngineRows::stopServer(); }
    void deliveriesFromOneOutboxEachGoToTheirOwnDatabase();
    void entryThatCanNeverBeStoredIsSetAsideOnce_data();
    void entryThatCanNeverBeStoredIsSetAsideOnce();
    void damagedOutboxIsSetAsideAndANewOneKeeps();
    void resultNeitherStoredNorKeptGoesToATextFile();
    void outboxIsPrivate();
    void earlierOutboxIsAdoptedWithNothingLost_data();
    void earlierOutboxIsAdoptedWithNothingLost();
    void toolListsAndDeliversOnlyOnTheOperatorsWord();
    void resultsWaitingElsewhereAreCountedInWords_data();
    void resultsWaitingElsewhereAreCountedInWords();
    void resultKeptByAnEarlierVersionGoesOnlyWhereItsNameLeads_data();
    void resultKeptByAnEarlierVersionGoesOnlyWhereItsNameLeads();
    void toolDeliversToACopyOnTheOperatorsWord();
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
    outbox.keep(result, CursorIdentity::of(*results));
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

// A result kept while folder A was locked waits for A: folder B, opened meanwhile, gets
// nothing, and is told where it waits; A, opened again, gets it once.
void OutboxTest::keptResultReachesOnlyItsOwnDatabase()
{
    TempDataFolder a(TempDataFolder::DatabaseOnly);
    TempDataFolder b(TempDataFolder::DatabaseOnly);
    const ResultOutbox outbox(a.outboxFile());
    auto resultsA = openCursor(a, "Result");
    {
        SqlHelpers::LockHolder lock(a.databaseFile());
        QVERIFY(recordOne(*resultsA, a).kept);
    }
    resultsA->close();

    auto resultsB = openCursor(b, "Result");
    QCOMPARE(outbox.deliverTo(*resultsB), 0);
    QCOMPARE(outbox.tryDeliverTo(*resultsB), 0);
    QCOMPARE(resultCount(b), 0);
    QCOMPARE(outbox.pending().size(), 1);
    const QString nameA = QDir::toNativeSeparators(QDir::cleanPath(a.path()));
    QCOMPARE(outbox.waitingElsewhere(CursorIdentity::of(*resultsB)),
             QStringList{QStringLiteral("1 результат обследования ожидает записи в базу данных «%1»; "
                                        "он будет записан, когда программа откроет эту базу данных.").arg(nameA)});
    // A recording in B delivers nothing of A's either.
    QVERIFY(recordOne(*resultsB, b, {"Второй", "", "", "", ""}).stored);
    QCOMPARE(SqlHelpers::rows(b.databaseFile(), "SELECT F FROM Result"), (QVector<QVariantList>{{"Второй"}}));

    resultsA = openCursor(a, "Result");
    QVERIFY(outbox.waitingElsewhere(CursorIdentity::of(*resultsA)).isEmpty());
    QCOMPARE(outbox.deliverTo(*resultsA), 1);
    QCOMPARE(outbox.deliverTo(*resultsA), 0);
    QCOMPARE(SqlHelpers::rows(a.databaseFile(), "SELECT F FROM Result"), (QVector<QVariantList>{{"Иванов"}}));
    QVERIFY(outbox.pending().isEmpty());
    QCOMPARE(resultCount(b), 1);
}

// Two databases on one server (another unit's, "ustoyan2" beside "ustoyan"): a result kept for
// the first is never stored in the second, and reaches the first once.
void OutboxTest::keptResultReachesOnlyItsOwnServerDatabase()
{
    REQUIRE_TEST_SERVER();
    EngineFolder x(EngineFolder::Postgres, EngineRows::server());
    EngineFolder y(EngineFolder::Postgres, EngineRows::server());
    const ResultOutbox outbox(x.outboxFile());
    auto resultsX = openCursor(x, "Result");
    auto resultsY = openCursor(y, "Result");
    const DatabaseIdentity identityX = CursorIdentity::of(*resultsX);
    QVERIFY(identityX.isKnown());
    QVERIFY(!identityX.sameAs(CursorIdentity::of(*resultsY)));
    // Kept as when server X could not be reached at the end of the examination.
    outbox.keep(ResultRecorder::compose(Card, finishedScores(), "1Н", Day), identityX);

    QCOMPARE(outbox.deliverTo(*resultsY), 0);
    QCOMPARE(outbox.tryDeliverTo(*resultsY), 0);
    QCOMPARE(y.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 0);
    QCOMPARE(outbox.waitingElsewhere(CursorIdentity::of(*resultsY)).size(), 1);
    QCOMPARE(outbox.deliverTo(*resultsX), 1);
    QCOMPARE(outbox.deliverTo(*resultsX), 0);
    QCOMPARE(x.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 1);
    QCOMPARE(x.scalar(R"(SELECT "F" FROM "Result")").toString(), QStringLiteral("Иванов"));
    QCOMPARE(y.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 0);
    QVERIFY(outbox.pending().isEmpty());
}

// Two data folders sharing one user's outbox: each result ends in its own database only.
void OutboxTest::deliveriesFromOneOutboxEachGoToTheirOwnDatabase()
{
    TempDataFolder a(TempDataFolder::DatabaseOnly);
    TempDataFolder b(TempDataFolder::DatabaseOnly);
    const ResultOutbox outbox(a.outboxFile());
    auto resultsA = openCursor(a, "Result");
    auto resultsB = openCursor(b, "Result");
    {
        SqlHelpers::LockHolder lockA(a.databaseFile());
        SqlHelpers::LockHolder lockB(b.databaseFile());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ResultRecorder::record(*resultsA, outbox, {"А" + QString::number(i), "", "", "", ""}, finishedScores(), "1Н", Day).kept);
            QVERIFY(ResultRecorder::record(*resultsB, outbox, {"Б" + QString::number(i), "", "", "", ""}, finishedScores(), "1Н", Day).kept);
        }
    }
    QCOMPARE(outbox.pending().size(), 6);
    QCOMPARE(outbox.deliverTo(*resultsB), 3);
    QCOMPARE(outbox.deliverTo(*resultsA), 3);
    QCOMPARE(SqlHelpers::rows(a.databaseFile(), "SELECT F FROM Result ORDER BY NN"),
             (QVector<QVariantList>{{"А0"}, {"А1"}, {"А2"}}));
    QCOMPARE(SqlHelpers::rows(b.databaseFile(), "SELECT F FROM Result ORDER BY NN"),
             (QVector<QVariantList>{{"Б0"}, {"Б1"}, {"Б2"}}));
    QVERIFY(outbox.pending().isEmpty());
}

using Poison = std::function<PendingResult(const PendingResult &good)>;
Q_DECLARE_METATYPE(Poison)

void OutboxTest::entryThatCanNeverBeStoredIsSetAsideOnce_data()
{
    QTest::addColumn<Poison>("poison");
    QTest::newRow("empty record") << Poison([](const PendingResult &good) { return PendingResult{good.uuid, {}}; });
    QTest::newRow("a field the result table lacks") << Poison([](const PendingResult &good) {
        PendingResult bad = good;
        bad.fields.append({QStringLiteral("Rost"), QVariant(qint64(180))});
        return bad;
    });
}

// A poisoned entry ahead of good ones: the good ones are delivered, the poisoned one stays kept,
// marked, and is reported once.
void OutboxTest::entryThatCanNeverBeStoredIsSetAsideOnce()
{
    QFETCH(Poison, poison);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto results = openCursor(folder, "Result");
    const DatabaseIdentity here = CursorIdentity::of(*results);
    const ResultOutbox outbox(folder.outboxFile());
    const PendingResult bad = poison(ResultRecorder::compose({"Плохой", "", "", "", ""}, finishedScores(), "1Н", Day));
    outbox.keep(bad, here);
    outbox.keep(ResultRecorder::compose({"Первый", "", "", "", ""}, finishedScores(), "1Н", Day), here);
    outbox.keep(ResultRecorder::compose({"Второй", "", "", "", ""}, finishedScores(), "1Н", Day), here);

    QStringList notices;
    QCOMPARE(outbox.deliverTo(*results, &notices), 2);
    QCOMPARE(SqlHelpers::rows(folder.databaseFile(), "SELECT F FROM Result ORDER BY NN"),
             (QVector<QVariantList>{{"Первый"}, {"Второй"}}));
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].contains(folder.outboxFile()), qPrintable(notices[0]));
    const QList<KeptResult> kept = outbox.entries();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].result.uuid, bad.uuid);
    QVERIFY(!kept[0].setAside.isEmpty());
    QVERIFY(outbox.pending().isEmpty());

    notices.clear();
    QCOMPARE(outbox.deliverTo(*results, &notices), 0);
    QVERIFY(notices.isEmpty());
    QVERIFY(recordOne(*results, folder).stored); // nothing holds up a new result either
    QCOMPARE(resultCount(folder), 3);
}

// Garbage bytes where the outbox should be: the file is renamed aside untouched, a new one made,
// the user told, and the result kept in the new one.
void OutboxTest::damagedOutboxIsSetAsideAndANewOneKeeps()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    QVERIFY(QDir().mkpath(QFileInfo(folder.outboxFile()).absolutePath()));
    const QByteArray garbage(4096, 'x');
    {
        QFile file(folder.outboxFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    auto results = openCursor(folder, "Result");
    RecordingOutcome outcome;
    {
        SqlHelpers::LockHolder lock(folder.databaseFile());
        outcome = recordOne(*results, folder);
    }
    QVERIFY(!outcome.stored);
    QVERIFY2(outcome.kept, qPrintable(outcome.error));
    QCOMPARE(outcome.notices.size(), 1);
    QVERIFY2(outcome.notices[0].contains("переименован"), qPrintable(outcome.notices[0]));
    const QStringList aside = QFileInfo(folder.outboxFile()).dir().entryList({"outbox.sqlite.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QVERIFY(outcome.notices[0].contains(aside[0]));
    QFile setAside(QFileInfo(folder.outboxFile()).dir().filePath(aside[0]));
    QVERIFY(setAside.open(QIODevice::ReadOnly));
    QCOMPARE(setAside.readAll(), garbage);
    QCOMPARE(ResultOutbox(folder.outboxFile()).pending().size(), 1);
    QCOMPARE(ResultOutbox(folder.outboxFile()).deliverTo(*results), 1);
    QCOMPARE(resultCount(folder), 1);
}

// The outbox cannot be made at all (a file stands where its folder should be): the result is
// not saved, the outcome says why, and the answers are in a text file.
void OutboxTest::resultNeitherStoredNorKeptGoesToATextFile()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    QTemporaryDir home;
    const QString blocker = home.filePath("ustoyan");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const ResultOutbox outbox(blocker + "/outbox.sqlite");
    auto results = openCursor(folder, "Result");
    RecordingOutcome outcome;
    {
        SqlHelpers::LockHolder lock(folder.databaseFile());
        outcome = ResultRecorder::record(*results, outbox, Card, finishedScores(), "1Н 2Д 3Н", Day);
    }
    QVERIFY(!outcome.stored);
    QVERIFY(!outcome.kept);
    QVERIFY2(outcome.error.contains("заблокирована") && outcome.error.contains("не удалось создать папку"),
             qPrintable(outcome.error));
    QVERIFY(!outcome.lastResortFile.isEmpty());
    QVERIFY(outcome.lastResortFile.startsWith(QDir::tempPath()));
    QFile text(outcome.lastResortFile);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(text.readAll());
    QVERIFY2(content.contains("Answers: 1Н 2Д 3Н") && content.contains("F: Иванов") && content.contains("LOG: 13"),
             qPrintable(content));
    QCOMPARE(text.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    text.remove();
    QCOMPARE(resultCount(folder), 0);
}

void OutboxTest::outboxIsPrivate()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    QTemporaryDir home;
    const QString outboxFolder = home.filePath("share/ustoyan");
    const ResultOutbox outbox(outboxFolder + "/outbox.sqlite");
    outbox.keep(ResultRecorder::compose(Card, finishedScores(), "1Н", Day), {"id", "name"});
    const auto modes = [](const QString &path) { // the owner's, the group's and the others'
        return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    QCOMPARE(modes(outboxFolder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The missing parent the program made on the way is private too.
    QCOMPARE(modes(home.filePath("share")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(modes(outbox.filePath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

using OutboxSetup = std::function<void(const ResultOutbox &earlier, const ResultOutbox &present)>;
Q_DECLARE_METATYPE(OutboxSetup)

void OutboxTest::earlierOutboxIsAdoptedWithNothingLost_data()
{
    QTest::addColumn<OutboxSetup>("setup");
    QTest::addColumn<QStringList>("expected");
    const auto keepNamed = [](const ResultOutbox &outbox, const QString &surname) {
        outbox.keep(ResultRecorder::compose({surname, "", "", "", ""}, finishedScores(), "1Н", Day), {"id", "name"});
    };
    QTest::newRow("only the earlier one") << OutboxSetup([=](const ResultOutbox &earlier, const ResultOutbox &) {
        keepNamed(earlier, "Старый1");
        keepNamed(earlier, "Старый2");
    }) << QStringList{"Старый1", "Старый2"};
    QTest::newRow("both") << OutboxSetup([=](const ResultOutbox &earlier, const ResultOutbox &present) {
        keepNamed(present, "Новый");
        keepNamed(earlier, "Старый1");
        keepNamed(earlier, "Старый2");
    }) << QStringList{"Новый", "Старый1", "Старый2"};
    QTest::newRow("neither") << OutboxSetup([](const ResultOutbox &, const ResultOutbox &) {}) << QStringList{};
}

void OutboxTest::earlierOutboxIsAdoptedWithNothingLost()
{
    QFETCH(OutboxSetup, setup);
    QFETCH(QStringList, expected);
    QTemporaryDir home;
    const ResultOutbox earlier(home.filePath("Устоянь/outbox.sqlite"));
    const ResultOutbox present(home.filePath("ustoyan/outbox.sqlite"));
    setup(earlier, present);

    ResultOutbox::adopt(earlier.filePath(), present.filePath());
    ResultOutbox::adopt(earlier.filePath(), present.filePath()); // once only: nothing more happens
    QStringList surnames;
    for (const KeptResult &entry : present.entries())
        surnames << entry.result.value("F").toString();
    QCOMPARE(surnames, expected);
    QVERIFY(!QFile::exists(earlier.filePath()));
}

// ustoyan-bd outbox names where each kept result belongs; --deliver-to puts one database's
// results into another folder only when asked, and writes the decision down.
void OutboxTest::toolListsAndDeliversOnlyOnTheOperatorsWord()
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previousHome); });
    TempDataFolder gone(TempDataFolder::DatabaseOnly);
    TempDataFolder other(TempDataFolder::DatabaseOnly);
    const ResultOutbox outbox(home.filePath("ustoyan/outbox.sqlite"));
    auto results = openCursor(gone, "Result");
    const DatabaseIdentity goneIdentity = CursorIdentity::of(*results);
    results->close();
    outbox.keep(ResultRecorder::compose({"Потерянный", "", "", "", ""}, finishedScores(), "1Н", Day), goneIdentity);

    const TestData::ToolRun listed = TestData::runTool({"outbox"});
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.out.contains("Потерянный") && listed.out.contains(goneIdentity.id)
                 && listed.out.contains(goneIdentity.name),
             qPrintable(listed.out));
    QCOMPARE(resultCount(other), 0); // listing delivers nothing

    const TestData::ToolRun delivered = TestData::runTool({"outbox", "--deliver-to", other.path()});
    QCOMPARE(delivered.exitCode, 0);
    QVERIFY2(delivered.out.contains(": 1."), qPrintable(delivered.out));
    QCOMPARE(SqlHelpers::rows(other.databaseFile(), "SELECT F FROM Result"), (QVector<QVariantList>{{"Потерянный"}}));
    QVERIFY(outbox.entries().isEmpty());
    QFile log(home.filePath("ustoyan/outbox-deliveries.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    QVERIFY2(logged.contains(goneIdentity.id) && logged.contains(QDir::toNativeSeparators(QDir::cleanPath(other.path()))),
             qPrintable(logged));
    QCOMPARE(resultCount(gone), 0);
}

void OutboxTest::resultsWaitingElsewhereAreCountedInWords_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("known"); // whether the kept results name their database
    QTest::addColumn<QString>("expected");
    const QString named = QStringLiteral("записи в базу данных «/media/Bd»; %1, когда программа откроет эту базу данных.");
    const QString unnamed = QStringLiteral("записи в базу данных, которую прежняя версия программы не запомнила; "
                                           "%1 можно записать командой «ustoyan-bd outbox --deliver-to ПАПКА».");
    QTest::newRow("1") << 1 << true << "1 результат обследования ожидает " + named.arg("он будет записан");
    QTest::newRow("2") << 2 << true << "2 результата обследования ожидают " + named.arg("они будут записаны");
    QTest::newRow("5") << 5 << true << "5 результатов обследования ожидают " + named.arg("они будут записаны");
    QTest::newRow("11") << 11 << true << "11 результатов обследования ожидают " + named.arg("они будут записаны");
    QTest::newRow("21") << 21 << true << "21 результат обследования ожидает " + named.arg("он будет записан");
    QTest::newRow("1, database unknown") << 1 << false << "1 результат обследования ожидает " + unnamed.arg("его");
    QTest::newRow("3, database unknown") << 3 << false << "3 результата обследования ожидают " + unnamed.arg("их");
}

// The message at start-up about results kept for another database agrees with their number.
void OutboxTest::resultsWaitingElsewhereAreCountedInWords()
{
    QFETCH(int, count);
    QFETCH(bool, known);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const ResultOutbox outbox(dir.filePath("outbox.sqlite"));
    const DatabaseIdentity elsewhere = known ? DatabaseIdentity{"другая", "/media/Bd"} : DatabaseIdentity{};
    for (int i = 0; i < count; ++i)
        outbox.keep(ResultRecorder::compose(Card, finishedScores(), "1Н", Day), elsewhere);
    QCOMPARE(outbox.waitingElsewhere({"эта", "/home/Bd"}), QStringList{expected});
}

void OutboxTest::resultKeptByAnEarlierVersionGoesOnlyWhereItsNameLeads_data()
{
    QTest::addColumn<QString>("recordedName"); // how the earlier version named the folder: "A", or "link" to A
    QTest::addColumn<QString>("opened");       // the folder the program opens now: "A", or "copy" of A
    QTest::addColumn<bool>("delivered");
    QTest::newRow("its own folder") << "A" << "A" << true;
    QTest::newRow("a copy of its folder") << "A" << "copy" << false;
    QTest::newRow("its folder, named through a link") << "link" << "A" << false;
}

// An outbox of an earlier version recorded each result's database by its identifier and name
// only. Such a result is delivered to the database with its identifier only in the folder its
// name leads to without passing a link (what is there now may be another folder); anywhere else
// it waits, and is named.
void OutboxTest::resultKeptByAnEarlierVersionGoesOnlyWhereItsNameLeads()
{
    QFETCH(QString, recordedName);
    QFETCH(QString, opened);
    QFETCH(bool, delivered);
    TempDataFolder a(TempDataFolder::DatabaseOnly);
    QTemporaryDir elsewhere;
    const QString folderA = QDir::cleanPath(a.path());
    const QString copy = elsewhere.filePath("Bd");
    const QString link = elsewhere.filePath("link");
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(QFile::copy(a.databaseFile(), copy + "/ustoyan.sqlite"));
    QVERIFY(QFile::link(folderA, link));
    const ResultOutbox outbox(a.outboxFile());
    {
        auto results = openCursor(a, "Result");
        const QString id = CursorIdentity::of(*results).id;
        outbox.keep(ResultRecorder::compose(Card, finishedScores(), "1Н", Day), {id, recordedName == "A" ? folderA : link});
    }
    SqlHelpers::tryExec(a.outboxFile(), "ALTER TABLE Kept DROP COLUMN DatabasePlace"); // as the earlier version left it

    auto results = openCursor(opened == "A" ? a.path() : copy + "/", "Result");
    QCOMPARE(outbox.deliverTo(*results), int(delivered));
    QCOMPARE(outbox.tryDeliverTo(*results), 0);
    QCOMPARE(results->recordCount(), int(delivered));
    QCOMPARE(outbox.pending().size(), int(!delivered));
    const QStringList waiting = outbox.waitingElsewhere(CursorIdentity::of(*results));
    QCOMPARE(waiting.size(), int(!delivered));
    if (!delivered)
        QVERIFY2(waiting[0].contains("похожа на её копию"), qPrintable(waiting[0]));
    results->close();
    QCOMPARE(SqlHelpers::scalar(copy + "/ustoyan.sqlite", "SELECT count(*) FROM Result").toInt(), 0);
}

// A result kept for A waits while the program works on a copy of A; the operator puts it into
// the copy with the tool, naming A's folder when A's identifier waits at more than one place.
void OutboxTest::toolDeliversToACopyOnTheOperatorsWord()
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previousHome); });
    TempDataFolder a(TempDataFolder::DatabaseOnly);
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath("Bd");
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(QFile::copy(a.databaseFile(), copy + "/ustoyan.sqlite"));
    const ResultOutbox outbox(home.filePath("ustoyan/outbox.sqlite"));
    auto resultsA = openCursor(a, "Result");
    auto resultsCopy = openCursor(copy + "/", "Result");
    const DatabaseIdentity identityA = CursorIdentity::of(*resultsA);
    const DatabaseIdentity identityCopy = CursorIdentity::of(*resultsCopy);
    QCOMPARE(identityCopy.id, identityA.id);
    QVERIFY(!identityCopy.sameAs(identityA));
    outbox.keep(ResultRecorder::compose({"ДляА", "", "", "", ""}, finishedScores(), "1Н", Day), identityA);
    outbox.keep(ResultRecorder::compose({"ДляКопии", "", "", "", ""}, finishedScores(), "1Н", Day), identityCopy);
    resultsA->close();
    resultsCopy->close();

    // One identifier at two places: naming it alone is not enough.
    const TestData::ToolRun ambiguous = TestData::runTool({"outbox", "--deliver-to", copy, "--database", identityA.id});
    QCOMPARE(ambiguous.exitCode, 1);
    QVERIFY2(ambiguous.err.contains("в нескольких местах"), qPrintable(ambiguous.err));
    QCOMPARE(SqlHelpers::scalar(copy + "/ustoyan.sqlite", "SELECT count(*) FROM Result").toInt(), 0);

    const TestData::ToolRun delivered = TestData::runTool({"outbox", "--deliver-to", copy, "--database", identityA.name});
    QCOMPARE(delivered.exitCode, 0);
    QVERIFY2(delivered.out.contains(": 1."), qPrintable(delivered.out));
    QCOMPARE(SqlHelpers::rows(copy + "/ustoyan.sqlite", "SELECT F FROM Result"), (QVector<QVariantList>{{"ДляА"}}));
    QCOMPARE(resultCount(a), 0);
    QCOMPARE(outbox.pending().size(), 1);
    QCOMPARE(outbox.pending().value(0).value(ResultField::F).toString(), QStringLiteral("ДляКопии"));
}

QTEST_GUILESS_MAIN(OutboxTest)
#include "tst_outbox.moc"
