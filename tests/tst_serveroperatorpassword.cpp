// The operator's password on a PostgreSQL server of the test's own: set from the psychologist's
// computer, it locks every seat, which may read it but not change or remove it; an operator's
// login may. A server of the previous version gets the settings table at the owner's first start.
#include "engine/OperatorLock.h"
#include "engine/OperatorPassword.h"
#include "EngineFolder.h"
#include "PostgresCluster.h"
#include "store/base/StoreError.h"
#include "store/database/Schema.h"
#include "store/files/LockStateFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

class ServerOperatorPasswordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_TEST_SERVER();
        EngineFolder first(EngineFolder::Postgres, EngineRows::server());
        QCOMPARE(EngineRows::server()->execute("postgres", "CREATE ROLE seat21 LOGIN IN ROLE ustoyan_seat"), QString());
        QCOMPARE(EngineRows::server()->execute("postgres", "CREATE ROLE psy2 LOGIN IN ROLE ustoyan_operator"), QString());
    }
    void cleanupTestCase() { EngineRows::stopServer(); }

    void seatUsesThePasswordOfThePsychologist();
    void olderServerGetsTheSettingsTable();
    void stoppedServerKeepsTheSeatLocked();
};

void ServerOperatorPasswordTest::seatUsesThePasswordOfThePsychologist()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder psychologist(EngineFolder::Postgres, &server);
    QTemporaryDir seatDir;
    const QString seatFolder = seatDir.path() + QStringLiteral("/Bd/");
    QVERIFY(QDir().mkpath(seatFolder));
    server.writeSettings(seatFolder, psychologist.serverDatabase(), QStringLiteral("seat21"));

    QVERIFY(!OperatorPassword(seatFolder).isSet());
    OperatorPassword(psychologist.path()).set(QStringLiteral("кабинет 12"));
    const QString hash = psychologist.scalar(R"(SELECT "Value" FROM "UstoyanSettings" WHERE "Name" = 'OperatorPasswordHash')").toString();
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));

    // The seat is locked by it and opens with it.
    std::chrono::steady_clock::time_point now{};
    OperatorLock seat(seatFolder, 10min, [&now] { return now; });
    QVERIFY(seat.isLocked());
    QCOMPARE(seat.tryUnlock(QStringLiteral("кабинет 13")).outcome, OperatorLock::Outcome::Wrong);
    now += 1s;
    QCOMPARE(seat.tryUnlock(QStringLiteral("кабинет 12")).outcome, OperatorLock::Outcome::Unlocked);
    QVERIFY(!seat.isLocked());

    // The seat can neither change nor remove it: the server refuses.
    QVERIFY_THROWS_EXCEPTION(StoreError, OperatorPassword(seatFolder).set(QStringLiteral("свой")));
    QVERIFY_THROWS_EXCEPTION(StoreError, OperatorPassword(seatFolder).remove());
    QCOMPARE(psychologist.scalar(R"(SELECT "Value" FROM "UstoyanSettings")").toString(), hash);

    // Another operator's login may change it; the seat then needs the new one.
    psychologist.connectAs(QStringLiteral("psy2"));
    OperatorPassword(psychologist.path()).set(QStringLiteral("кабинет 14"));
    QVERIFY(OperatorPassword(seatFolder).matches(QStringLiteral("кабинет 14")));
    QVERIFY(!OperatorPassword(seatFolder).matches(QStringLiteral("кабинет 12")));
    OperatorPassword(psychologist.path()).remove();
    QVERIFY(!OperatorPassword(seatFolder).isSet());
}

void ServerOperatorPasswordTest::olderServerGetsTheSettingsTable()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder psychologist(EngineFolder::Postgres, &server);
    QCOMPARE(psychologist.exec(R"(DROP TABLE "UstoyanSettings")"), QString());
    QCOMPARE(psychologist.exec(R"(UPDATE "UstoyanSchema" SET "Version" = 5)"), QString());

    OperatorPassword(psychologist.path()).set(QStringLiteral("пароль"));
    QCOMPARE(psychologist.scalar(R"(SELECT max("Version") FROM "UstoyanSchema")").toInt(), Schema::Version);
    QTemporaryDir seatDir;
    const QString seatFolder = seatDir.path() + QStringLiteral("/Bd/");
    QVERIFY(QDir().mkpath(seatFolder));
    server.writeSettings(seatFolder, psychologist.serverDatabase(), QStringLiteral("seat21"));
    QVERIFY(OperatorPassword(seatFolder).matches(QStringLiteral("пароль")));
    QVERIFY_THROWS_EXCEPTION(StoreError, OperatorPassword(seatFolder).remove());
}

// The server stops under a seat with the password set: the seat that read it stays locked, a seat
// started meanwhile is locked as well (its user's lock-state file remembers the password, and one
// that remembers nothing knows nothing), and every one says why; with the server back the right
// password opens them.
void ServerOperatorPasswordTest::stoppedServerKeepsTheSeatLocked()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder psychologist(EngineFolder::Postgres, &server);
    QTemporaryDir seatDir;
    const QString seatFolder = seatDir.path() + QStringLiteral("/Bd/");
    QVERIFY(QDir().mkpath(seatFolder));
    server.writeSettings(seatFolder, psychologist.serverDatabase(), QStringLiteral("seat21"));
    OperatorPassword(psychologist.path()).set(QStringLiteral("кабинет 12"));

    std::chrono::steady_clock::time_point now{};
    OperatorLock running(seatFolder, 10min, [&now] { return now; });
    QVERIFY(running.isLocked());
    QVERIFY(server.stop(PostgresCluster::Stop::Fast));

    QVERIFY(running.isLocked());
    QVERIFY(running.readFailure());
    QVERIFY2(running.readFailure()->contains(QStringLiteral("сервер")), qPrintable(*running.readFailure()));
    QCOMPARE(running.tryUnlock(QStringLiteral("кабинет 12")).outcome, OperatorLock::Outcome::Unreadable);
    QVERIFY(running.isLocked());

    OperatorLock startedMeanwhile(seatFolder);
    QCOMPARE(startedMeanwhile.knowledge(), OperatorLock::Knowledge::Set);
    QVERIFY(startedMeanwhile.isLocked());
    QVERIFY(startedMeanwhile.readFailure());

    QTemporaryDir otherUser;
    const QString ownFile = LockStateFile::standardPath();
    LockStateFile::overridePathForTesting(otherUser.filePath(QStringLiteral("lock-state.sqlite")));
    OperatorLock rememberingNothing(seatFolder);
    QCOMPARE(rememberingNothing.knowledge(), OperatorLock::Knowledge::Unknown);
    QVERIFY(rememberingNothing.isLocked());
    LockStateFile::overridePathForTesting(ownFile);

    QVERIFY(server.start());
    QVERIFY(startedMeanwhile.isLocked());
    QVERIFY(!startedMeanwhile.readFailure());
    QCOMPARE(startedMeanwhile.tryUnlock(QStringLiteral("кабинет 12")).outcome, OperatorLock::Outcome::Unlocked);
    QVERIFY(!startedMeanwhile.isLocked());
    OperatorPassword(psychologist.path()).remove();
}

QTEST_GUILESS_MAIN(ServerOperatorPasswordTest)
#include "tst_serveroperatorpassword.moc"
