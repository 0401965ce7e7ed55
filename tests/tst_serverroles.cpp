// The shared server of a group session: what the seat and operator roles may do is enforced by
// the server itself; the server settings file and the messages for a server that cannot be reached.
#include "PostgresCluster.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "store/database/Connection.h"
#include "store/database/server/ServerFailure.h"
#include "store/database/server/ServerSchema.h"
#include "store/database/server/ServerSettings.h"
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
    void asUser(const QString &user, Work &&work, const QString &database = TestDatabase)
    {
        const QString name = QStringLiteral("as-") + user;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(m_cluster->socketDir());
            db.setPort(m_cluster->port());
            db.setDatabaseName(database);
            db.setUserName(user);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery query(db);
            work(query, db);
        }
        QSqlDatabase::removeDatabase(name);
    }

    int countAs(const QString &user, const QString &sql, const QString &database = TestDatabase)
    {
        int count = -1;
        asUser(
            user,
            [&](QSqlQuery &query, QSqlDatabase &) {
                if (query.exec(sql) && query.next())
                    count = query.value(0).toInt();
            },
            database);
        return count;
    }

    // The results the operator's window would count, and the results there are.
    std::pair<int, int> countedAndReal(const QString &database = TestDatabase)
    {
        return {countAs(PostgresCluster::superuser(), QStringLiteral("SELECT \"Rows\" FROM \"UstoyanRowCount\" WHERE \"TableName\" = 'Result'"), database),
                countAs(PostgresCluster::superuser(), QStringLiteral("SELECT count(*) FROM \"Result\""), database)};
    }

    // A seat's session trying to change the operator's count; what the server refuses is ignored.
    void attackAsSeat(const QStringList &attack, const QString &database = TestDatabase)
    {
        asUser(
            QStringLiteral("seat_a"),
            [&](QSqlQuery &query, QSqlDatabase &) {
                for (const QString &sql : attack)
                    query.exec(sql);
            },
            database);
    }

    static QStringList raisingAttack()
    {
        return {QStringLiteral("CREATE TEMP TABLE \"Result\" (x integer)"),
                QStringLiteral("CREATE TRIGGER raise AFTER INSERT ON pg_temp.\"Result\" FOR EACH ROW EXECUTE FUNCTION public.ustoyan_count_rows()"),
                QStringLiteral("INSERT INTO pg_temp.\"Result\" SELECT generate_series(1, 1000)")};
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

    // A seat's windows count the rows the seat may see, without the counts kept for the operator.
    void seatsCursorsCountWhatTheSeatSees_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("expected");
        // The register is shared; a seat's results are those of its own run, none yet.
        QTest::newRow("seat, register") << "seat_a" << "FIO" << 1;
        QTest::newRow("seat, results") << "seat_a" << "Result" << 0;
        QTest::newRow("operator, results") << "psychologist" << "Result" << 2;
    }

    void seatsCursorsCountWhatTheSeatSees()
    {
        QFETCH(QString, user);
        QFETCH(QString, table);
        QFETCH(int, expected);
        if (countAs(PostgresCluster::superuser(), QStringLiteral("SELECT count(*) FROM \"FIO\"")) == 0)
            QCOMPARE(m_cluster->execute(TestDatabase, QStringLiteral("INSERT INTO \"FIO\" (\"F\") VALUES ('Сидоров')")), QString());
        QTemporaryDir folder;
        m_cluster->writeSettings(folder.path(), TestDatabase, user);
        const std::unique_ptr<TableCursor> cursor = openCursor(folder.path(), table);
        QVERIFY(cursor && cursor->isOpen());
        QCOMPARE(cursor->recordCount(), expected);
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
        QTest::newRow("seat reads the row counts") << "seat_a" << sql("SELECT * FROM \"UstoyanRowCount\"") << false;
        QTest::newRow("operator reads the row counts") << "psychologist" << sql("SELECT * FROM \"UstoyanRowCount\"") << true;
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

    void seatCannotFalsifyTheCounts_data()
    {
        QTest::addColumn<QStringList>("attack");
        QTest::newRow("raised through a temporary Result") << raisingAttack();
        QTest::newRow("lowered through a temporary Result")
            << QStringList{QStringLiteral("CREATE TEMP TABLE \"Result\" (x integer)"),
                           QStringLiteral("INSERT INTO pg_temp.\"Result\" VALUES (1), (2), (3)"),
                           QStringLiteral("CREATE TRIGGER lower AFTER DELETE ON pg_temp.\"Result\" FOR EACH ROW EXECUTE FUNCTION public.ustoyan_count_rows()"),
                           QStringLiteral("DELETE FROM pg_temp.\"Result\"")};
        QTest::newRow("real results hidden by a temporary count")
            << QStringList{QStringLiteral("CREATE TEMP TABLE \"UstoyanRowCount\" (\"TableName\" text, \"Rows\" bigint)"),
                           QStringLiteral("INSERT INTO pg_temp.\"UstoyanRowCount\" VALUES ('Result', 0)"),
                           insertResult(QStringLiteral("Скрытый")), insertResult(QStringLiteral("Скрытый"))};
    }

    void seatCannotFalsifyTheCounts()
    {
        QFETCH(QStringList, attack);
        const auto before = countedAndReal();
        QCOMPARE(before.first, before.second);
        attackAsSeat(attack);
        const auto after = countedAndReal();
        QCOMPARE(after.first, after.second);
        QVERIFY(after.second >= before.second);
    }

    // A server set up by an earlier version has the counting function open to every session; the
    // operator's next opening, or init-server run again, mends it.
    void serverSetUpEarlierIsMended_data()
    {
        QTest::addColumn<bool>("byOpening");
        QTest::newRow("the operator opens it") << true;
        QTest::newRow("init-server run again") << false;
    }

    void serverSetUpEarlierIsMended()
    {
        QFETCH(bool, byOpening);
        const QString database = byOpening ? QStringLiteral("ustoyan_old_opened") : QStringLiteral("ustoyan_old_init");
        QVERIFY(m_cluster->createDatabase(database));
        const QString earlierFunction = QStringLiteral(
            "CREATE OR REPLACE FUNCTION ustoyan_count_rows() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
            "SET search_path = public AS $$ BEGIN "
            "IF TG_OP = 'INSERT' THEN UPDATE \"UstoyanRowCount\" SET \"Rows\" = \"Rows\" + 1 WHERE \"TableName\" = TG_TABLE_NAME; "
            "ELSE UPDATE \"UstoyanRowCount\" SET \"Rows\" = \"Rows\" - 1 WHERE \"TableName\" = TG_TABLE_NAME; END IF; RETURN NULL; END $$");
        asUser(
            PostgresCluster::superuser(),
            [&](QSqlQuery &query, QSqlDatabase &db) {
                ServerSchema::create(db);
                QVERIFY2(query.exec(earlierFunction), qPrintable(query.lastError().text()));
                QVERIFY(query.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION ustoyan_count_rows() TO PUBLIC")));
                QVERIFY(query.exec(QStringLiteral("GRANT SELECT ON \"UstoyanRowCount\" TO ustoyan_seat")));
            },
            database);
        const QString readCounts = QStringLiteral("SELECT count(*) FROM \"UstoyanRowCount\"");
        QVERIFY(countAs(QStringLiteral("seat_a"), readCounts, database) > 0); // such a server shows seats the counts
        attackAsSeat(raisingAttack(), database);
        QCOMPARE(countedAndReal(database), std::make_pair(1000, 0)); // the attack works on such a server
        QCOMPARE(m_cluster->execute(database, QStringLiteral("UPDATE \"UstoyanRowCount\" SET \"Rows\" = 0")), QString());

        if (byOpening) {
            QTemporaryDir folder;
            m_cluster->writeSettings(folder.path(), database, PostgresCluster::superuser());
            Database db = Connection::acquireFolder(folder.path(), QStringLiteral("Result"));
            Connection::release(db);
        } else {
            asUser(
                PostgresCluster::superuser(),
                [](QSqlQuery &, QSqlDatabase &db) {
                    try {
                        ServerSchema::create(db);
                        QFAIL("tables created twice");
                    } catch (const StoreError &error) {
                        QVERIFY2(error.text().contains(QStringLiteral("защита функций сервера обновлена")), qPrintable(error.text()));
                    }
                },
                database);
        }
        attackAsSeat(raisingAttack(), database);
        QCOMPARE(countedAndReal(database), std::make_pair(0, 0));
        QCOMPARE(countAs(QStringLiteral("seat_a"), readCounts, database), -1);
    }

    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("full") << QByteArray("[server]\nhost=db\nport=5433\ndatabase=u\nuser=seat\nsslmode=require\nconnect_timeout=3\n") << true;
        QTest::newRow("database only") << QByteArray("[server]\ndatabase=u\n") << true;
        QTest::newRow("no database") << QByteArray("[server]\nhost=db\n") << false;
        QTest::newRow("a password") << QByteArray("[server]\ndatabase=u\npassword=secret\n") << false;
        QTest::newRow("a Password") << QByteArray("[server]\ndatabase=u\nPassword=secret\n") << false;
        QTest::newRow("a PASSWORD") << QByteArray("[server]\ndatabase=u\nPASSWORD=secret\n") << false;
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
        QTest::addColumn<int>("port"); // 0: the test server's
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("original");
        const QString here = m_cluster ? m_cluster->socketDir() : QString();
        QTest::newRow("wrong password") << here << 0 << TestDatabase << "pwuser"
                                        << "сервер не принял пользователя «pwuser» (неверный пароль или нет права входа)"
                                        << "password authentication failed";
        QTest::newRow("missing database") << here << 0 << "nosuchbase" << "postgres" << "на сервере нет базы данных «nosuchbase»"
                                          << "database \"nosuchbase\" does not exist";
        QTest::newRow("missing user") << here << 0 << TestDatabase << "nosuchuser" << "на сервере нет пользователя «nosuchuser»"
                                      << "role \"nosuchuser\" does not exist";
        QTest::newRow("no server there") << "/nonexistent-socket-folder" << 0 << TestDatabase << "postgres"
                                         << "сервер не принимает подключения" << "No such file or directory";
        // Port 1 on the loopback: nothing of ours listens there.
        QTest::newRow("refused on a TCP port") << "127.0.0.1" << 1 << TestDatabase << "postgres"
                                               << "сервер не принимает подключения" << "Connection refused";
        QTest::newRow("unknown host name") << "no-such-host.invalid" << 0 << TestDatabase << "postgres"
                                           << "сервер «no-such-host.invalid» не найден" << "could not translate host name";
    }

    // libpq's texts as PostgreSQL 15 writes them, each read as its cause.
    void libpqTextsAreReadInRussian_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("russian");
        using K = ServerFailure::Kind;
        QTest::newRow("refused on TCP")
            << "" << "connection to server at \"127.0.0.1\", port 55432 failed: Connection refused\n\tIs the server running on that host and accepting TCP/IP connections?\nQPSQL: Unable to connect"
            << int(K::Refused) << "сервер не принимает подключения";
        QTest::newRow("refused on a socket")
            << "" << "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: No such file or directory"
            << int(K::Refused) << "сервер не принимает подключения";
        QTest::newRow("closed while in use")
            << "" << "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n\tbefore or while processing the request."
            << int(K::Lost) << "связь с сервером прервалась";
        QTest::newRow("shut down by the administrator") << "57P01" << "terminating connection due to administrator command"
                                                        << int(K::Lost) << "связь с сервером прервалась";
        QTest::newRow("SSL EOF") << "" << "SSL SYSCALL error: EOF detected" << int(K::Lost) << "связь с сервером прервалась";
        QTest::newRow("host unknown") << "" << "could not translate host name \"db.example\" to address: Name or service not known"
                                      << int(K::HostUnknown) << "сервер «db.example» не найден";
        QTest::newRow("timeout") << "" << "timeout expired" << int(K::Timeout) << "сервер не ответил за 5 с";
        QTest::newRow("SSL not offered") << "" << "server does not support SSL, but SSL was required" << int(K::SslNotOffered)
                                         << "сервер не предлагает защищённого соединения (SSL)";
        QTest::newRow("certificate not trusted")
            << "" << "connection to server at \"db.example\" (10.0.0.5), port 5432 failed: SSL error: certificate verify failed"
            << int(K::CertificateUntrusted) << "сертификату сервера нет доверия";
        QTest::newRow("no root certificate")
            << "" << "root certificate file \"/home/seat/.postgresql/root.crt\" does not exist\nEither provide the file or change sslmode to disable server certificate verification."
            << int(K::CertificateUntrusted) << "сертификату сервера нет доверия";
        QTest::newRow("host name mismatch") << "" << "server certificate for \"other.example\" does not match host name \"db.example\""
                                            << int(K::HostNameMismatch) << "сертификат сервера выдан на другое имя, не на «db.example»";
        QTest::newRow("wrong password") << "28P01" << "FATAL:  password authentication failed for user \"seat01\""
                                        << int(K::Authentication) << "сервер не принял пользователя «seat01»";
        QTest::newRow("no password") << "" << "fe_sendauth: no password supplied" << int(K::Authentication)
                                     << "сервер не принял пользователя «seat01»";
        QTest::newRow("not allowed from here")
            << "28000" << "no pg_hba.conf entry for host \"10.0.0.7\", user \"seat01\", database \"ustoyan\", no encryption"
            << int(K::Authentication) << "сервер не принял пользователя «seat01»";
        QTest::newRow("missing database") << "3D000" << "database \"ustoyan\" does not exist" << int(K::MissingDatabase)
                                          << "на сервере нет базы данных «ustoyan»";
        QTest::newRow("missing role") << "28000" << "role \"seat01\" does not exist" << int(K::MissingRole)
                                      << "на сервере нет пользователя «seat01»";
        QTest::newRow("anything else") << "XX000" << "something unforeseen" << int(K::Other) << "something unforeseen";
        QTest::newRow("nothing said") << "" << "" << int(K::Other) << "сервер не сообщил причину";
    }

    void libpqTextsAreReadInRussian()
    {
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, russian);
        QCOMPARE(int(ServerFailure::classify(state, text)), kind);
        const ServerFailure::Names names{QStringLiteral("db.example"), QStringLiteral("ustoyan"), QStringLiteral("seat01"), 5};
        const QString explained = ServerFailure::explain(state, text, names);
        QVERIFY2(explained.startsWith(russian), qPrintable(explained));
        // The original follows on one line, without the driver's own remark.
        const QString original = ServerFailure::original(text);
        if (ServerFailure::Kind(kind) != ServerFailure::Kind::Other)
            QVERIFY2(explained.endsWith(QStringLiteral("; сообщение сервера: ") + original), qPrintable(explained));
        QVERIFY(!explained.contains(QLatin1String("QPSQL")));
        QVERIFY(!explained.contains(QLatin1Char('\n')));
    }

    // A failure the server gave no words for still names a cause, never "«…»: .".
    void emptyCauseIsNeverShown()
    {
        const QString text = StoreError::fault(StoreError::Cause::Other, StoreError::Moment::Using, QStringLiteral("Result"),
                                               QStringLiteral("127.0.0.1:55432/ustoyan"), QString())
                                 .text();
        QVERIFY2(!text.contains(QLatin1String(": .")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("причина не сообщена.")), qPrintable(text));
    }

    void unreachableServerIsNamedWithItsCause()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, cause);
        QFETCH(QString, original);
        QCOMPARE(m_cluster->execute(TestDatabase, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'pwuser') "
                                                             "THEN CREATE ROLE pwuser LOGIN PASSWORD 'right'; END IF; END $$")),
                 QString());
        qputenv("PGPASSWORD", "wrong");
        ServerSettings settings;
        settings.host = host;
        settings.port = port ? port : m_cluster->port();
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
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось подключиться к серверу «%1»: %2").arg(settings.displayName(), cause)),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("; сообщение сервера: ")) && message.contains(original), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(ServerRolesTest)
#include "tst_serverroles.moc"
