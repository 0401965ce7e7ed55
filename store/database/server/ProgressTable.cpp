/*
 * Holds the PostgreSQL statements behind a table with one live progress row per login.
 * creationStatements() sets up the table, triggers, grants and row policies; missingAndOurs()
 * tells whether the connected role should run them. After that a seat sends upsertSql() at each
 * change, the stamp trigger fixes the row's owner and time, and the announce trigger notifies the
 * channel. A watcher then reads the list with readSql(), and clearSql() empties it. Apart from
 * missingAndOurs(), the functions only build text and run nothing.
 */
#include "store/database/server/ProgressTable.h"

#include "store/base/StoreError.h"
#include "store/database/server/ServerSchema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ProgressTable {

// To be run in the order given: the triggers need the table and both functions, and the policies
// need the table. The roles ustoyan_operator and ustoyan_seat have to exist already, or the grants
// fail.
QStringList creationStatements()
{
    // The stamp runs before the row is stored, and PostgreSQL checks the policies on the stamped
    // row, so a statement naming another seat still ends up on the session user's own.
    // session_user is the login itself, which SET ROLE does not change. Both functions pin their
    // search_path so that names in them do not resolve through the caller's schemas. CREATE POLICY
    // has no IF NOT EXISTS, so the DO block looks each one up by name; changing a policy's text
    // here therefore does not alter one already on a server.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"UstoyanProgress\" ("
                       "\"Seat\" text PRIMARY KEY DEFAULT session_user, "
                       "\"Computer\" text NOT NULL DEFAULT '', "
                       "\"F\" text NOT NULL DEFAULT '', \"I\" text NOT NULL DEFAULT '', "
                       "\"O\" text NOT NULL DEFAULT '', \"CH\" text NOT NULL DEFAULT '', "
                       "\"State\" text NOT NULL DEFAULT 'ready', "
                       "\"Question\" integer NOT NULL DEFAULT 0, "
                       "\"StartedAt\" timestamptz, \"LastAnswerAt\" timestamptz, "
                       "\"FastAnswers\" integer NOT NULL DEFAULT 0, \"LongestRun\" integer NOT NULL DEFAULT 0, "
                       "\"Resumed\" integer NOT NULL DEFAULT 0, \"ResultUuid\" text NOT NULL DEFAULT '', "
                       "\"UpdatedAt\" timestamptz NOT NULL DEFAULT now())"),
        // Whatever a statement says, the row is the session user's and the time the server's.
        QStringLiteral("CREATE OR REPLACE FUNCTION ustoyan_progress_stamp() RETURNS trigger LANGUAGE plpgsql "
                       "SET search_path = pg_catalog, pg_temp AS $b$BEGIN "
                       "NEW.\"Seat\" := session_user; NEW.\"UpdatedAt\" := now(); RETURN NEW; END$b$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ustoyan_progress_announce() RETURNS trigger LANGUAGE plpgsql "
                       "SET search_path = pg_catalog, pg_temp AS $b$BEGIN "
                       "PERFORM pg_notify('ustoyan_progress', NEW.\"Seat\"); RETURN NULL; END$b$"),
        QStringLiteral("REVOKE ALL ON FUNCTION ustoyan_progress_stamp(), ustoyan_progress_announce() FROM PUBLIC"),
        QStringLiteral("CREATE OR REPLACE TRIGGER \"UstoyanProgress_stamp\" BEFORE INSERT OR UPDATE ON \"UstoyanProgress\" "
                       "FOR EACH ROW EXECUTE FUNCTION ustoyan_progress_stamp()"),
        QStringLiteral("CREATE OR REPLACE TRIGGER \"UstoyanProgress_announce\" AFTER INSERT OR UPDATE ON \"UstoyanProgress\" "
                       "FOR EACH ROW EXECUTE FUNCTION ustoyan_progress_announce()"),
        QStringLiteral("REVOKE ALL ON \"UstoyanProgress\" FROM PUBLIC"),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"UstoyanProgress\" TO ustoyan_operator"),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE ON \"UstoyanProgress\" TO ustoyan_seat"),
        QStringLiteral("ALTER TABLE \"UstoyanProgress\" ENABLE ROW LEVEL SECURITY"),
        QStringLiteral(
            "DO $$ BEGIN "
            "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policies WHERE schemaname = current_schema() "
            "AND tablename = 'UstoyanProgress' AND policyname = 'operator_reads_all') THEN "
            "CREATE POLICY operator_reads_all ON \"UstoyanProgress\" FOR SELECT TO ustoyan_operator USING (true); END IF; "
            "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policies WHERE schemaname = current_schema() "
            "AND tablename = 'UstoyanProgress' AND policyname = 'operator_clears') THEN "
            "CREATE POLICY operator_clears ON \"UstoyanProgress\" FOR DELETE TO ustoyan_operator USING (true); END IF; "
            "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policies WHERE schemaname = current_schema() "
            "AND tablename = 'UstoyanProgress' AND policyname = 'own_row_written') THEN "
            "CREATE POLICY own_row_written ON \"UstoyanProgress\" FOR INSERT TO ustoyan_operator, ustoyan_seat "
            "WITH CHECK (\"Seat\" = session_user); END IF; "
            "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policies WHERE schemaname = current_schema() "
            "AND tablename = 'UstoyanProgress' AND policyname = 'own_row_changed') THEN "
            "CREATE POLICY own_row_changed ON \"UstoyanProgress\" FOR UPDATE TO ustoyan_operator, ustoyan_seat "
            "USING (\"Seat\" = session_user) WITH CHECK (\"Seat\" = session_user); END IF; "
            "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policies WHERE schemaname = current_schema() "
            "AND tablename = 'UstoyanProgress' AND policyname = 'seat_reads_own') THEN "
            "CREATE POLICY seat_reads_own ON \"UstoyanProgress\" FOR SELECT TO ustoyan_seat USING (\"Seat\" = session_user); END IF; "
            "END $$"),
    };
}

// Ownership is judged by the "Result" table of the current schema: the role has to be its owner or
// hold the owner's rights. Table missing and "Result" ours gives true; no "Result" at all gives
// false through the coalesce, and so does a progress table already there.
bool missingAndOurs(QSqlDatabase &db)
{
    // The schema name goes through quote_ident and the table name stands in quotes because
    // to_regclass folds unquoted names to lower case and would miss the table.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "SELECT to_regclass(quote_ident(current_schema()) || '.\"UstoyanProgress\"') IS NULL "
            "AND coalesce((SELECT pg_has_role(current_user, c.relowner, 'USAGE') FROM pg_catalog.pg_class c "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relname = 'Result'), false)"))
        || !query.next())
        throw StoreError::database(query.lastError().text());
    return query.value(0).toBool();
}

// The insert leaves out "Seat" and "UpdatedAt", which the default and the stamp trigger fill in; a
// second send by the same login meets its own key and becomes an update.
QString upsertSql()
{
    // Times arrive as ages: 90500 milliseconds becomes 90.5 seconds, taken off the server's now().
    // A null age makes the whole expression null, so the column stays empty. $6 is used twice,
    // which is why the values are bound by number. When the state is 'ready' and the seat test
    // fails, the SELECT yields no row: nothing is inserted or updated, and no trigger announces
    // anything.
    return QStringLiteral(
        "INSERT INTO \"UstoyanProgress\" (\"Computer\", \"F\", \"I\", \"O\", \"CH\", \"State\", \"Question\", "
        "\"StartedAt\", \"LastAnswerAt\", \"FastAnswers\", \"LongestRun\", \"Resumed\", \"ResultUuid\") "
        "SELECT $1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::integer, "
        "now() - make_interval(secs => $8::float8 / 1000), now() - make_interval(secs => $9::float8 / 1000), "
        "$10::integer, $11::integer, $12::integer, $13::text "
        "WHERE $6::text <> 'ready' OR ")
        + ServerSchema::seatTestSql()
        + QStringLiteral(" "
        "ON CONFLICT (\"Seat\") DO UPDATE SET \"Computer\" = EXCLUDED.\"Computer\", \"F\" = EXCLUDED.\"F\", "
        "\"I\" = EXCLUDED.\"I\", \"O\" = EXCLUDED.\"O\", \"CH\" = EXCLUDED.\"CH\", \"State\" = EXCLUDED.\"State\", "
        "\"Question\" = EXCLUDED.\"Question\", \"StartedAt\" = EXCLUDED.\"StartedAt\", "
        "\"LastAnswerAt\" = EXCLUDED.\"LastAnswerAt\", \"FastAnswers\" = EXCLUDED.\"FastAnswers\", "
        "\"LongestRun\" = EXCLUDED.\"LongestRun\", \"Resumed\" = EXCLUDED.\"Resumed\", \"ResultUuid\" = EXCLUDED.\"ResultUuid\"");
}

// The caller reads by position, 0 to 16, since the last three columns are expressions without
// names of their own; a new column in between shifts those after it.
QString readSql()
{
    // now() stands still within a transaction, so the three ages are measured from one moment. A
    // start 2.5 seconds ago gives 2500, and a null timestamp gives a null age.
    return QStringLiteral(
        "SELECT \"Seat\", \"Computer\", \"F\", \"I\", \"O\", \"CH\", \"State\", \"Question\", \"FastAnswers\", "
        "\"LongestRun\", \"Resumed\", \"ResultUuid\", \"StartedAt\", \"LastAnswerAt\", "
        "(extract(epoch FROM now() - \"StartedAt\") * 1000)::bigint, "
        "(extract(epoch FROM now() - \"LastAnswerAt\") * 1000)::bigint, "
        "(extract(epoch FROM now() - \"UpdatedAt\") * 1000)::bigint "
        "FROM \"UstoyanProgress\" ORDER BY \"Seat\"");
}

// Row policies decide what goes: an operator deletes every row, while a seat has no DELETE grant
// and gets an error.
QString clearSql()
{
    // Neither trigger fires on a delete, so watchers are not notified. A seat still working gets
    // its row back at its next upsert.
    return QStringLiteral("DELETE FROM \"UstoyanProgress\"");
}

} // namespace ProgressTable
