#include "store/database/SqliteRows.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QTime>

#include <sqlite3.h>

#include <memory>

namespace {

sqlite3 *connectionOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QSqlError errorOf(sqlite3 *connection, const QString &what, int code)
{
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(connection)), QSqlError::StatementError, QString::number(code));
}

int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A value bound as Qt's driver binds it.
int bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(statement, index, value.toTime().toString(u"hh:mm:ss.zzz"));
    default:
        return bindText(statement, index, value.toString());
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)), sqlite3_column_bytes(statement, column));
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    }
}

struct Finalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

} // namespace

namespace SqliteRows {

bool applies(const QSqlDatabase &db)
{
    return connectionOf(db) != nullptr;
}

bool read(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QList<QVector<QVariant>> &rows,
          QSqlError &error)
{
    sqlite3 *connection = connectionOf(db);
    if (!connection) {
        error = QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("Driver not loaded"),
                          QSqlError::ConnectionError);
        return false;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    int code = sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &prepared, nullptr);
    std::unique_ptr<sqlite3_stmt, Finalize> statement(prepared);
    if (code != SQLITE_OK) {
        error = errorOf(connection, QStringLiteral("Unable to execute statement"), code);
        return false;
    }
    if (sqlite3_bind_parameter_count(prepared) != values.size()) {
        error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        if ((code = bind(prepared, i + 1, values[i])) != SQLITE_OK) {
            error = errorOf(connection, QStringLiteral("Unable to bind parameters"), code);
            return false;
        }
    const int columns = sqlite3_column_count(prepared);
    while ((code = sqlite3_step(prepared)) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = columnValue(prepared, c);
        rows.append(std::move(row));
    }
    if (code != SQLITE_DONE) {
        code = sqlite3_reset(prepared);
        error = errorOf(connection, QStringLiteral("Unable to fetch row"), code);
        return false;
    }
    return true;
}

} // namespace SqliteRows
