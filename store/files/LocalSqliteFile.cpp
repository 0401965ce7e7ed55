#include "store/files/LocalSqliteFile.h"

#include "store/files/PrivateFiles.h"
#include "store/platform/SqlDrivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace {

const QStringList Companions{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

bool hasCode(const QSqlError &error, const QStringList &codes)
{
    const QString code = error.nativeErrorCode();
    return codes.contains(code) || codes.contains(QString::number(code.toInt() & 0xff));
}

} // namespace

LocalSqliteFile::LocalSqliteFile(const QString &filePath, const QString &connectionName, Options options)
    : m_name(connectionName)
{
    if (options.create && !PrivateFiles::createIfMissing(filePath))
        throw Fault{QStringLiteral("не удалось создать файл «%1»").arg(QDir::toNativeSeparators(filePath))};
    if (!options.create && !QFileInfo(filePath).isFile())
        throw Fault{QStringLiteral("нет файла «%1»").arg(QDir::toNativeSeparators(filePath))};
    m_db = SqlDrivers::add(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(filePath);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyMilliseconds));
    try {
        if (!m_db.open())
            throw faultOf(m_db.lastError());
        if (options.exclusive) {
            run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            run(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
        run(QStringLiteral("PRAGMA synchronous = FULL"));
        run(QStringLiteral("SELECT count(*) FROM sqlite_master")); // a file of garbage fails here
        if (options.exclusive) {
            run(QStringLiteral("BEGIN EXCLUSIVE"));
            run(QStringLiteral("COMMIT"));
        }
    } catch (...) {
        close();
        throw;
    }
}

LocalSqliteFile::~LocalSqliteFile()
{
    close();
}

void LocalSqliteFile::close()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery LocalSqliteFile::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw faultOf(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw faultOf(query.lastError());
    return query;
}

LocalSqliteFile::Fault LocalSqliteFile::faultOf(const QSqlError &error)
{
    // SQLite's result codes: CORRUPT, NOTADB, READONLY, CANTOPEN, IOERR; BUSY and LOCKED.
    static const QStringList damage{QStringLiteral("11"), QStringLiteral("26"), QStringLiteral("8"),
                                    QStringLiteral("14"), QStringLiteral("10")};
    static const QStringList held{QStringLiteral("5"), QStringLiteral("6")};
    return {error.text(), hasCode(error, damage), hasCode(error, held)};
}

bool LocalSqliteFile::setAside(const QString &filePath, const QString &target)
{
    if (!QFile::rename(filePath, target))
        return false;
    for (const QString &companion : Companions)
        if (QFileInfo::exists(filePath + companion))
            QFile::rename(filePath + companion, target + companion);
    return true;
}

void LocalSqliteFile::remove(const QString &filePath)
{
    QFile::remove(filePath);
    for (const QString &companion : Companions)
        QFile::remove(filePath + companion);
}
