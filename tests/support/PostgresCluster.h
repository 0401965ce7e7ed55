#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A real PostgreSQL server of the test's own: a cluster made by initdb in a temporary folder,
// listening only on a Unix socket in that folder (no TCP), stopped and removed with the object.
// When the tests run as root the server's programs run as the "postgres" user (initdb refuses
// root), in a folder that user owns.
//
// Authentication: the role "pwuser" must give a password (scram); every other role is trusted,
// so tests can log in as the superuser "postgres" or as roles they create.
class PostgresCluster
{
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;

    // False (with reason()) when PostgreSQL's programs are missing or the server would not start.
    bool isRunning() const { return m_running; }
    QString reason() const { return m_reason; }

    QString socketDir() const;   // the "host" for libpq: a folder means a Unix socket
    int port() const { return m_port; }
    static QString superuser() { return QStringLiteral("postgres"); }

    // Creates a database owned by the superuser; true on success.
    bool createDatabase(const QString &name);
    // Runs SQL as the superuser in `database`; returns the error text, empty on success.
    QString execute(const QString &database, const QString &sql);
    // The first column of the first row of a query run as the superuser; null on any error.
    QVariant scalar(const QString &database, const QString &sql);
    // True when the server's programs are missing, the one reason a test may skip.
    bool programsMissing() const { return m_bin.isEmpty(); }
    // Writes a server.ini naming this server into `dataFolder`.
    void writeSettings(const QString &dataFolder, const QString &database, const QString &user) const;

    // Stops the server, at once (as a crash would) or fast (as its administrator would, with
    // pg_ctl stop -m fast) / starts it again on the same folder.
    enum class Stop { Immediate, Fast };
    bool stop(Stop how = Stop::Immediate);
    bool start();

private:
    QVariant query(const QString &database, const QString &sql, QString *errorText);
    bool runServerProgram(const QString &program, const QStringList &arguments, QString *output = nullptr);
    QString binDir() const;
    QString dataDir() const;

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 5432;
    bool m_running = false;
    bool m_asPostgresUser = false;
    QString m_reason;
};
