#include "store/database/server/ServerSchema.h"

#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/database/DatabaseIdentity.h"
#include "store/database/FollowUpTable.h"
#include "store/database/Dialect.h"
#include "store/database/PostgresDialect.h"
#include "store/database/Schema.h"
#include "store/database/SettingsTable.h"
#include "store/database/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The tables come from the program's one description of them, in the server's dialect; then
// the roles, their rights and the rule that a seat reads back only what it stored.
QStringList creationStatements(const QSqlDatabase &db)
{
    const Dialect &dialect = Dialect::of(db);
    QStringList statements{
        // Roles are shared by the whole server: made once, kept when they exist.
        QStringLiteral("DO $$ BEGIN "
                       "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'ustoyan_operator') THEN CREATE ROLE ustoyan_operator NOLOGIN; END IF; "
                       "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'ustoyan_seat') THEN CREATE ROLE ustoyan_seat NOLOGIN; END IF; "
                       "END $$")};
    for (const TableDef &def : Schema::tables())
        statements << dialect.createTableSql(def);
    statements << dialect.setSchemaVersionSql(Schema::Version);
    statements << QStringList{
        QStringLiteral("REVOKE ALL ON \"FIO\", \"Vopros\", \"Result\", \"UstoyanSchema\", \"UstoyanRowCount\" FROM PUBLIC"),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"FIO\", \"Vopros\", \"Result\" TO ustoyan_operator"),
        QStringLiteral("GRANT SELECT ON \"UstoyanSchema\" TO ustoyan_operator, ustoyan_seat"),
        // The row counts count every seat's results: a seat counts the rows it may see itself.
        QStringLiteral("GRANT SELECT ON \"UstoyanRowCount\" TO ustoyan_operator"),
        QStringLiteral("GRANT SELECT ON \"Vopros\" TO ustoyan_seat"),
        QStringLiteral("GRANT SELECT, INSERT ON \"FIO\" TO ustoyan_seat"),
        QStringLiteral("GRANT SELECT, INSERT ON \"Result\" TO ustoyan_seat"),
        QStringLiteral("ALTER TABLE \"Result\" ENABLE ROW LEVEL SECURITY"),
        QStringLiteral("CREATE POLICY operator_all ON \"Result\" TO ustoyan_operator USING (true) WITH CHECK (true)"),
        QStringLiteral("CREATE POLICY seat_reads_own ON \"Result\" FOR SELECT TO ustoyan_seat USING (\"StoredBy\" = session_user)"),
        QStringLiteral("CREATE POLICY seat_adds_own ON \"Result\" FOR INSERT TO ustoyan_seat WITH CHECK (\"StoredBy\" = session_user)"),
    };
    return statements;
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw StoreError::database(query.lastError().text());
}

void createTables(QSqlDatabase &db)
{
    for (const QString &sql : creationStatements(db))
        exec(db, sql);
}

// The server's own identifier, which every seat may read: results kept for this server are
// delivered here and nowhere else.
void establishIdentity(QSqlDatabase &db, const QString &serverName)
{
    Database database(db, serverName.isEmpty() ? db.databaseName() : serverName);
    DatabaseIdentity::establish(database);
}

// A function is safe when no session can change what it touches: a search path of its own ending
// with the temporary tables, no right of PUBLIC to call it, and the check of the counted table's
// schema that the present program writes. True when the function needs mending and the current
// user owns it.
bool countingFunctionNeedsMending(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "SELECT count(*), coalesce(bool_and(pg_has_role(current_user, p.proowner, 'USAGE')), true) "
            "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
            "WHERE n.nspname = current_schema() AND p.proname = 'ustoyan_count_rows' "
            "AND (p.proconfig IS NULL OR array_to_string(p.proconfig, ',') NOT LIKE 'search_path=%, pg_temp' "
            "OR has_function_privilege('public', p.oid, 'EXECUTE') OR p.prosrc NOT LIKE '%TG_TABLE_SCHEMA%')"))
        || !query.next())
        throw StoreError::database(query.lastError().text());
    return query.value(0).toInt() > 0 && query.value(1).toBool();
}

// Servers set up by earlier programs let seats read the row counts, which count every seat's
// results. True when seats still may and the current user owns the counts.
bool seatsReadTheCounts(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "SELECT coalesce(bool_or(has_table_privilege('ustoyan_seat', c.oid, 'SELECT') "
            "AND pg_has_role(current_user, c.relowner, 'USAGE')), false) "
            "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relname = 'UstoyanRowCount' "
            "AND EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'ustoyan_seat')"))
        || !query.next())
        throw StoreError::database(query.lastError().text());
    return query.value(0).toBool();
}

// The database's settings (the operator's password among them): every seat reads them, only the
// operators change them. The follow-up of results: only the operators read or add it.
void establishSettings(QSqlDatabase &db, const QString &serverName)
{
    Database database(db, serverName.isEmpty() ? db.databaseName() : serverName);
    SettingsTable::establish(database);
    FollowUpTable::establish(database);
}

} // namespace

namespace ServerSchema {

bool exists(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                   "AND tablename IN ('FIO', 'Vopros', 'Result', 'UstoyanSchema')"))
        || !query.next())
        throw StoreError::database(query.lastError().text());
    return query.value(0).toInt() > 0;
}

bool secure(QSqlDatabase &db)
{
    const bool mendFunction = countingFunctionNeedsMending(db);
    const bool hideCounts = seatsReadTheCounts(db);
    if (!mendFunction && !hideCounts)
        return false;
    inTransaction(db, [&] {
        if (mendFunction)
            for (const QString &sql : PostgresDialect::countingFunctionSql())
                exec(db, sql);
        if (hideCounts)
            exec(db, QStringLiteral("REVOKE SELECT ON \"UstoyanRowCount\" FROM ustoyan_seat"));
    });
    return true;
}

void create(QSqlDatabase &db, const QString &serverName, const std::function<void()> &alsoInTheTransaction)
{
    if (exists(db) && secure(db))
        throw StoreError(QStringLiteral("На сервере «%1» таблицы программы уже есть: они оставлены без изменений; "
                                        "защита функций сервера обновлена.")
                             .arg(serverName.isEmpty() ? db.databaseName() : serverName));
    if (exists(db))
        throw StoreError(QStringLiteral("На сервере «%1» таблицы программы уже есть: ничего не изменено.")
                             .arg(serverName.isEmpty() ? db.databaseName() : serverName));
    inTransaction(db, [&] {
        createTables(db);
        establishIdentity(db, serverName);
        establishSettings(db, serverName);
        if (alsoInTheTransaction)
            alsoInTheTransaction();
    });
}

int version(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT max(\"Version\") FROM \"UstoyanSchema\"")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

namespace {

const QString SeatTest = QStringLiteral("pg_has_role(session_user, 'ustoyan_seat', 'MEMBER') "
                                        "AND NOT pg_has_role(session_user, 'ustoyan_operator', 'MEMBER')");

} // namespace

bool isSeat(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT ") + SeatTest) || !query.next())
        return false;
    return query.value(0).toBool();
}

// Without the version table (or the roles) the statement fails, and each is asked alone.
Facts facts(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT max(\"Version\"), %1 FROM \"UstoyanSchema\"").arg(SeatTest)) && query.next())
        return {query.value(0).toInt(), query.value(1).toBool()};
    return {version(db), isSeat(db)};
}

std::optional<Facts> openAtOnce(Database &db)
{
    const QString opening = QStringLiteral("SELECT (%1), %2, %3, (%4 LIMIT 1)")
                                .arg(db.dialect().schemaVersionSql(), SeatTest, PostgresDialect::writableSql(),
                                     DatabaseIdentity::idSql());
    QSqlQuery rows(db.connection());
    rows.setForwardOnly(true);
    // The catalogue's three columns come first, then the opening's four.
    if (!rows.exec(PostgresDialect::catalogueSql(opening)) || !rows.next())
        return std::nullopt;
    const Facts facts{rows.value(3).toInt(), rows.value(4).toBool()};
    if (facts.version != Version || !rows.value(5).toBool())
        return std::nullopt;
    db.session().identity = DatabaseIdentity::withId(db, rows.value(6).toString());
    db.takeCatalogue(rows);
    return facts;
}

} // namespace ServerSchema
