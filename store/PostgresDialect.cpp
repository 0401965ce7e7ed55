#include "store/PostgresDialect.h"

#include "store/Fields.h"
#include "store/Schema.h"
#include "store/server/ServerFailure.h"

#include <QUuid>

namespace {

QString q(const QString &identifier)
{
    return Dialect::quoted(identifier);
}

const QLatin1String VersionTable{"UstoyanSchema"};
const QLatin1String VersionField{"Version"};
const QLatin1String CountTable{"UstoyanRowCount"};
const QLatin1String CountField{"Rows"};
const QLatin1String StoredBy{"StoredBy"};
const QLatin1String SeatRun{"SeatRun"};
const QLatin1String RunSetting{"ustoyan.seat_run"};

} // namespace

QString PostgresDialect::typeName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return QStringLiteral("integer");
    case FieldKind::Date:
        return QStringLiteral("date");
    case FieldKind::Text:
        break;
    }
    return QStringLiteral("text");
}

namespace {

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString columnList(const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names << q(column);
    return names.join(QLatin1Char(','));
}

} // namespace

QString PostgresDialect::runId()
{
    static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

QString PostgresDialect::keyColumn(const TableDef &def) const
{
    return def.name.compare(Tables::Results, Qt::CaseInsensitive) == 0 ? QString(ResultField::NN)
                                                                        : QString(RegisterField::Id);
}

bool PostgresDialect::isHiddenColumn(const QString &column) const
{
    return column.compare(StoredBy, Qt::CaseInsensitive) == 0 || column.compare(SeatRun, Qt::CaseInsensitive) == 0;
}

QString PostgresDialect::seatRestriction(const TableDef &def) const
{
    if (def.name.compare(Tables::Results, Qt::CaseInsensitive) != 0)
        return {};
    return QStringLiteral("%1 = current_setting('%2', true)").arg(q(SeatRun), RunSetting);
}

QString PostgresDialect::tableLookupSql() const
{
    return QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                          "AND lower(tablename) = lower(?) ORDER BY tablename LIMIT 1");
}

QString PostgresDialect::columnsSql() const
{
    return QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_catalog.pg_attribute "
                          "WHERE attrelid = to_regclass(quote_ident(?)) AND attnum > 0 AND NOT attisdropped ORDER BY attnum");
}

QString PostgresDialect::schemaVersionSql() const
{
    return QStringLiteral("SELECT max(%1) FROM %2").arg(q(VersionField), q(VersionTable));
}

QStringList PostgresDialect::setSchemaVersionSql(int version) const
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 integer NOT NULL)").arg(q(VersionTable), q(VersionField)),
            QStringLiteral("DELETE FROM %1").arg(q(VersionTable)),
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(q(VersionTable)).arg(version)};
}

// Every commit waits for the server's write-ahead log to reach its disk. The run's identifier
// is a setting of the session too, so the server stamps each stored result with it.
QList<Dialect::Setting> PostgresDialect::durabilitySettings() const
{
    return {{QStringLiteral("SET synchronous_commit = on"), QStringLiteral("SHOW synchronous_commit"), QStringLiteral("on")},
            {QStringLiteral("SET %1 = '%2'").arg(RunSetting, runId()), QStringLiteral("SHOW %1").arg(RunSetting), runId()}};
}

QString PostgresDialect::readProbeSql() const
{
    return QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
}

// A read-write transaction (refused by a read-only server) in which the role's right to add
// to the register and the results is checked; it writes nothing. A seat may add but not change,
// so adding is what is asked.
QStringList PostgresDialect::writeProbeSql(int) const
{
    return {QStringLiteral("BEGIN READ WRITE"),
            QStringLiteral("DO $$ BEGIN IF NOT (has_table_privilege(%1, 'INSERT') AND has_table_privilege(%2, 'INSERT')) "
                           "THEN RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege', "
                           "MESSAGE = 'no right to add records to ' || %1 || ' and ' || %2; END IF; END $$")
                .arg(literal(q(Tables::Register)), literal(q(Tables::Results))),
            QStringLiteral("ROLLBACK")};
}

QStringList PostgresDialect::beginSnapshotSql() const
{
    return {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")};
}

QString PostgresDialect::endSnapshotSql() const
{
    return QStringLiteral("COMMIT");
}

QString PostgresDialect::insertSql(const QString &table, const QString &key, const QStringList &columns) const
{
    const QString returning = QStringLiteral(" RETURNING ") + q(key);
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(q(table)) + returning;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(q(table), columnList(columns), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')))
        + returning;
}

QString PostgresDialect::insertIfAbsentSql(const QString &table, const QStringList &columns, const QString &uniqueColumn) const
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO NOTHING")
        .arg(q(table), columnList(columns), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')),
             q(uniqueColumn));
}

QString PostgresDialect::keptCountSql() const
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(CountField), q(CountTable), q(RowCountField::TableName));
}

// The counting function runs with its owner's rights, so a seat that may only add records keeps
// the count right too. Because it runs with those rights it trusts nothing a session can change:
// every table it touches is named with its schema, its search path is that schema with the
// session's temporary tables last, it counts rows of its own schema's tables only (never a
// temporary table it was attached to), and only its owner may call it or attach it.
QStringList PostgresDialect::countingFunctionSql()
{
    const QString counts = QStringLiteral("%1$I.") + q(CountTable);
    const QString body =
        QStringLiteral("BEGIN IF TG_TABLE_SCHEMA IS DISTINCT FROM %1$L THEN "
                       "RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege', MESSAGE = 'only the program''s own tables are counted'; "
                       "END IF; IF TG_OP = 'INSERT' THEN UPDATE ")
        + counts + QStringLiteral(" SET %1 = %1 + 1 WHERE %2 = TG_TABLE_NAME; ELSE UPDATE ").arg(q(CountField), q(RowCountField::TableName))
        + counts + QStringLiteral(" SET %1 = %1 - 1 WHERE %2 = TG_TABLE_NAME; END IF; RETURN NULL; END").arg(q(CountField), q(RowCountField::TableName));
    // Written by the server itself, so the schema of the connection (where the tables are) is
    // fixed in the function as a constant.
    return {QStringLiteral("DO $do$ BEGIN EXECUTE format($f$CREATE OR REPLACE FUNCTION %1$I.ustoyan_count_rows() RETURNS trigger "
                           "LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1$I, pg_temp AS $b$")
                + body
                + QStringLiteral("$b$$f$, current_schema()); "
                                 "EXECUTE format('REVOKE ALL ON FUNCTION %I.ustoyan_count_rows() FROM PUBLIC', current_schema()); END $do$")};
}

QStringList PostgresDialect::keptCountSetupSql(const QString &tableName, const QString &storedName) const
{
    const QString counts = q(CountTable);
    return countingFunctionSql() + QStringList{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 text PRIMARY KEY, %3 bigint NOT NULL)")
            .arg(counts, q(RowCountField::TableName), q(CountField)),
        QStringLiteral("INSERT INTO %1 VALUES (%2, (SELECT count(*) FROM %3)) ON CONFLICT (%4) DO UPDATE SET %5 = EXCLUDED.%5")
            .arg(counts, literal(tableName), q(storedName), q(RowCountField::TableName), q(CountField)),
        QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER INSERT OR DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION ustoyan_count_rows()")
            .arg(q(tableName + QStringLiteral("_count")), q(storedName)),
    };
}

QString PostgresDialect::uniqueIndexSql(const QString &storedName, const QString &column) const
{
    if (column.isEmpty())
        return {};
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(q(storedName + QLatin1Char('_') + column), q(storedName), q(column));
}

QStringList PostgresDialect::createTableSql(const TableDef &def) const
{
    const QString key = keyColumn(def);
    QStringList columns{q(key) + QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")};
    for (const FieldDef &field : def.fields)
        if (field.name.compare(key, Qt::CaseInsensitive) != 0)
            columns << q(field.name) + QLatin1Char(' ') + typeName(field.kind);
    if (def.name.compare(Tables::Results, Qt::CaseInsensitive) == 0) {
        // Filled by the server: the role that stored the result, and the program run.
        columns << q(StoredBy) + QStringLiteral(" text NOT NULL DEFAULT session_user")
                << q(SeatRun) + QStringLiteral(" text DEFAULT current_setting('%1', true)").arg(RunSetting);
    }
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)").arg(q(def.name), columns.join(QStringLiteral(", ")))};
    statements << uniqueIndexSql(def.name, def.uniqueField) << keptCountSetupSql(def.name, def.name);
    statements.removeAll(QString());
    return statements;
}

QString PostgresDialect::uuidExpression() const
{
    return QStringLiteral("gen_random_uuid()::text");
}

// By the SQLSTATE the server sends; a connection that broke has none, only libpq's text.
StoreError::Cause PostgresDialect::classify(const QSqlError &error) const
{
    using C = StoreError::Cause;
    using K = ServerFailure::Kind;
    const QString state = error.nativeErrorCode();
    if (state == QLatin1String("42501"))
        return C::NoPermission;
    switch (ServerFailure::classify(state, error.text())) {
    case K::Refused:
    case K::Lost:
    case K::HostUnknown:
    case K::Timeout:
    case K::SslNotOffered:
    case K::CertificateUntrusted:
    case K::HostNameMismatch:
        return C::ConnectionLost;
    case K::Authentication:
    case K::MissingRole:
        return C::Authentication;
    case K::MissingDatabase:
        return C::MissingDatabase;
    case K::Other:
        break;
    }
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return C::Conflict;
    if (state == QLatin1String("53100"))
        return C::DiskFull;
    if (state == QLatin1String("25006"))
        return C::ReadOnly;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return C::Damaged;
    return C::Other;
}

QString PostgresDialect::explain(const QSqlError &error) const
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return ServerFailure::explain(error.nativeErrorCode(), text);
}
