#include "store/transfer/SqliteResultReader.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Dialect.h"
#include "store/database/SqliteRows.h"
#include "store/transfer/FollowUpColumns.h"
#include "store/transfer/SqliteCatalog.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace {

sqlite3 *handleOf(QSqlDatabase &db)
{
    if (qstrcmp(db.driver()->handle().typeName(), "sqlite3*") != 0)
        throw StoreError::database(QStringLiteral("соединение не с базой SQLite"));
    sqlite3 *const connection = SqliteRows::connectionOf(db);
    if (!connection)
        throw StoreError::database(QStringLiteral("соединение закрыто"));
    return connection;
}

using SqliteRows::bindText;

} // namespace

SqliteResultReader::SqliteResultReader(const QString &folder, const QStringList &fields, const ResultFilter &filter)
    : m_connection(folder, FolderConnection::Access::ReadOnly)
    , m_handle(handleOf(m_connection.database()))
    , m_filter(filter)
    , m_fieldCount(static_cast<int>(fields.size()))
{
    // The results stored before the reading began: rows the program adds meanwhile wait for the
    // next export, and the count agrees with the rows.
    sqlite3_stmt *last = prepare(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1").arg(Dialect::quoted(Tables::Results)));
    m_lastAtStart = sqlite3_step(last) == SQLITE_ROW ? sqlite3_column_int64(last, 0) : 0;
    sqlite3_finalize(last);
    const QStringList stored = SqliteCatalog::columns(m_connection.database(), Tables::Results);
    const bool followUpKept = SqliteCatalog::hasTable(m_connection.database(), Tables::FollowUp);
    for (const QString &field : fields) {
        const std::optional<QString> followUp = FollowUpColumns::expression(field, Dialect::quoted(Tables::Results));
        if (stored.contains(field, Qt::CaseInsensitive))
            m_selected << Dialect::quoted(field);
        else
            m_selected << (followUp && followUpKept ? *followUp : QStringLiteral("NULL"));
    }
    // The row id (the record number) follows the fields: where the next chunk starts.
    m_rows = prepare(QStringLiteral("SELECT %1, rowid FROM %2%3 AND rowid > ? ORDER BY rowid LIMIT %4")
                         .arg(m_selected.join(QLatin1String(", ")), Dialect::quoted(Tables::Results), whereClause())
                         .arg(ChunkRows));
    startChunk();
}

void SqliteResultReader::startChunk()
{
    sqlite3_reset(m_rows); // ends the chunk's read: a writer may have its turn here
    sqlite3_bind_int64(m_rows, sqlite3_bind_parameter_count(m_rows), m_lastRowId); // the last parameter
    m_rowsInChunk = 0;
}

SqliteResultReader::~SqliteResultReader()
{
    sqlite3_finalize(m_rows);
}

QString SqliteResultReader::whereClause() const
{
    // Dates are stored as yyyy-MM-dd text, so text comparison orders them.
    QStringList conditions{QStringLiteral("rowid <= %1").arg(m_lastAtStart)};
    if (m_filter.from)
        conditions << QStringLiteral("%1 >= ?").arg(Dialect::quoted(ResultField::DAT));
    if (m_filter.to)
        conditions << QStringLiteral("%1 <= ?").arg(Dialect::quoted(ResultField::DAT));
    if (m_filter.unit)
        conditions << QStringLiteral("%1 = ?").arg(Dialect::quoted(ResultField::CH));
    if (m_filter.fieldEquals)
        conditions << QStringLiteral("%1 = ?").arg(Dialect::quoted(m_filter.fieldEquals->field));
    return QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
}

sqlite3_stmt *SqliteResultReader::prepare(const QString &sql) const
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_handle, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw StoreError::database(QString::fromUtf8(sqlite3_errmsg(m_handle)));
    }
    int index = 0;
    if (m_filter.from)
        bindText(statement, ++index, m_filter.from->toString(Qt::ISODate));
    if (m_filter.to)
        bindText(statement, ++index, m_filter.to->toString(Qt::ISODate));
    if (m_filter.unit)
        bindText(statement, ++index, *m_filter.unit);
    if (m_filter.fieldEquals)
        bindText(statement, ++index, m_filter.fieldEquals->value);
    return statement;
}

qint64 SqliteResultReader::count()
{
    sqlite3_stmt *statement = prepare(QStringLiteral("SELECT count(*) FROM %1%2").arg(Dialect::quoted(Tables::Results), whereClause()));
    const qint64 total = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return total;
}

// A text's length in bytes is its length as a blob; a number counts by its decimal text.
ResultSource::Extent SqliteResultReader::extent(const std::vector<int> &fields)
{
    QStringList measures{QStringLiteral("count(*)")};
    for (const int field : fields)
        measures << QStringLiteral("coalesce(max(length(CAST(%1 AS BLOB))), 0)").arg(m_selected.at(field));
    sqlite3_stmt *statement =
        prepare(QStringLiteral("SELECT %1 FROM %2%3").arg(measures.join(QLatin1String(", ")), Dialect::quoted(Tables::Results), whereClause()));
    Extent extent;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        extent.rows = sqlite3_column_int64(statement, 0);
        for (int i = 1; i <= static_cast<int>(fields.size()); ++i)
            extent.longest.push_back(sqlite3_column_int64(statement, i));
    }
    const int status = sqlite3_finalize(statement);
    if (status != SQLITE_OK || extent.longest.size() != fields.size())
        throw StoreError::database(QString::fromUtf8(sqlite3_errmsg(m_handle)));
    return extent;
}

bool SqliteResultReader::next()
{
    for (;;) {
        const int status = sqlite3_step(m_rows);
        if (status == SQLITE_ROW) {
            ++m_rowsInChunk;
            m_lastRowId = sqlite3_column_int64(m_rows, m_fieldCount);
            return true;
        }
        if (status != SQLITE_DONE)
            throw StoreError::database(QString::fromUtf8(sqlite3_errmsg(m_handle)));
        if (m_rowsInChunk < ChunkRows)
            return false;
        startChunk();
        if (!goOnAfterChunk())
            return false;
    }
}

// The column read once, then its parts from the value: each sqlite3_column_ call takes the
// connection's lock, three per field of a million rows, and no other thread uses this connection.
StoredValue SqliteResultReader::value(int field) const
{
    StoredValue value;
    sqlite3_value *const stored = sqlite3_column_value(m_rows, field);
    switch (sqlite3_value_type(stored)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        value.type = StoredValue::Type::Integer;
        value.integer = sqlite3_value_int64(stored);
        break;
    case SQLITE_FLOAT:
        value.type = StoredValue::Type::Real;
        value.real = sqlite3_value_double(stored);
        break;
    default: { // text, or a blob read as text
        value.type = StoredValue::Type::Text;
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(stored));
        value.text = QByteArrayView(text, sqlite3_value_bytes(stored));
        break;
    }
    }
    return value;
}
