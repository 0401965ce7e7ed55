#include "ResultOutbox.h"

#include "Fields.h"
#include "StoreError.h"
#include "TableCursor.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

QString &overriddenPath()
{
    static QString path;
    return path;
}

const QString Kind[] = {QStringLiteral("text"), QStringLiteral("integer"), QStringLiteral("date")};

QByteArray encode(const PendingResult &result)
{
    QJsonArray fields;
    for (const auto &[name, value] : result.fields) {
        const int type = value.typeId();
        const bool isDate = type == QMetaType::QDate;
        const bool isNumber = type == QMetaType::Int || type == QMetaType::LongLong;
        fields.append(QJsonArray{name, isDate ? Kind[2] : isNumber ? Kind[1] : Kind[0],
                                 isDate ? value.toDate().toString(Qt::ISODate) : value.toString()});
    }
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

PendingResult decode(const QString &uuid, const QByteArray &record)
{
    PendingResult result{uuid, {}};
    for (const QJsonValue &entry : QJsonDocument::fromJson(record).array()) {
        const QJsonArray field = entry.toArray();
        const QString kind = field.at(1).toString();
        const QString text = field.at(2).toString();
        const QVariant value = kind == Kind[2] ? QVariant(QDate::fromString(text, Qt::ISODate))
                               : kind == Kind[1] ? QVariant(text.toLongLong())
                                                 : QVariant(text);
        result.fields.append({field.at(0).toString(), value});
    }
    return result;
}

// A connection to the outbox file for the length of one operation.
class OutboxConnection
{
public:
    OutboxConnection(const QString &filePath, bool create)
        : m_name(QStringLiteral("ustoyan-outbox:") + filePath)
    {
        if (create && !QDir().mkpath(QFileInfo(filePath).absolutePath()))
            fail(QStringLiteral("не удалось создать папку «%1»").arg(QDir::toNativeSeparators(QFileInfo(filePath).absolutePath())));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(filePath);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!m_db.open())
            fail(m_db.lastError().text());
        run(QStringLiteral("PRAGMA synchronous = FULL"));
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS Kept (Seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "Uuid TEXT NOT NULL UNIQUE, Record TEXT NOT NULL)"));
    }
    ~OutboxConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlQuery run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(m_db);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            fail(query.lastError().text());
        return query;
    }

private:
    [[noreturn]] void fail(const QString &detail) const
    {
        throw StoreError(QStringLiteral("Не удалось сохранить результат обследования для последующей записи: %1").arg(detail));
    }

    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

ResultOutbox::ResultOutbox(QString filePath)
    : m_filePath(std::move(filePath))
{
}

ResultOutbox ResultOutbox::standard()
{
    return ResultOutbox(standardPath());
}

QString ResultOutbox::standardPath()
{
    if (!overriddenPath().isEmpty())
        return overriddenPath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("outbox.sqlite"));
}

void ResultOutbox::overridePathForTesting(const QString &filePath)
{
    overriddenPath() = filePath;
}

void ResultOutbox::keep(const PendingResult &result) const
{
    OutboxConnection outbox(m_filePath, true);
    outbox.run(QStringLiteral("INSERT OR IGNORE INTO Kept (Uuid, Record) VALUES (?, ?)"), {result.uuid, encode(result)});
}

QList<PendingResult> ResultOutbox::pending() const
{
    QList<PendingResult> results;
    if (!QFileInfo::exists(m_filePath))
        return results;
    OutboxConnection outbox(m_filePath, false);
    QSqlQuery query = outbox.run(QStringLiteral("SELECT Uuid, Record FROM Kept ORDER BY Seq"));
    while (query.next())
        results.append(decode(query.value(0).toString(), query.value(1).toByteArray()));
    return results;
}

int ResultOutbox::deliverTo(TableCursor &results) const
{
    const QList<PendingResult> kept = pending();
    if (kept.isEmpty())
        return 0;
    OutboxConnection outbox(m_filePath, false);
    int delivered = 0;
    for (const PendingResult &result : kept) {
        results.insertIfAbsent(ResultField::Uuid, result.fields);
        outbox.run(QStringLiteral("DELETE FROM Kept WHERE Uuid = ?"), {result.uuid});
        ++delivered;
    }
    return delivered;
}

int ResultOutbox::tryDeliverTo(TableCursor &results) const noexcept
{
    if (!results.isOpen())
        return 0;
    try {
        return deliverTo(results);
    } catch (...) {
        return 0;
    }
}
