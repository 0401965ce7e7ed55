#include "PostgresCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <unistd.h>

namespace {

QString findBinDir()
{
    const QStringList candidates{QStringLiteral("/usr/lib/postgresql/15/bin"), QStringLiteral("/usr/lib/postgresql/16/bin"),
                                 QStringLiteral("/usr/lib/postgresql/17/bin")};
    for (const QString &dir : candidates)
        if (QFile::exists(dir + QStringLiteral("/initdb")))
            return dir;
    return {};
}

} // namespace

PostgresCluster::PostgresCluster()
    : m_bin(findBinDir())
    , m_asPostgresUser(::geteuid() == 0)
{
    if (m_bin.isEmpty()) {
        m_reason = QStringLiteral("PostgreSQL's programs (initdb, pg_ctl) are not installed");
        return;
    }
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder");
        return;
    }
    if (m_asPostgresUser) {
        // The postgres user must reach and own the folder.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir.path()});
    }
    QString output;
    if (!runServerProgram(QStringLiteral("initdb"),
                          {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), superuser(), QStringLiteral("-A"),
                           QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                           QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                          &output)) {
        m_reason = QStringLiteral("initdb failed: ") + output;
        return;
    }
    const QString hba = QStringLiteral("local all pwuser scram-sha-256\nlocal all all trust\n");
    const QString hbaPath = dataDir() + QStringLiteral("/pg_hba.conf");
    {
        // Written through the server user's own shell when needed: the file belongs to it.
        QFile file(hbaPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(hba.toUtf8());
    }
    QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
    if (conf.open(QIODevice::Append)) { // closed (so written out) before the server starts
        conf.write(QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\nport = %2\n"
                                  "fsync = off\nsynchronous_commit = on\nmax_connections = 100\n")
                       .arg(socketDir())
                       .arg(m_port)
                       .toUtf8());
        conf.close();
    }
    m_running = start();
}

PostgresCluster::~PostgresCluster()
{
    if (m_running)
        stop();
    if (m_asPostgresUser) // the folder's files belong to postgres; root removes them anyway
        m_dir.remove();
}

QString PostgresCluster::socketDir() const
{
    return m_dir.path();
}

QString PostgresCluster::dataDir() const
{
    return m_dir.path() + QStringLiteral("/data");
}

QString PostgresCluster::binDir() const
{
    return m_bin;
}

bool PostgresCluster::runServerProgram(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path());
    const QString path = binDir() + QLatin1Char('/') + program;
    if (m_asPostgresUser) {
        QStringList all{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path};
        all += arguments;
        process.start(QStringLiteral("runuser"), all);
    } else {
        process.start(path, arguments);
    }
    const bool finished = process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresCluster::start()
{
    QString output;
    m_running = runServerProgram(QStringLiteral("pg_ctl"),
                                 {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-D"), dataDir(),
                                  QStringLiteral("-l"), m_dir.path() + QStringLiteral("/server.log")},
                                 &output);
    if (!m_running)
        m_reason = QStringLiteral("pg_ctl start failed: ") + output;
    return m_running;
}

bool PostgresCluster::stop(Stop how)
{
    const QString mode = how == Stop::Fast ? QStringLiteral("fast") : QStringLiteral("immediate");
    const bool stopped = runServerProgram(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-w"),
                                                                     QStringLiteral("-m"), mode,
                                                                     QStringLiteral("-D"), dataDir()});
    if (stopped)
        m_running = false;
    return stopped;
}

QString PostgresCluster::execute(const QString &database, const QString &sql)
{
    QString error;
    query(database, sql, &error);
    return error;
}

QVariant PostgresCluster::scalar(const QString &database, const QString &sql)
{
    QString error;
    return query(database, sql, &error);
}

QVariant PostgresCluster::query(const QString &database, const QString &sql, QString *errorText)
{
    const QString name = QStringLiteral("cluster-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(socketDir());
        db.setPort(m_port);
        db.setDatabaseName(database);
        db.setUserName(superuser());
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(sql))
                error = query.lastError().text();
            else if (query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    *errorText = error;
    return value;
}

bool PostgresCluster::createDatabase(const QString &name)
{
    return execute(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name)).isEmpty();
}

void PostgresCluster::writeSettings(const QString &dataFolder, const QString &database, const QString &user) const
{
    QSettings settings(QDir(dataFolder).filePath(QStringLiteral("server.ini")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("server"));
    settings.setValue(QStringLiteral("host"), socketDir());
    settings.setValue(QStringLiteral("port"), m_port);
    settings.setValue(QStringLiteral("database"), database);
    settings.setValue(QStringLiteral("user"), user);
    settings.setValue(QStringLiteral("sslmode"), QStringLiteral("disable"));
    settings.setValue(QStringLiteral("connect_timeout"), 5);
    settings.endGroup();
    settings.sync();
}
