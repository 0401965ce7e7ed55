// The shared server of a group session: what the seat and operator roles may do is enforced by
// the server itself; the server settings file and the messages for a server that cannot be reached.
#include "PostgresCluster.h"
#include "ServerSchema.h"
#include "ServerSettings.h"
#include "StoreError.h"
#include "TestSupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>

namespace {

const QString TestDatabase = QStringLiteral("ustoyan");

using Action = std::function<bool(QSqlQuery &)>;

bool run(QSqlQuery &query, const QString &sql)
{
    return query.exec(sql);
}

QString insertResult(const QString &surname)
{
    return QStringLiteral("INSERT INTO \"Result\" (\"F\", \"DAT\", \"LOG\", \"Uuid\") VALUES ('%1', '2026-12-15', 3, '%2')")
        .arg(surname, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace

Q_DECLARE_METATYPE(Action)

class ServerRolesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PostgresCluster> m_cluster;

    // Runs `work` on a connection of `user`; the connection is gone afterwards.
    template <typename Work>
    void asUser(const QString &user, Work &&work)
    {
        const QString name = QStringLiteral("as-") + user;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(m_cluster->socketDir());
            db.setPort(m_cluster->port());
            db.setDatabaseName(TestDatabase);
            db.setUserName(user);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery query(db);
            work(query, db);
        }
        QSqlDatabase::removeDatabase(name);
    }

    int countAs(const QString &user, const QString &sql)
    {
        int count = -1;
        asUser(user, [&](QSqlQuery &query, QSqlDatabase &) {
            if (query.exec(sql) && query.next())
                count = query.value(0).toInt();
        });
        return count;
    }

private slots:
    void initTestCase()
    {
        m_cluster = std::make_unique<PostgresCluster>();
        if (!m_cluster->isRunning())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_cluster->reason()));
        QVERIFY(m_cluster->createDatabase(TestDatabase));
        asUser(PostgresCluster::superuser(), [](QSqlQuery &, QSqlDatabase &db) {
            QVERIFY(!ServerSchema::exists(db));
            ServerSchema::create(db);
            QVERIFY(ServerSchema::exists(db));
            QCOMPARE(ServerSchema::version(db), ServerSchema::Version);
        });
        for (const QString &sql : {QStringLiteral("CREATE ROLE seat_a LOGIN IN ROLE ustoyan_seat"),
                                   QStringLiteral("CREATE ROLE seat_b LOGIN IN ROLE ustoyan_seat"),
                                   QStringLiteral("CREATE ROLE psychologist LOGIN IN ROLE ustoyan_operator"),
                                   QStringLiteral("INSERT INTO \"Vopros\" (\"NumVopros\", \"Vopros\") VALUES (1, 'Вопрос 1')")})
            QCOMPARE(m_cluster->execute(TestDatabase, sql), QString());
        asUser(QStringLiteral("seat_a"), [](QSqlQuery &query, QSqlDatabase &) { QVERIFY(run(query, insertResult(QStringLiteral("Иванов")))); });
        asUser(QStringLiteral("seat_b"), [](QSqlQuery &query, QSqlDatabase &) { QVERIFY(run(query, insertResult(QStringLiteral("Петров")))); });
    }

    void creatingTwiceChangesNothing()
    {
        asUser(PostgresCluster::superuser(), [](QSqlQuery &, QSqlDatabase &db) {
            QVERIFY_THROWS_EXCEPTION(StoreError, ServerSchema::create(db));
        });
        QCOMPARE(countAs(PostgresCluster::superuser(), QStringLiteral("SELECT count(*) FROM \"Result\"")), 2);
    }

    void seatSeesOnlyItsOwnResults()
    {
        QCOMPARE(countAs(QStringLiteral("seat_a"), QStringLiteral("SELECT count(*) FROM \"Result\"")), 1);
        QCOMPARE(countAs(QStringLiteral("seat_a"), QStringLiteral("SELECT count(*) FROM \"Result\" WHERE \"F\" = 'Петров'")), 0);
        QCOMPARE(countAs(QStringLiteral("seat_b"), QStringLiteral("SELECT count(*) FROM \"Result\" WHERE \"F\" = 'Петров'")), 1);
        QCOMPARE(countAs(QStringLiteral("psychologist"), QStringLiteral("SELECT count(*) FROM \"Result\"")), 2);
        asUser(QStringLiteral("seat_a"), [](QSqlQuery &, QSqlDatabase &db) { QVERIFY(ServerSchema::isSeat(db)); });
        asUser(QStringLiteral("psychologist"), [](QSqlQuery &, QSqlDatabase &db) { QVERIFY(!ServerSchema::isSeat(db)); });
    }

    void rolesAreEnforcedByTheServer_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("allowed");
        const auto sql = [](const QString &statement) { return Action([statement](QSqlQuery &q) { return run(q, statement); }); };

        QTest::newRow("seat reads the questions") << "seat_a" << sql("SELECT * FROM \"Vopros\"") << true;
        QTest::newRow("seat adds to the register") << "seat_a" << sql("INSERT INTO \"FIO\" (\"F\") VALUES ('Сидоров')") << true;
        QTest::newRow("seat reads the register") << "seat_a" << sql("SELECT * FROM \"FIO\"") << true;
        QTest::newRow("seat adds a result") << "seat_a" << sql(insertResult(QStringLiteral("Сидоров"))) << true;
        QTest::newRow("seat adds a result in another seat's name")
            << "seat_a" << sql("INSERT INTO \"Result\" (\"F\", \"StoredBy\") VALUES ('X', 'seat_b')") << false;
        QTest::newRow("seat deletes a result") << "seat_a" << sql("DELETE FROM \"Result\"") << false;
        QTest::newRow("seat changes a result") << "seat_a" << sql("UPDATE \"Result\" SET \"LOG\" = 0") << false;
        QTest::newRow("seat changes the questions") << "seat_a" << sql("UPDATE \"Vopros\" SET \"Vopros\" = 'x'") << false;
        QTest::newRow("seat adds a question") << "seat_a" << sql("INSERT INTO \"Vopros\" (\"NumVopros\") VALUES (2)") << false;
        QTest::newRow("seat deletes from the register") << "seat_a" << sql("DELETE FROM \"FIO\"") << false;
        QTest::newRow("seat changes the register") << "seat_a" << sql("UPDATE \"FIO\" SET \"Prim\" = 'x'") << false;
        QTest::newRow("seat changes the row counter") << "seat_a" << sql("UPDATE \"UstoyanRowCount\" SET \"Rows\" = 0") << false;
        QTest::newRow("operator changes the register") << "psychologist" << sql("UPDATE \"FIO\" SET \"Prim\" = 'x'") << true;
        QTest::newRow("operator changes a note of a result")
            << "psychologist" << sql("UPDATE \"Result\" SET \"PRIM\" = 'x' WHERE \"F\" = 'Иванов'") << true;
    }

    void rolesAreEnforcedByTheServer()
    {
        QFETCH(QString, user);
        QFETCH(Action, action);
        QFETCH(bool, allowed);
        asUser(user, [&](QSqlQuery &query, QSqlDatabase &) {
            const bool done = action(query);
            QVERIFY2(done == allowed, qPrintable(query.lastError().text()));
        });
    }

    void rowCounterFollowsInsertsAndDeletes()
    {
        const QString counted = QStringLiteral("SELECT \"Rows\" FROM \"UstoyanRowCount\" WHERE \"TableName\" = 'Result'");
        const QString real = QStringLiteral("SELECT count(*) FROM \"Result\"");
        QCOMPARE(countAs(QStringLiteral("psychologist"), counted), countAs(QStringLiteral("psychologist"), real));
        asUser(QStringLiteral("psychologist"), [](QSqlQuery &query, QSqlDatabase &) {
            QVERIFY(run(query, insertResult(QStringLiteral("Кузнецов"))));
            QVERIFY(run(query, QStringLiteral("DELETE FROM \"Result\" WHERE \"F\" = 'Иванов'")));
        });
        QCOMPARE(countAs(QStringLiteral("psychologist"), counted), countAs(QStringLiteral("psychologist"), real));
    }

    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("full") << QByteArray("[server]\nhost=db\nport=5433\ndatabase=u\nuser=seat\nsslmode=require\nconnect_timeout=3\n") << true;
        QTest::newRow("database only") << QByteArray("[server]\ndatabase=u\n") << true;
        QTest::newRow("no database") << QByteArray("[server]\nhost=db\n") << false;
        QTest::newRow("a password") << QByteArray("[server]\ndatabase=u\npassword=secret\n") << false;
        QTest::newRow("port not a number") << QByteArray("[server]\ndatabase=u\nport=abc\n") << false;
        QTest::newRow("unknown sslmode") << QByteArray("[server]\ndatabase=u\nsslmode=maybe\n") << false;
    }

    void settingsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        QTemporaryDir folder;
        QVERIFY(!ServerSettings::read(folder.path()).has_value());
        QFile file(folder.filePath(ServerSettings::fileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (accepted) {
            QVERIFY(ServerSettings::read(folder.path()).has_value());
        } else {
            try {
                ServerSettings::read(folder.path());
                QFAIL("settings accepted");
            } catch (const StoreError &error) {
                QVERIFY(error.text().contains(ServerSettings::fileName()));
                QVERIFY(!error.text().contains(QLatin1String("secret")));
            }
        }
    }

    void unreachableServerIsNamedWithItsCause_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("cause");
        const QString here = m_cluster ? m_cluster->socketDir() : QString();
        QTest::newRow("wrong password") << here << TestDatabase << "pwuser" << "не принял пользователя «pwuser»";
        QTest::newRow("missing database") << here << "nosuchbase" << "postgres" << "нет базы данных «nosuchbase»";
        QTest::newRow("missing user") << here << TestDatabase << "nosuchuser" << "нет пользователя «nosuchuser»";
        QTest::newRow("no server there") << "/nonexistent-socket-folder" << TestDatabase << "postgres" << "не принимает подключения";
    }

    void unreachableServerIsNamedWithItsCause()
    {
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, cause);
        QCOMPARE(m_cluster->execute(TestDatabase, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'pwuser') "
                                                             "THEN CREATE ROLE pwuser LOGIN PASSWORD 'right'; END IF; END $$")),
                 QString());
        qputenv("PGPASSWORD", "wrong");
        ServerSettings settings;
        settings.host = host;
        settings.port = m_cluster->port();
        settings.database = database;
        settings.user = user;
        settings.sslMode = QStringLiteral("disable");
        QString message;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("unreachable"));
            settings.configure(db);
            QVERIFY(!db.open());
            message = settings.connectionFailure(db.lastError().text());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("unreachable"));
        qunsetenv("PGPASSWORD");
        QVERIFY2(message.contains(cause), qPrintable(message));
        QVERIFY2(message.contains(settings.displayName()), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(ServerRolesTest)
#include "tst_serverroles.moc"
