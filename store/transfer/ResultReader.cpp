#include "ResultReader.h"

#include "Fields.h"
#include "SqliteCatalog.h"
#include "StoreError.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace {

sqlite3 *handleOf(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StoreError::database(QStringLiteral("соединение не с базой SQLite"));
    sqlite3 *const connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw StoreError::database(QStringLiteral("соединение закрыто"));
    return connection;
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

ResultReader::ResultReader(QSqlDatabase &db, const QStringList &fields, const ResultFilter &filter)
    : m_handle(handleOf(db))
    , m_filter(filter)
{
    const QStringList stored = SqliteCatalog::columns(db, Tables::Results);
    QStringList selected;
    for (const QString &field : fields)
        selected << (stored.contains(field, Qt::CaseInsensitive) ? SqliteCatalog::quoted(field) : QStringLiteral("NULL"));
    m_rows = prepare(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                         .arg(selected.join(QLatin1String(", ")), SqliteCatalog::quoted(Tables::Results), whereClause(),
                              SqliteCatalog::quoted(ResultField::NN)));
}

ResultReader::~ResultReader()
{
    sqlite3_finalize(m_rows);
}

QString ResultReader::whereClause() const
{
    // Dates are stored as yyyy-MM-dd text, so text comparison orders them.
    QStringList conditions;
    if (m_filter.from)
        conditions << QStringLiteral("%1 >= ?").arg(SqliteCatalog::quoted(ResultField::DAT));
    if (m_filter.to)
        conditions << QStringLiteral("%1 <= ?").arg(SqliteCatalog::quoted(ResultField::DAT));
    if (m_filter.unit)
        conditions << QStringLiteral("%1 = ?").arg(SqliteCatalog::quoted(ResultField::CH));
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
}

sqlite3_stmt *ResultReader::prepare(const QString &sql) const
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
    return statement;
}

qint64 ResultReader::count()
{
    sqlite3_stmt *statement = prepare(QStringLiteral("SELECT count(*) FROM %1%2").arg(SqliteCatalog::quoted(Tables::Results), whereClause()));
    const qint64 total = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return total;
}

bool ResultReader::next()
{
    const int status = sqlite3_step(m_rows);
    if (status == SQLITE_ROW)
        return true;
    if (status == SQLITE_DONE)
        return false;
    throw StoreError::database(QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

StoredValue ResultReader::value(int field) const
{
    StoredValue value;
    switch (sqlite3_column_type(m_rows, field)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        value.type = StoredValue::Type::Integer;
        value.integer = sqlite3_column_int64(m_rows, field);
        break;
    case SQLITE_FLOAT:
        value.type = StoredValue::Type::Real;
        value.real = sqlite3_column_double(m_rows, field);
        break;
    default: { // text, or a blob read as text
        value.type = StoredValue::Type::Text;
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_rows, field));
        value.text = QByteArrayView(text, sqlite3_column_bytes(m_rows, field));
        break;
    }
    }
    return value;
}
