#include "ServerSchema.h"

#include "StoreError.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

QStringList creationStatements()
{
    return {
        // Roles are shared by the whole server: made once, kept when they exist.
        QStringLiteral("DO $$ BEGIN "
                       "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'ustoyan_operator') THEN CREATE ROLE ustoyan_operator NOLOGIN; END IF; "
                       "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'ustoyan_seat') THEN CREATE ROLE ustoyan_seat NOLOGIN; END IF; "
                       "END $$"),
        QStringLiteral("CREATE TABLE \"FIO\" (\"Id\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                       "\"F\" text, \"I\" text, \"O\" text, \"CH\" text, \"Prim\" text)"),
        QStringLiteral("CREATE TABLE \"Vopros\" (\"Id\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                       "\"NumVopros\" integer, \"Vopros\" text)"),
        QStringLiteral("CREATE TABLE \"Result\" (\"NN\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                       "\"F\" text, \"I\" text, \"O\" text, \"CH\" text, \"PRIM\" text, \"DAT\" date, "
                       "\"LOG\" integer, \"PR\" integer, \"KP\" integer, \"MN\" integer, \"Leg4\" integer, "
                       "\"Leg4Sten\" integer, \"Leg4Grup\" integer, \"PRSten\" integer, \"KPSten\" integer, "
                       "\"MNSten\" integer, \"Answers\" text, \"Uuid\" text UNIQUE, "
                       "\"StoredBy\" text NOT NULL DEFAULT session_user)"),
        QStringLiteral("CREATE TABLE \"UstoyanSchema\" (\"Version\" integer NOT NULL)"),
        QStringLiteral("INSERT INTO \"UstoyanSchema\" VALUES (%1)").arg(ServerSchema::Version),
        // An exact count of each table without a scan, kept in the same transaction as every change.
        QStringLiteral("CREATE TABLE \"UstoyanRowCount\" (\"TableName\" text PRIMARY KEY, \"Rows\" bigint NOT NULL)"),
        QStringLiteral("INSERT INTO \"UstoyanRowCount\" VALUES ('FIO', 0), ('Vopros', 0), ('Result', 0)"),
        QStringLiteral("CREATE FUNCTION ustoyan_count_rows() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                       "SET search_path = public AS $$ BEGIN "
                       "IF TG_OP = 'INSERT' THEN UPDATE \"UstoyanRowCount\" SET \"Rows\" = \"Rows\" + 1 WHERE \"TableName\" = TG_TABLE_NAME; "
                       "ELSE UPDATE \"UstoyanRowCount\" SET \"Rows\" = \"Rows\" - 1 WHERE \"TableName\" = TG_TABLE_NAME; END IF; "
                       "RETURN NULL; END $$"),
        QStringLiteral("CREATE TRIGGER \"FIO_count\" AFTER INSERT OR DELETE ON \"FIO\" FOR EACH ROW EXECUTE FUNCTION ustoyan_count_rows()"),
        QStringLiteral("CREATE TRIGGER \"Vopros_count\" AFTER INSERT OR DELETE ON \"Vopros\" FOR EACH ROW EXECUTE FUNCTION ustoyan_count_rows()"),
        QStringLiteral("CREATE TRIGGER \"Result_count\" AFTER INSERT OR DELETE ON \"Result\" FOR EACH ROW EXECUTE FUNCTION ustoyan_count_rows()"),
        QStringLiteral("REVOKE ALL ON \"FIO\", \"Vopros\", \"Result\", \"UstoyanSchema\", \"UstoyanRowCount\" FROM PUBLIC"),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"FIO\", \"Vopros\", \"Result\" TO ustoyan_operator"),
        QStringLiteral("GRANT SELECT ON \"UstoyanSchema\", \"UstoyanRowCount\" TO ustoyan_operator, ustoyan_seat"),
        QStringLiteral("GRANT SELECT ON \"Vopros\" TO ustoyan_seat"),
        QStringLiteral("GRANT SELECT, INSERT ON \"FIO\" TO ustoyan_seat"),
        QStringLiteral("GRANT SELECT, INSERT ON \"Result\" TO ustoyan_seat"),
        QStringLiteral("ALTER TABLE \"Result\" ENABLE ROW LEVEL SECURITY"),
        QStringLiteral("CREATE POLICY operator_all ON \"Result\" TO ustoyan_operator USING (true) WITH CHECK (true)"),
        QStringLiteral("CREATE POLICY seat_reads_own ON \"Result\" FOR SELECT TO ustoyan_seat USING (\"StoredBy\" = session_user)"),
        QStringLiteral("CREATE POLICY seat_adds_own ON \"Result\" FOR INSERT TO ustoyan_seat WITH CHECK (\"StoredBy\" = session_user)"),
    };
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw StoreError::database(query.lastError().text());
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

void create(QSqlDatabase &db)
{
    if (exists(db))
        throw StoreError(QStringLiteral("На сервере «%1» таблицы программы уже есть: ничего не изменено.").arg(db.databaseName()));
    inTransaction(db, [&] {
        for (const QString &sql : creationStatements())
            exec(db, sql);
    });
}

int version(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT max(\"Version\") FROM \"UstoyanSchema\"")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

bool isSeat(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT pg_has_role(session_user, 'ustoyan_seat', 'MEMBER') "
                                   "AND NOT pg_has_role(session_user, 'ustoyan_operator', 'MEMBER')"))
        || !query.next())
        return false;
    return query.value(0).toBool();
}

} // namespace ServerSchema
