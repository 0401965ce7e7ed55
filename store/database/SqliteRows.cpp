/*
 * Reads rows straight from the SQLite handle inside Qt's driver, bypassing QSqlQuery. A read finds
 * the handle, gets a prepared statement through a Statement object, binds the values, steps to the
 * end and turns each column into a QVariant. Prepared statements live in one process-wide table
 * under a mutex, and a statement in use is out of that table. Only connections announced by
 * keepStatements() keep any; forget() finalizes them and has to come while the connection is still
 * open, since a closed one yields no handle to look them up by.
 */
#include "store/database/SqliteRows.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QTime>

#include <sqlite3.h>

#include <map>

namespace {

using SqliteRows::bindText;
using SqliteRows::connectionOf;

// SQLite's message describes the latest call on the connection, so this has to run before anything
// else touches it. In read() the Statement is still alive then; its reset or finalize comes after.
QSqlError errorOf(sqlite3 *connection, const QString &what, int code)
{
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(connection)), QSqlError::StatementError, QString::number(code));
}

// A value bound as Qt's driver binds it.
int bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // A variant made from a type alone, like the one columnValue() gives for NULL, is null too and
    // goes back as NULL.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, because `bytes` is gone once this
        // returns.
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    // An unsigned 3000000000 does not fit the 32-bit call, so it is widened to 64 bits.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(statement, index, value.toTime().toString(u"hh:mm:ss.zzz"));
    // Whatever has no case above goes as text, a QDate for instance as 2024-03-05.
    default:
        return bindText(statement, index, value.toString());
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    // The type is that of this value, not of the column's declaration, and is asked before any
    // conversion, after which SQLite no longer defines it.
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
        // The length comes in bytes of UTF-8: a text of two Cyrillic letters has 4 bytes and
        // becomes 2 characters. Passing it also keeps text after an embedded zero.
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    }
}

// The statements kept prepared, by connection and text. Parsing a cursor's reads took as long as
// running them. A connection keeps only so many; more, and it starts again.
class KeptStatements
{
public:
    static KeptStatements &instance()
    {
        static KeptStatements kept;
        return kept;
    }

    void keepFor(sqlite3 *connection)
    {
        const QMutexLocker lock(&m_mutex);
        // A second call for the same connection leaves the statements it already has untouched.
        m_kept.try_emplace(connection);
    }

    void forget(sqlite3 *connection)
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_kept.find(connection);
        if (found == m_kept.end())
            return;
        finalizeAll(found->second);
        m_kept.erase(found);
    }

    // The kept statement for `sql`, taken out while it is in use; null when none is kept.
    sqlite3_stmt *take(sqlite3 *connection, const QString &sql, bool &kept)
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_kept.find(connection);
        kept = found != m_kept.end();
        // Taking the statement out of the hash prevents two reads from stepping it at once. `kept`
        // tells whether the connection keeps statements, not whether this text was found.
        return kept ? found->second.take(sql) : nullptr;
    }

    // Gives a statement back after use (reset, its values unbound), or finalizes it when its
    // connection keeps none.
    void giveBack(sqlite3 *connection, const QString &sql, sqlite3_stmt *statement)
    {
        // Done before locking, as the statement is out of the table and belongs to this caller
        // alone. Without the reset SQLite would refuse new values at the next read.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        const QMutexLocker lock(&m_mutex);
        const auto found = m_kept.find(connection);
        if (found == m_kept.end()) {
            sqlite3_finalize(statement);
            return;
        }
        // With 64 texts kept, the next one given back finalizes them all and becomes the only one
        // kept.
        if (found->second.size() >= MostKept)
            finalizeAll(found->second);
        // Two overlapping reads of one text each have a statement, as the second found none and
        // prepared its own. The later one given back replaces the earlier, which would otherwise
        // leak.
        if (sqlite3_stmt *other = found->second.value(sql))
            sqlite3_finalize(other);
        found->second.insert(sql, statement);
    }

private:
    static constexpr int MostKept = 64;
    using Statements = QHash<QString, sqlite3_stmt *>;

    // The caller holds the mutex.
    static void finalizeAll(Statements &statements)
    {
        for (sqlite3_stmt *statement : std::as_const(statements))
            sqlite3_finalize(statement);
        statements.clear();
    }

    QMutex m_mutex;
    // An entry, even an empty one, is what marks a connection as keeping statements.
    std::map<sqlite3 *, Statements> m_kept;
};

// A statement prepared for one read, kept afterwards where its connection keeps them.
class Statement
{
public:
    Statement(sqlite3 *connection, const QString &sql)
        : m_connection(connection)
        , m_sql(sql)
        , m_statement(KeptStatements::instance().take(connection, sql, m_kept))
    {
    }
    // A failed prepare leaves a null statement, which sqlite3_finalize ignores.
    ~Statement()
    {
        if (m_statement && m_kept)
            KeptStatements::instance().giveBack(m_connection, m_sql, m_statement);
        else
            sqlite3_finalize(m_statement);
    }
    // A copy would give back or finalize the same statement twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int prepare()
    {
        if (m_statement)
            return SQLITE_OK;
        const QByteArray text = m_sql.toUtf8();
        // Statements prepared by the v2 call are recompiled by SQLite itself after a schema
        // change, so a kept one stays usable.
        return sqlite3_prepare_v2(m_connection, text.constData(), int(text.size()), &m_statement, nullptr);
    }
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3 *m_connection;
    QString m_sql;
    // Has to stay declared before m_statement: members are initialized in this order, and take()
    // sets this flag while m_statement is being initialized.
    bool m_kept = false;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

namespace SqliteRows {

sqlite3 *connectionOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds the pointer itself, so its data is the address of a sqlite3 pointer.
    return *static_cast<sqlite3 *const *>(handle.constData());
}

int bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool applies(const QSqlDatabase &db)
{
    return connectionOf(db) != nullptr;
}

void keepStatements(const QSqlDatabase &db)
{
    if (sqlite3 *connection = connectionOf(db))
        KeptStatements::instance().keepFor(connection);
}

void forget(const QSqlDatabase &db)
{
    if (sqlite3 *connection = connectionOf(db))
        KeptStatements::instance().forget(connection);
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
    Statement statement(connection, sql);
    int code = statement.prepare();
    sqlite3_stmt *const prepared = statement.get();
    if (code != SQLITE_OK) {
        error = errorOf(connection, QStringLiteral("Unable to execute statement"), code);
        return false;
    }
    // SQLite would take a value left unbound as NULL without complaint, so the counts are compared
    // first.
    if (sqlite3_bind_parameter_count(prepared) != values.size()) {
        error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
        return false;
    }
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i)
        if ((code = bind(prepared, i + 1, values[i])) != SQLITE_OK) {
            error = errorOf(connection, QStringLiteral("Unable to bind parameters"), code);
            return false;
        }
    const int columns = sqlite3_column_count(prepared);
    // Rows go into the caller's list as they arrive, so after a failure part way it may already
    // hold some.
    while ((code = sqlite3_step(prepared)) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = columnValue(prepared, c);
        rows.append(std::move(row));
    }
    if (code != SQLITE_DONE) {
        // The reset returns the failed step's code again, and the message is read after it.
        code = sqlite3_reset(prepared);
        error = errorOf(connection, QStringLiteral("Unable to fetch row"), code);
        return false;
    }
    return true;
}

} // namespace SqliteRows
