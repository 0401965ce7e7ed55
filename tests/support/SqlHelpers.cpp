#include "SqlHelpers.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace SqlHelpers {
namespace {

template <typename Work>
auto withConnection(const QString &databaseFile, Work &&work)
{
    static int serial = 0;
    const QString name = QStringLiteral("test-helper-%1").arg(++serial);
    struct Remover
    {
        QString name;
        ~Remover() { QSqlDatabase::removeDatabase(name); }
    } remover{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(databaseFile);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(databaseFile));
    auto result = work(db);
    db.close();
    return result;
}

} // namespace

void exec(const QString &databaseFile, const QString &sql, const QVariantList &values)
{
    withConnection(databaseFile, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            qFatal("SQL failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return 0;
    });
}

bool tryExec(const QString &databaseFile, const QString &sql)
{
    return withConnection(databaseFile, [&](QSqlDatabase &db) { return QSqlQuery(db).exec(sql); });
}

QVector<QVariantList> rows(const QString &databaseFile, const QString &sql)
{
    return withConnection(databaseFile, [&](QSqlDatabase &db) {
        QVector<QVariantList> result;
        QSqlQuery query(db);
        if (!query.exec(sql))
            qFatal("SQL failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        while (query.next()) {
            QVariantList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << query.value(c);
            result << row;
        }
        return result;
    });
}

QVariant scalar(const QString &databaseFile, const QString &sql)
{
    const QVector<QVariantList> all = rows(databaseFile, sql);
    return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

void fillResults(const QString &databaseFile, int count)
{
    exec(databaseFile,
         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO Result (F, I, O, CH, PRIM, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, "
                        "PRSten, KPSten, MNSten) "
                        "SELECT 'Фамилия' || i, 'Имя', 'Отчество', '1234', 'Примечание ' || i, '2026-01-15', "
                        "i % 14, 23, 11, 6, 40, 7, 1, 6, 7, 9 FROM n")
             .arg(count));
}

LockHolder::LockHolder(const QString &databaseFile, Kind kind)
{
    static int serial = 0;
    m_name = QStringLiteral("test-lock-%1").arg(++serial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(databaseFile);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(databaseFile));
    QSqlQuery query(db);
    if (!query.exec(kind == Exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE")))
        qFatal("cannot lock %s: %s", qPrintable(databaseFile), qPrintable(query.lastError().text()));
}

LockHolder::~LockHolder()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

ProcessLockHolder::ProcessLockHolder(const QString &databaseFile)
    : m_shell(std::make_unique<QProcess>())
{
    m_shell->setProcessChannelMode(QProcess::MergedChannels);
    m_shell->start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), databaseFile});
    if (!m_shell->waitForStarted(10000))
        return;
    m_shell->write("PRAGMA busy_timeout = 10000;\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray said;
    while (!said.contains("held") && m_shell->waitForReadyRead(10000))
        said += m_shell->readAll();
    m_held = said.contains("held") && !said.contains("Error");
}

ProcessLockHolder::~ProcessLockHolder()
{
    release();
}

void ProcessLockHolder::release()
{
    if (!m_shell || m_shell->state() == QProcess::NotRunning)
        return;
    m_shell->write("ROLLBACK;\n.quit\n");
    m_shell->closeWriteChannel();
    if (!m_shell->waitForFinished(10000))
        m_shell->kill();
    m_shell->waitForFinished(10000);
    m_held = false;
}

} // namespace SqlHelpers
