#include "store/database/PostgresDialect.h"

#include "store/base/Fields.h"
#include "store/database/Schema.h"
#include "store/database/server/ServerFailure.h"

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

const QLatin1String InRecovery{"pg_catalog.pg_is_in_recovery()"};

QString mayAdd()
{
    return QStringLiteral("has_table_privilege(%1, 'INSERT') AND has_table_privilege(%2, 'INSERT')")
        .arg(Dialect::literal(q(Tables::Register)), Dialect::literal(q(Tables::Results)));
}

// The write probe is one statement that refuses a server in recovery (a standby, which takes no
// writes) and checks the role's right to add to the register and the results; it writes nothing.
// A seat may add but not change, so adding is what is asked.
EngineTexts texts()
{
    EngineTexts t;
    t.placeholder = QStringLiteral("$%1");
    t.integerType = QStringLiteral("integer");
    t.dateType = QStringLiteral("date");
    t.textType = QStringLiteral("text");
    t.tableLookup = QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                   "AND lower(tablename) = lower($1) ORDER BY tablename LIMIT 1");
    t.columns = QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_catalog.pg_attribute "
                               "WHERE attrelid = to_regclass(quote_ident($1)) AND attnum > 0 AND NOT attisdropped ORDER BY attnum");
    // Read once per connection: the round trips of a far server cost more than the rows.
    t.catalogue = PostgresDialect::catalogueSql();
    t.schemaVersion = QStringLiteral("SELECT max(%1) FROM %2").arg(q(VersionField), q(VersionTable));
    t.setSchemaVersion = {QStringLiteral("CREATE TABLE IF NOT EXISTS ") + q(VersionTable) + QLatin1Char(' ')
                              + QStringLiteral("(%1 integer NOT NULL)").arg(q(VersionField)),
                          QStringLiteral("DELETE FROM ") + q(VersionTable),
                          QStringLiteral("INSERT INTO ") + q(VersionTable) + QStringLiteral(" VALUES (%1)")};
    // The session's settings travel with the connection (sessionOptions): nothing to set after it.
    t.readProbe = QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    t.writeProbe = {QStringLiteral("DO $$ BEGIN IF %1 THEN RAISE EXCEPTION USING ERRCODE = 'feature_not_supported', "
                                   "MESSAGE = 'cannot set transaction read-write mode during recovery'; END IF; "
                                   "IF NOT (%2) THEN RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege', "
                                   "MESSAGE = 'no right to add records to ' || %3 || ' and ' || %4; END IF; END $$")
                        .arg(InRecovery, mayAdd(), Dialect::literal(q(Tables::Register)), Dialect::literal(q(Tables::Results)))};
    t.beginSnapshot = {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")};
    t.endSnapshot = QStringLiteral("COMMIT");
    const QString counts = q(CountTable);
    t.keptCount = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1").arg(q(CountField), counts, q(RowCountField::TableName));
    t.keptCountPreamble = PostgresDialect::countingFunctionSql();
    t.keptCountSetup = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + counts
            + QStringLiteral(" (%1 text PRIMARY KEY, %2 bigint NOT NULL)").arg(q(RowCountField::TableName), q(CountField)),
        QStringLiteral("INSERT INTO ") + counts + QStringLiteral(" VALUES (%1, (SELECT count(*) FROM %2)) ")
            + QStringLiteral("ON CONFLICT (") + q(RowCountField::TableName) + QStringLiteral(") DO UPDATE SET ") + q(CountField)
            + QStringLiteral(" = EXCLUDED.") + q(CountField),
        QStringLiteral("CREATE OR REPLACE TRIGGER \"%3_count\" AFTER INSERT OR DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION ustoyan_count_rows()"),
    };
    t.uniqueIndex = QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)");
    t.uuidExpression = QStringLiteral("gen_random_uuid()::text");
    return t;
}

} // namespace

PostgresDialect::PostgresDialect()
    : Dialect(texts())
{
}

// Every commit waits for the server's write-ahead log to reach its disk. The run's identifier
// is a setting of the session too, so the server stamps each stored result with it. The
// server's notices ("already exists, skipping") are not for the user.
namespace {

QList<std::pair<QString, QString>> sessionSettings()
{
    return {{QStringLiteral("synchronous_commit"), QStringLiteral("on")},
            {RunSetting, PostgresDialect::runId()},
            {QStringLiteral("client_min_messages"), QStringLiteral("warning")}};
}

} // namespace

QString PostgresDialect::sessionOptions()
{
    QStringList options;
    for (const auto &[name, value] : sessionSettings())
        options << QStringLiteral("-c %1=%2").arg(name, value);
    return options.join(QLatin1Char(' '));
}

QString PostgresDialect::sessionSettingsSql()
{
    QStringList statements;
    for (const auto &[name, value] : sessionSettings())
        statements << QStringLiteral("SET %1 = %2").arg(name, Dialect::literal(value));
    return statements.join(QStringLiteral("; "));
}

QString PostgresDialect::typeName(FieldKind kind)
{
    static const PostgresDialect dialect;
    return dialect.columnType(kind);
}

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

QString PostgresDialect::insertSql(const QString &table, const QString &key, const QStringList &columns) const
{
    return plainInsertSql(table, columns) + QStringLiteral(" RETURNING ") + q(key);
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

QStringList PostgresDialect::createTableSql(const TableDef &def) const
{
    const QString key = keyColumn(def);
    QStringList columns{q(key) + QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")};
    for (const FieldDef &field : def.fields)
        if (field.name.compare(key, Qt::CaseInsensitive) != 0)
            columns << q(field.name) + QLatin1Char(' ') + columnType(field.kind);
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

QString PostgresDialect::catalogueSql(const QString &alongside)
{
    const QString tables = QStringLiteral(
        "pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "AND c.relkind IN ('r', 'p') AND c.relnamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = current_schema())");
    const QString columns = QStringLiteral("SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod)");
    const QString order = QStringLiteral(" ORDER BY c.relname, a.attnum");
    if (alongside.isEmpty())
        return columns + QStringLiteral(" FROM ") + tables + order;
    return columns + QStringLiteral(", o.* FROM (%1) AS o LEFT JOIN (%2) ON true").arg(alongside, tables) + order;
}

QString PostgresDialect::writableSql()
{
    return QStringLiteral("NOT %1 AND %2").arg(InRecovery, mayAdd());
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
