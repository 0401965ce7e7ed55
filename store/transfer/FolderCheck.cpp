/*
 * Examines a folder's SQLite database over a read-only connection and gathers the findings in a
 * Report, going on after a fault to the next check. Opening by folder turns a damaged file into a
 * report of its own, while other opening failures reach the caller. The checks then share one
 * connection: integrity, version, tables and fields, question numbers, and a full read of the
 * tables. Problems are faults, remarks are what the program's upgrade will settle, and `damaged`
 * marks a file that fails to open as a database or fails the integrity check.
 */
#include "store/transfer/FolderCheck.h"

#include "store/base/Fields.h"
#include "store/database/Database.h"
#include "store/database/Dialect.h"
#include "store/database/Schema.h"
#include "store/folder/DataFolderSetup.h"
#include "store/transfer/FolderConnection.h"
#include "store/transfer/SqliteCatalog.h"
#include "store/transfer/SqliteOnly.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace FolderCheck {
namespace {

// Passed to SQLite as the limit of findings, so a badly broken file does not flood the report.
constexpr int MostIntegrityLines = 20;

// The fields every database has had from its first version; fields added later are brought in
// by the program's upgrade when it opens an older database.
bool isOriginalField(const QString &table, const QString &field)
{
    // Table and field are joined into one key, because the register and the results share field
    // names such as F and I. Comparison ignores case, as SQLite does for names.
    static const QStringList original = {
        Tables::Register + QLatin1Char('.') + RegisterField::F, Tables::Register + QLatin1Char('.') + RegisterField::I,
        Tables::Register + QLatin1Char('.') + RegisterField::O, Tables::Register + QLatin1Char('.') + RegisterField::CH,
        Tables::Register + QLatin1Char('.') + RegisterField::Prim,
        Tables::Questions + QLatin1Char('.') + QuestionField::NumVopros,
        Tables::Questions + QLatin1Char('.') + QuestionField::Vopros,
        Tables::Results + QLatin1Char('.') + ResultField::NN, Tables::Results + QLatin1Char('.') + ResultField::F,
        Tables::Results + QLatin1Char('.') + ResultField::I, Tables::Results + QLatin1Char('.') + ResultField::O,
        Tables::Results + QLatin1Char('.') + ResultField::CH, Tables::Results + QLatin1Char('.') + ResultField::PRIM,
        Tables::Results + QLatin1Char('.') + ResultField::DAT};
    const QString name = table + QLatin1Char('.') + field;
    if (original.contains(name, Qt::CaseInsensitive))
        return true;
    // The score fields are kept in a list of their own and belong to the results table alone, so
    // in another table a field of that name is not original.
    if (table.compare(Tables::Results, Qt::CaseInsensitive) != 0)
        return false;
    for (const QLatin1String score : ResultField::Scores)
        if (field.compare(score, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void checkIntegrity(QSqlDatabase &db, const QString &file, Report &report)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(MostIntegrityLines))) {
        // A lock or an unreadable file is no fault of the database: it is named as such.
        const Database classified(db, file);
        const StoreError::Cause cause = classified.dialect().classify(query.lastError());
        // Damage that stops the check itself is a finding to report; other causes go to fail().
        if (cause != StoreError::Cause::Damaged && cause != StoreError::Cause::NotADatabase)
            classified.fail(query.lastError(), Tables::Results);
        report.problems << QStringLiteral("Проверка целостности не выполнена: база данных повреждена.");
        report.damaged = true;
        // Ends this check alone; run() still tries the version and the tables, which may be partly
        // readable.
        return;
    }
    while (query.next()) {
        const QString line = query.value(0).toString();
        // A sound database answers with the single row "ok"; otherwise each row is one finding and
        // becomes one problem.
        if (line != QLatin1String("ok")) {
            report.problems << QStringLiteral("Нарушена целостность базы данных: %1").arg(line);
            report.damaged = true;
        }
    }
}

// Each of the program's tables counted on its own, so that one damaged table hides no other.
void countTables(QSqlDatabase &db, Report &report)
{
    for (const TableDef &table : Schema::tables()) {
        // Starts with no records and no failure. An empty `failure` is what marks the table as
        // readable, and a missing table gets an entry too.
        TableRead read{table.name, 0, {}};
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Tested first, so that a missing table is named plainly and not by an SQL error.
        if (!SqliteCatalog::hasTable(db, table.name))
            read.failure = QStringLiteral("таблицы нет");
        else if (query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(Dialect::quoted(table.name))) && query.next())
            read.records = query.value(0).toLongLong();
        else
            read.failure = query.lastError().databaseText().trimmed();
        if (read.failure.isEmpty()) {
            // Every row read through, not only the count the b-tree's pages keep.
            QSqlQuery all(db);
            // Forward only, so the rows passed are not cached and a large table does not fill the
            // memory.
            all.setForwardOnly(true);
            if (!all.exec(QStringLiteral("SELECT * FROM %1").arg(Dialect::quoted(table.name))))
                read.failure = all.lastError().databaseText().trimmed();
            // The body is empty because stepping is the work: next() makes SQLite fetch the row
            // and returns false at the first one it cannot read.
            while (read.failure.isEmpty() && all.next()) {
            }
            // next() returns false both at the end and on an error; lastError() tells them apart.
            // A table that counts 500 records but breaks at row 300 keeps the 500 and gains a
            // failure.
            if (read.failure.isEmpty() && all.lastError().isValid())
                read.failure = all.lastError().databaseText().trimmed();
        }
        report.readable << read;
    }
}

// Compares the tables and fields present with the schema by name alone; types are not examined,
// and extra tables or fields are not reported.
void checkTables(QSqlDatabase &db, int version, Report &report)
{
    const bool older = version < Schema::Version;
    for (const TableDef &table : Schema::tables()) {
        if (!SqliteCatalog::hasTable(db, table.name)) {
            report.problems << QStringLiteral("Нет таблицы «%1».").arg(table.name);
            // A missing table is one problem; its fields are not listed one by one.
            continue;
        }
        const QStringList present = SqliteCatalog::columns(db, table.name);
        for (const FieldDef &field : table.fields) {
            if (present.contains(field.name, Qt::CaseInsensitive))
                continue;
            // In an older database a field added later is expected to be absent and gives a
            // remark, while a missing original field is a problem. At the current version or a
            // newer one, each missing field is a problem.
            if (older && !isOriginalField(table.name, field.name))
                report.remarks << QStringLiteral("Поле «%1» таблицы «%2» программа добавит при обновлении базы данных.")
                                      .arg(field.name, table.name);
            else
                report.problems << QStringLiteral("В таблице «%1» нет поля «%2».").arg(table.name, field.name);
        }
    }
}

// A newer database is a problem, since this program does not know its layout; an older one earns a
// remark; an equal version adds nothing.
void checkVersion(int version, Report &report)
{
    if (version > Schema::Version)
        report.problems << QStringLiteral("База данных создана более новой версией программы (версия %1, программа знает версию %2).")
                               .arg(version)
                               .arg(Schema::Version);
    else if (version < Schema::Version)
        report.remarks << QStringLiteral("База данных версии %1; программа обновит её до версии %2 при первом открытии.")
                              .arg(version)
                              .arg(Schema::Version);
}

// Two counts over the numbers in range tell gaps from repeats. Were three questions expected, the
// numbers 1, 2, 2 would give 2 distinct and be reported as incomplete, while 1, 2, 3, 3 would give
// 3 distinct in 4 rows and be reported as repeated. Numbers outside the range are not counted.
void checkQuestions(QSqlDatabase &db, Report &report)
{
    if (!SqliteCatalog::hasTable(db, Tables::Questions))
        return;
    QSqlQuery query(db);
    const QString numbers = Dialect::quoted(QuestionField::NumVopros);
    const bool ok = query.exec(QStringLiteral("SELECT count(DISTINCT %1), count(*) FROM %2 WHERE %1 BETWEEN 1 AND %3")
                                   .arg(numbers, Dialect::quoted(Tables::Questions))
                                   .arg(DataFolderSetup::QuestionCount))
                    && query.next();
    if (!ok)
        return; // a missing field is already reported
    const int distinct = query.value(0).toInt();
    const int rows = query.value(1).toInt();
    // Gaps are tested first, so a table with both gaps and repeats is reported for the gaps alone.
    if (distinct != DataFolderSetup::QuestionCount)
        report.problems << QStringLiteral("В таблице «%1» не все вопросы с номерами от 1 до %2: есть %3.")
                               .arg(Tables::Questions)
                               .arg(DataFolderSetup::QuestionCount)
                               .arg(distinct);
    else if (rows != distinct)
        report.problems << QStringLiteral("В таблице «%1» есть вопросы с повторяющимися номерами.").arg(Tables::Questions);
}

} // namespace

Report run(const QString &folder)
{
    // Comes before the connection, so a folder whose database is on a server is turned away
    // without opening it.
    SqliteOnly::require(folder, QStringLiteral("базу на сервере проверяют средства самого сервера (pg_amcheck)"));
    // Declared outside the try block so that it outlives it: errors raised by the checks
    // themselves are then not mistaken for a failure to open.
    std::optional<FolderConnection> connection;
    try {
        connection.emplace(folder, FolderConnection::Access::ReadOnly);
    } catch (const StoreError &error) {
        // A lock, a missing file or another cause says nothing about damage, so it goes on to the
        // caller.
        if (error.cause() != StoreError::Cause::Damaged && error.cause() != StoreError::Cause::NotADatabase)
            throw;
        Report report;
        // The advice to run this very check is left out of its own report.
        QString text = error.text();
        // The advice contains the folder's path, so it is rebuilt from the canonical path to match
        // the text being removed.
        text.remove(StoreError::damagedAdvice(QFileInfo(FolderConnection::canonicalDatabaseFile(folder)).path()));
        report.problems << QStringLiteral("Базу данных не удаётся открыть. %1").arg(text.trimmed());
        report.damaged = true;
        return report;
    }
    return run(*connection);
}

// Serves callers that already hold a connection. The version is read once and given to both checks
// that depend on it; damage found by the first check does not stop the later ones.
Report run(FolderConnection &connection)
{
    QSqlDatabase &db = connection.database();
    Report report;
    checkIntegrity(db, connection.databaseFile(), report);
    const int version = SqliteCatalog::userVersion(db);
    checkVersion(version, report);
    checkTables(db, version, report);
    checkQuestions(db, report);
    countTables(db, report);
    return report;
}

} // namespace FolderCheck
