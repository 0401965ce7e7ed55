#include "store/database/server/ServerStatement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

#include <libpq-fe.h>

#include <vector>

namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.oid), as the server sends them.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700
};

QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case BoolOid:
        return QMetaType(QMetaType::Bool);
    case ByteaOid:
        return QMetaType(QMetaType::QByteArray);
    case Int8Oid:
        return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return QMetaType(QMetaType::Int);
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return QMetaType(QMetaType::Double);
    case DateOid:
        return QMetaType(QMetaType::QDate);
    case TimeOid:
        return QMetaType(QMetaType::QTime);
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType(QMetaType::QDateTime);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// The server's ISO form ("2024-05-06 07:08:09.5+03") as Qt reads ISO 8601.
QDateTime dateTime(QString text)
{
    if (text.size() > 10 && text[10] == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    const qsizetype sign = qMax(text.lastIndexOf(QLatin1Char('+')), text.lastIndexOf(QLatin1Char('-')));
    if (sign > 10 && text.size() - sign == 3)
        text += QStringLiteral(":00");
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// A finished libpq result read through QSqlQuery, row by row.
class ServerRows final : public QSqlResult
{
public:
    ServerRows(const QSqlDriver *driver, PGresult *result)
        : QSqlResult(driver)
        , m_result(result)
    {
        setForwardOnly(true);
        setActive(true);
        setSelect(PQresultStatus(m_result) == PGRES_TUPLES_OK);
        setAt(QSql::BeforeFirstRow);
    }
    ~ServerRows() override { PQclear(m_result); }

protected:
    QVariant data(int column) override
    {
        const QMetaType type = metaTypeOf(PQftype(m_result, column));
        if (PQgetisnull(m_result, at(), column))
            return QVariant(type);
        const char *text = PQgetvalue(m_result, at(), column);
        switch (type.id()) {
        case QMetaType::Bool:
            return text[0] == 't';
        case QMetaType::QByteArray: {
            size_t length = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
            const QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return value;
        }
        case QMetaType::LongLong:
            return QByteArray(text).toLongLong();
        case QMetaType::Int:
            return QByteArray(text).toInt();
        case QMetaType::Double:
            // A numeric keeps all its digits as text, as Qt's driver gives it.
            if (PQftype(m_result, column) == NumericOid)
                return QString::fromLatin1(text);
            return QByteArray(text).toDouble();
        case QMetaType::QDate:
            return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
        case QMetaType::QTime:
            return QTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
        case QMetaType::QDateTime:
            return dateTime(QString::fromLatin1(text));
        default:
            return QString::fromUtf8(text, PQgetlength(m_result, at(), column));
        }
    }
    bool isNull(int column) override { return PQgetisnull(m_result, at(), column); }
    bool reset(const QString &) override { return false; }
    bool fetch(int row) override
    {
        if (row < 0 || row >= PQntuples(m_result))
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(PQntuples(m_result) - 1); }
    int size() override { return isSelect() ? PQntuples(m_result) : -1; }
    int numRowsAffected() override { return QByteArray(PQcmdTuples(m_result)).toInt(); }
    // Made once: a query reading values by name asks for it at every value.
    QSqlRecord record() const override
    {
        if (m_record.isEmpty())
            for (int c = 0; c < PQnfields(m_result); ++c)
                m_record.append(QSqlField(QString::fromUtf8(PQfname(m_result, c)), metaTypeOf(PQftype(m_result, c))));
        return m_record;
    }

private:
    PGresult *m_result;
    mutable QSqlRecord m_record;
};

// A value as a parameter in libpq's text form (bytes in the binary form); no entry for NULL.
struct Parameter
{
    QByteArray data;
    bool null = false;
    bool binary = false;
};

Parameter parameter(const QVariant &value)
{
    if (value.isNull())
        return {{}, true, false};
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return {value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false")};
    case QMetaType::QByteArray:
        return {value.toByteArray(), false, true};
    case QMetaType::QDate:
        return {value.toDate().toString(Qt::ISODate).toLatin1()};
    case QMetaType::QTime:
        return {value.toTime().toString(Qt::ISODateWithMs).toLatin1()};
    case QMetaType::QDateTime:
        return {value.toDateTime().toString(Qt::ISODateWithMs).toLatin1()};
    case QMetaType::Double:
    case QMetaType::Float:
        return {QByteArray::number(value.toDouble(), 'g', 17)};
    default:
        return {value.toString().toUtf8()};
    }
}

// Qt's driver names the type by libpq's typedef or by the struct behind it, depending on its build.
bool handsOutLibpq(const QVariant &handle)
{
    return handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0);
}


QSqlError errorOf(PGconn *connection, const PGresult *result)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection)).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    if (PQstatus(connection) == CONNECTION_BAD)
        state = QStringLiteral("08006"); // connection_failure: whatever the server said last, it is gone
    return QSqlError(QStringLiteral("QPSQL: Unable to execute statement"), text, QSqlError::StatementError, state);
}

QSqlError noConnection()
{
    return QSqlError(QStringLiteral("QPSQL: no connection"), QStringLiteral("connection not open"), QSqlError::ConnectionError,
                     QStringLiteral("08003")); // connection_does_not_exist
}

bool succeeded(const PGresult *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

namespace ServerStatement {

bool applies(const QSqlDatabase &db)
{
    return db.driver() && handsOutLibpq(db.driver()->handle());
}

PGconn *connectionOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handsOutLibpq(handle) ? *static_cast<PGconn *const *>(handle.data()) : nullptr;
}

bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QSqlQuery &rows, QSqlError &error)
{
    PGconn *connection = connectionOf(db);
    if (!connection) {
        error = noConnection();
        return false;
    }
    std::vector<Parameter> parameters;
    parameters.reserve(values.size());
    for (const QVariant &value : values)
        parameters.push_back(parameter(value));
    std::vector<const char *> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Parameter &p : parameters) {
        data.push_back(p.null ? nullptr : p.data.constData());
        lengths.push_back(int(p.data.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    const QByteArray text = sql.toUtf8();
    // Without values the simple protocol: one round trip too, and settings and transaction
    // control go as they are.
    PGresult *result = parameters.empty() ? PQexec(connection, text.constData())
                                          : PQexecParams(connection, text.constData(), int(parameters.size()), nullptr,
                                                         data.data(), lengths.data(), formats.data(), 0);
    if (!succeeded(result)) {
        error = errorOf(connection, result);
        PQclear(result);
        return false;
    }
    rows = QSqlQuery(new ServerRows(db.driver(), result));
    return true;
}

bool runAll(const QSqlDatabase &db, const QStringList &statements, QList<QSqlQuery> &results, QSqlError &error)
{
    PGconn *connection = connectionOf(db);
    if (!connection) {
        error = noConnection();
        return false;
    }
    if (PQtransactionStatus(connection) != PQTRANS_IDLE) {
        error = QSqlError(QStringLiteral("QPSQL: a transaction is open"), QString(), QSqlError::StatementError,
                          QStringLiteral("25001")); // active_sql_transaction
        return false;
    }
    // The simple protocol takes several statements in one message and answers each in turn.
    if (!PQsendQuery(connection, statements.join(QStringLiteral("; ")).toUtf8().constData())) {
        error = errorOf(connection, nullptr);
        return false;
    }
    bool failed = false;
    while (PGresult *result = PQgetResult(connection)) {
        if (!failed && succeeded(result)) {
            results << QSqlQuery(new ServerRows(db.driver(), result));
            continue;
        }
        if (!failed)
            error = errorOf(connection, result);
        failed = true;
        PQclear(result);
    }
    if (failed && PQtransactionStatus(connection) == PQTRANS_INERROR)
        PQclear(PQexec(connection, "ROLLBACK"));
    return !failed;
}

} // namespace ServerStatement
