// The store on a real PostgreSQL server: what a seat sees, a server that goes away and comes
// back, results kept while it is away and delivered once, and the messages when it cannot be
// reached at all.
#include "engine/ResultRecorder.h"
#include "EngineFolder.h"
#include "PoolerFront.h"
#include "PostgresCluster.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ResultOutbox.h"
#include "store/keeping/ResultWriter.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

const ExamineeCard Card{"Иванов", "Иван", "Иванович", "12345", "заметка"};
const QDate Day(2026, 12, 15);


RecordingOutcome recordOne(TableCursor &results, const EngineFolder &folder, const ExamineeCard &card = Card)
{
    return ResultRecorder::record(results, ResultOutbox(folder.outboxFile()), card, finishedScores(), "1Н 2Н", Day);
}


} // namespace

// When the server goes away during a recording: before the insert, or after it was stored but
// before the cursor read it back (the program cannot know the result is there).
using Outage = std::function<void(PostgresCluster &, TableCursor &)>;
Q_DECLARE_METATYPE(Outage)

class ServerStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_TEST_SERVER();
        // The group roles are made by the first init-server on the server.
        EngineFolder first(EngineFolder::Postgres, EngineRows::server());
        for (const char *seat : {"seat01", "seat02"})
            QCOMPARE(EngineRows::server()->execute("postgres", QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE ustoyan_seat").arg(seat)),
                     QString());
    }
    void cleanupTestCase() { EngineRows::stopServer(); }

    void seatSeesOnlyWhatItStoredInThisRun();
    void seatMayNotDeleteAResult();
    void sameResultFromTwoSeatsAtOnceIsStoredOnce();
    void resultIsKeptWhileTheServerIsDownAndDeliveredOnce_data();
    void resultIsKeptWhileTheServerIsDownAndDeliveredOnce();
    void cursorComesBackAfterTheServerRestarts();
    void seatBehindAPoolerThatRefusesOptionsStillSeesItsOwnResults();
    void tablesOpenedTogetherStopAtTheOneThatCannotBeRead();
    void firstMessageAfterTheServerStopsNamesTheCause();
    void unreachableServerIsNamedAndTheProgramGoesOn_data();
    void unreachableServerIsNamedAndTheProgramGoesOn();
};

void ServerStoreTest::seatSeesOnlyWhatItStoredInThisRun()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server(), "seat01");
    // Stored elsewhere: by another seat, and by this seat in an earlier run.
    QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F", "StoredBy") VALUES ('Чужой', 'seat02'))"), QString());
    QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F", "StoredBy", "SeatRun") VALUES ('Прежний', 'seat01', 'earlier'))"), QString());

    auto results = openCursor(folder, "Result");
    QCOMPARE(results->recordCount(), 0);
    QVERIFY(recordOne(*results, folder).stored);
    QVERIFY(recordOne(*results, folder, {"Петров", "Пётр", "Петрович", "54321", ""}).stored);
    results->refresh();
    QCOMPARE(results->recordCount(), 2);
    QCOMPARE(results->valueAt(0, results->fieldIndex("F")).toString(), QStringLiteral("Иванов"));
    QCOMPARE(results->valueAt(1, results->fieldIndex("F")).toString(), QStringLiteral("Петров"));
    QCOMPARE(results->fieldIndex("StoredBy"), -1);
    QCOMPARE(results->fieldIndex("SeatRun"), -1);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result" WHERE "StoredBy" = 'seat01')").toInt(), 3);

    // The register and the questions work as for the operator.
    auto people = openCursor(folder, "FIO");
    people->append();
    people->setFieldText("F", "Сидоров");
    people->post();
    QCOMPARE(people->fieldText("F"), QStringLiteral("Сидоров"));
    QCOMPARE(openCursor(folder, "Vopros")->recordCount(), 165);
}

void ServerStoreTest::seatMayNotDeleteAResult()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server(), "seat02");
    auto results = openCursor(folder, "Result");
    QVERIFY(recordOne(*results, folder).stored);
    try {
        results->remove();
        QFAIL("a seat deleted a result");
    } catch (const StoreError &error) {
        QVERIFY2(error.text().startsWith(QStringLiteral("Ошибка при работе с таблицей «Result»: у пользователя нет на это права "
                                                        "в базе данных «%1»").arg(folder.location())),
                 qPrintable(error.text()));
    }
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 1);
}

// Another seat stores a result with the same identifier and has not yet committed when this
// seat's insert arrives: the server holds the second insert until the first commits, and then
// the result is there once and the second seat counts it as stored already, without a failure.
void ServerStoreTest::sameResultFromTwoSeatsAtOnceIsStoredOnce()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &server, "seat01");
    const PendingResult result = ResultRecorder::compose(Card, finishedScores(), "1Н 2Н", Day);

    QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", "other seat");
    other.setHostName(server.socketDir());
    other.setPort(server.port());
    other.setDatabaseName(folder.serverDatabase());
    other.setUserName("seat02");
    QVERIFY2(other.open(), qPrintable(other.lastError().text()));
    QSqlQuery otherSeat(other);
    QVERIFY(otherSeat.exec("BEGIN"));
    QVERIFY2(otherSeat.exec(QStringLiteral(R"(INSERT INTO "Result" ("F", "Uuid") VALUES ('Иванов', '%1'))").arg(result.uuid)),
             qPrintable(otherSeat.lastError().text()));

    // This seat's connection lives in a thread of its own, since its insert waits for the other seat.
    std::optional<bool> stored;
    QString failure;
    std::atomic<bool> finished{false};
    std::thread seat([&] {
        try {
            auto results = openCursor(folder, "Result");
            stored = ResultWriter::write(*results, result);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        finished = true;
    });
    const auto waiting = [&] {
        return server.scalar(folder.serverDatabase(), "SELECT count(*) FROM pg_stat_activity WHERE usename = 'seat01' "
                                                      "AND wait_event_type = 'Lock'").toInt() == 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(finished || waiting(), 60000);
    QVERIFY(otherSeat.exec("COMMIT"));
    seat.join();
    otherSeat = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other seat");

    QCOMPARE(failure, QString());
    QCOMPARE(stored, std::optional<bool>(false));
    QCOMPARE(folder.scalar(QStringLiteral(R"(SELECT count(*) FROM "Result" WHERE "Uuid" = '%1')").arg(result.uuid)).toInt(), 1);
}

void ServerStoreTest::resultIsKeptWhileTheServerIsDownAndDeliveredOnce_data()
{
    QTest::addColumn<Outage>("outage");
    QTest::newRow("server stopped before the post") << Outage([](PostgresCluster &server, TableCursor &) { server.stop(); });
    QTest::newRow("server stopped after the insert") << Outage([](PostgresCluster &server, TableCursor &) {
        TableCursor::setBeforeRepositioning([&server] { server.stop(); });
    });
}

void ServerStoreTest::resultIsKeptWhileTheServerIsDownAndDeliveredOnce()
{
    QFETCH(Outage, outage);
    PostgresCluster &server = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &server);
    auto results = openCursor(folder, "Result");
    QVERIFY(recordOne(*results, folder, {"Первый", "", "", "", ""}).stored);

    outage(server, *results);
    const RecordingOutcome outcome = recordOne(*results, folder);
    TableCursor::setBeforeRepositioning({});
    QVERIFY(!outcome.stored);
    QVERIFY(outcome.kept);
    const ResultOutbox outbox(folder.outboxFile());
    QCOMPARE(outbox.pending().size(), 1);
    const QString uuid = outbox.pending().first().uuid;
    // While the server is still down a timer's delivery keeps it and raises nothing.
    QCOMPARE(outbox.tryDeliverTo(*results), 0);
    QCOMPARE(outbox.pending().size(), 1);

    QVERIFY(server.start());
    QCOMPARE(outbox.tryDeliverTo(*results), 1);
    QCOMPARE(outbox.pending().size(), 0);
    QCOMPARE(outbox.tryDeliverTo(*results), 0);
    QCOMPARE(folder.scalar(QStringLiteral(R"(SELECT count(*) FROM "Result" WHERE "Uuid" = '%1')").arg(uuid)).toInt(), 1);
    QCOMPARE(folder.scalar(QStringLiteral(R"(SELECT "F" || '|' || "CH" || '|' || "DAT" FROM "Result" WHERE "Uuid" = '%1')").arg(uuid)).toString(),
             QStringLiteral("Иванов|12345|2026-12-15"));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 2);
    results->refresh();
    QCOMPARE(results->recordCount(), 2);
}

// The connection the cursor holds dies with the server; the next operation opens it again.
void ServerStoreTest::cursorComesBackAfterTheServerRestarts()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &server);
    auto people = openCursor(folder, "FIO");
    people->append();
    people->setFieldText("F", "До");
    people->post();
    QVERIFY(server.stop());
    QVERIFY(server.start());
    QCOMPARE(folder.exec(R"(INSERT INTO "FIO" ("F") VALUES ('Другой'))"), QString());
    people->refresh();
    QCOMPARE(people->recordCount(), 2);
    QCOMPARE(people->fieldText("F"), QStringLiteral("До"));
    people->append();
    people->setFieldText("F", "После");
    people->post();
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 3);
}

// A pooler before the server refuses the session settings sent with the connection (pgbouncer
// refuses libpq's "options"): the program connects once more without them and sends them itself,
// again after the server restarts, so each result carries the run and the seat sees it.
void ServerStoreTest::seatBehindAPoolerThatRefusesOptionsStillSeesItsOwnResults()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &server, "seat01");
    PoolerFront front(server.socketDir() + QStringLiteral("/.s.PGSQL.%1").arg(server.port()), server.port());
    QVERIFY(front.isListening());
    {
        QSettings ini(QDir(folder.path()).filePath("server.ini"), QSettings::IniFormat);
        ini.setValue("server/host", front.socketDir());
    }
    auto results = openCursor(folder, "Result");
    QCOMPARE(front.refused(), 1);
    QVERIFY(recordOne(*results, folder).stored);
    results->refresh();
    QCOMPARE(results->recordCount(), 1);

    QVERIFY(server.stop());
    QVERIFY(server.start());
    QVERIFY(recordOne(*results, folder, {"Петров", "Пётр", "Петрович", "54321", ""}).stored);
    results->refresh();
    QCOMPARE(results->recordCount(), 2);
    QCOMPARE(front.refused(), 1);
    QCOMPARE(folder.scalar(R"(SELECT count(DISTINCT "SeatRun") FROM "Result" WHERE "SeatRun" IS NOT NULL)").toInt(), 1);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 2);
}

// The first window's tables are read together; when one of them cannot be read, the message
// names it, the tables before it are open and those after it are not, as when each is opened alone.
void ServerStoreTest::tablesOpenedTogetherStopAtTheOneThatCannotBeRead()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server(), "seat02");
    QCOMPARE(folder.exec(R"(REVOKE SELECT ON "Vopros" FROM ustoyan_seat)"), QString());
    TableCursor people("FIO"), questions("Vopros"), results("Result");
    const QList<TableCursor *> tables{&people, &questions, &results};
    for (TableCursor *table : tables)
        table->setLocation(folder.path());
    try {
        TableCursor::openTogether(tables);
        QFAIL("a table that cannot be read was opened");
    } catch (const StoreError &error) {
        QVERIFY2(error.text().contains(QStringLiteral("«Vopros»")), qPrintable(error.text()));
    }
    QVERIFY(people.isOpen());
    QVERIFY(!results.isOpen());
}

// The server stops in the middle of a session: the very first message says, in Russian, that the
// server cannot be reached and why, with the server's own words after it.
void ServerStoreTest::firstMessageAfterTheServerStopsNamesTheCause()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &server);
    auto people = openCursor(folder, "FIO");
    QVERIFY(server.stop());
    const QString expected = QStringLiteral("Ошибка при работе с таблицей «FIO»: нет связи с сервером базы данных «%1»: "
                                            "сервер не принимает подключения (не запущен, или адрес и порт указаны неверно); "
                                            "сообщение сервера: ")
                                 .arg(folder.location());
    QStringList messages;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            people->refresh();
        } catch (const StoreError &error) {
            messages << error.text();
        }
        try {
            people->append();
            people->setFieldText("F", "Пока нет связи");
            people->post();
        } catch (const StoreError &error) {
            messages << error.text();
        }
        people->cancel();
    }
    QVERIFY(server.start());
    QCOMPARE(messages.size(), 4);
    for (const QString &message : messages)
        QVERIFY2(message.startsWith(expected) && message.contains(QLatin1String("No such file or directory")), qPrintable(message));
}

using SettingsChange = std::function<void(const EngineFolder &, const QString &otherFolder)>;
Q_DECLARE_METATYPE(SettingsChange)

void ServerStoreTest::unreachableServerIsNamedAndTheProgramGoesOn_data()
{
    QTest::addColumn<SettingsChange>("change");
    QTest::addColumn<QString>("expected"); // %1 = host:port/database as the settings name it
    QTest::addColumn<QString>("original"); // what the server or libpq said, after the Russian cause
    QTest::newRow("wrong password") << SettingsChange([](const EngineFolder &folder, const QString &other) {
        EngineRows::server()->execute("postgres", "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'pwuser') "
                                                  "THEN CREATE ROLE pwuser LOGIN PASSWORD 'right' IN ROLE ustoyan_operator; END IF; END $$");
        QFile pass(other + "/pgpass");
        QVERIFY(pass.open(QIODevice::WriteOnly));
        pass.write("*:*:*:pwuser:wrong\n");
        pass.close();
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("PGPASSFILE", QFile::encodeName(pass.fileName()));
        folder.connectAs("pwuser");
    }) << "Не удалось подключиться к серверу «%1»: сервер не принял пользователя «pwuser» (неверный пароль или нет права входа)"
       << "password authentication failed for user \"pwuser\"";
    QTest::newRow("missing database") << SettingsChange([](const EngineFolder &folder, const QString &) {
        EngineRows::server()->writeSettings(folder.path(), "nosuchdb", PostgresCluster::superuser());
    }) << "Не удалось подключиться к серверу «%1»: на сервере нет базы данных «nosuchdb»"
       << "database \"nosuchdb\" does not exist";
    QTest::newRow("unreachable host") << SettingsChange([](const EngineFolder &folder, const QString &other) {
        QSettings ini(folder.path() + "server.ini", QSettings::IniFormat);
        ini.setValue("server/host", other); // a folder with no server's socket in it
    }) << "Не удалось подключиться к серверу «%1»: сервер не принимает подключения (не запущен, или адрес и порт указаны неверно)"
       << "No such file or directory";
}

void ServerStoreTest::unreachableServerIsNamedAndTheProgramGoesOn()
{
    QFETCH(SettingsChange, change);
    QFETCH(QString, expected);
    QFETCH(QString, original);
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    QTemporaryDir other;
    change(folder, other.path());
    QSettings ini(folder.path() + "server.ini", QSettings::IniFormat);
    const QString name = QStringLiteral("%1:%2/%3").arg(ini.value("server/host").toString(), ini.value("server/port").toString(),
                                                        ini.value("server/database").toString());
    // The Russian cause first, then the original text.
    const QString message = openError(folder.path(), "Result");
    QVERIFY2(message.startsWith(expected.arg(name) + QStringLiteral("; сообщение сервера: ")), qPrintable(message));
    QVERIFY2(message.contains(original), qPrintable(message));
    QVERIFY(message.endsWith(QLatin1Char('.')));
    // Nothing is left half open: the other tables give the same message, a second try too.
    QCOMPARE(openError(folder.path(), "FIO"), message);
    QCOMPARE(openError(folder.path(), "Result"), message);
    qunsetenv("PGPASSFILE");
}

QTEST_GUILESS_MAIN(ServerStoreTest)
#include "tst_serverstore.moc"
