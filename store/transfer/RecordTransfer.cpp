/*
 * Copies a seat's register entries, results and follow-up records from its SQLite file into a
 * receiving database within one transaction. A SourceTable fixes which columns of a seat table
 * travel and refuses the seat if the receiver lacks one of them. Known decides which persons, and
 * which results without an identifier, are already there; for other results and for follow-up
 * records the answer of the writing call decides how they are counted. Known must be filled before
 * the first write, or results taken in this run would pass for old ones.
 */
#include "store/transfer/RecordTransfer.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/database/FollowUpTable.h"
#include "store/database/Schema.h"
#include "store/database/Transaction.h"
#include "store/keeping/RegisterWriter.h"
#include "store/keeping/ResultWriter.h"
#include "store/transfer/FolderCheck.h"
#include "store/transfer/FolderConnection.h"
#include "store/transfer/RecordIdentity.h"
#include "store/transfer/SqliteCatalog.h"

#include <QDate>
#include <QUuid>

namespace RecordTransfer {
namespace {

using FieldValues = QList<std::pair<QString, QVariant>>;

// Column names are matched without regard to case, as SQL engines commonly do, so seat and
// receiver may spell a name differently.
int indexOf(const QStringList &columns, const QString &column)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// The columns of `table` in the receiving database, those the server keeps for itself aside.
QStringList targetColumns(Database &target, const QString &table)
{
    const Dialect &dialect = target.dialect();
    QSqlQuery lookup = target.runRepeatable(dialect.tableLookupSql(), {table}, table);
    if (!lookup.next())
        throw StoreError::missingTable(table, target.location());
    // The column query is given the name the lookup returned rather than `table`, so the lookup
    // has to come first.
    const QString stored = lookup.value(0).toString();
    QStringList columns;
    QSqlQuery read = target.runRepeatable(dialect.columnsSql(), {stored}, table);
    while (read.next())
        if (!dialect.isHiddenColumn(read.value(0).toString()))
            columns << read.value(0).toString();
    return columns;
}

// One table of the seat's database as it travels: every stored column but the key, for the
// receiving database numbers its own records.
class SourceTable
{
public:
    // Throws when the seat has a column the receiver lacks, since its values would otherwise be
    // lost without notice. The opposite case is accepted: a column only the receiver has is simply
    // not in the list.
    SourceTable(FolderConnection &source, const QString &table, const QStringList &receiving, const QString &sourceFolder,
                const QString &targetFolder)
        : m_table(table)
    {
        const QString rowId = SqliteCatalog::rowIdColumn(source.database(), table);
        const QString key = Schema::table(table)->key;
        for (const QString &column : SqliteCatalog::columns(source.database(), table)) {
            // Both the rowid column and the schema's key are left out, so a seat's record number
            // cannot clash with one in the receiver.
            if (column.compare(rowId, Qt::CaseInsensitive) == 0 || column.compare(key, Qt::CaseInsensitive) == 0)
                continue;
            if (indexOf(receiving, column) < 0)
                throw StoreError(QStringLiteral("Папка «%1» записана более новой версией программы, чем папка «%2» (в таблице "
                                                "«%3» есть поле «%4»): откройте папку «%2» программой, чтобы она обновила "
                                                "базу данных, и повторите.")
                                     .arg(sourceFolder, targetFolder, table, column));
            m_columns << column;
        }
    }

    const QStringList &columns() const { return m_columns; }

    // The SELECT lists the columns in the order of m_columns, and both values() and record() rely
    // on that to find a value by its index. Rows come in rowid order, so they are added in the
    // order of the seat's numbering.
    QSqlQuery read(Database &source) const
    {
        QStringList names;
        for (const QString &column : m_columns)
            names << Dialect::quoted(column);
        return source.runRepeatable(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(names.join(QLatin1Char(',')), Dialect::quoted(m_table)),
                                    {}, m_table);
    }

    // The values of `fields` in the current row of `rows`; nothing for a field the seat lacks.
    QVariantList values(const QSqlQuery &rows, const QStringList &fields) const
    {
        QVariantList values;
        for (const QString &field : fields) {
            const int index = indexOf(m_columns, field);
            values << (index >= 0 ? rows.value(index) : QVariant());
        }
        return values;
    }

    FieldValues record(const QSqlQuery &rows) const
    {
        FieldValues record;
        for (int i = 0; i < m_columns.size(); ++i)
            record.append({m_columns[i], rows.value(i)});
        return record;
    }

private:
    QString m_table;
    QStringList m_columns;
};

void takeRegister(Database &source, const SourceTable &table, Database &target, RecordIdentity::Known &known, Counts &counts)
{
    QSqlQuery rows = table.read(source);
    while (rows.next()) {
        const QVariantList person = table.values(rows, RecordIdentity::personFields());
        if (known.knowsPerson(person)) {
            ++counts.registerSkipped;
            continue;
        }
        RegisterWriter::add(target, table.record(rows));
        // Makes a second entry for the same person in the seat's own register count as skipped.
        known.addPerson(person);
        ++counts.registerTaken;
    }
}

QStringList withoutUuid(QStringList columns)
{
    const int uuid = indexOf(columns, ResultField::Uuid);
    if (uuid >= 0)
        columns.removeAt(uuid);
    return columns;
}

FieldValues withoutUuidField(FieldValues fields)
{
    // The identifier is removed under whatever case the seat spelled it in, as the lookup in
    // indexOf would find it.
    fields.removeIf([](const auto &field) { return field.first.compare(ResultField::Uuid, Qt::CaseInsensitive) == 0; });
    return fields;
}

void takeResults(Database &source, const SourceTable &table, Database &target, const QStringList &targetColumns,
                 const RecordIdentity::Known &known, Counts &counts)
{
    const bool identified = indexOf(targetColumns, ResultField::Uuid) >= 0;
    // This must be the same list, in the same order, as the one run gave to Known, because the
    // digest depends on both.
    const QStringList compared = withoutUuid(table.columns());
    QSqlQuery rows = table.read(source);
    while (rows.next()) {
        PendingResult result;
        result.fields = table.record(rows);
        // A seat without the identifier column yields a null value here, hence an empty string,
        // and is treated like a row whose identifier is blank.
        result.uuid = table.values(rows, {ResultField::Uuid}).constFirst().toString();
        if (result.uuid.isEmpty() || !identified) {
            // Results taken are not added to Known. If a seat holds two equal results without
            // identifiers and the receiver holds neither, both are taken; on a repeated run both
            // are found and skipped.
            if (known.knewResult(table.values(rows, compared))) {
                ++counts.resultsSkipped;
                continue;
            }
            result.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // The blank identifier field, if the seat has one, goes before the new one is
            // appended, so that the record does not name the column twice.
            result.fields = withoutUuidField(result.fields);
            result.fields.append({ResultField::Uuid, result.uuid});
        }
        // A result that brought its own identifier has not been compared with anything yet; a
        // false answer from the writer counts it as skipped.
        const bool taken = ResultWriter::write(target, targetColumns, result);
        ++(taken ? counts.resultsTaken : counts.resultsSkipped);
    }
}

void takeFollowUp(Database &source, Database &target, Counts &counts)
{
    // A seat without the follow-up table has nothing to bring, which is no error.
    if (!source.hasTable(Tables::FollowUp))
        return;
    for (const FollowUpRecord &record : FollowUpTable::all(source))
        ++(FollowUpTable::add(target, record) ? counts.followUpTaken : counts.followUpSkipped);
}

} // namespace

void requireSound(FolderConnection &connection, const QString &folder)
{
    const FolderCheck::Report report = FolderCheck::run(connection);
    if (report.sound())
        return;
    // There is at least one problem here, since sound() means that the list is empty. Only the
    // first is quoted, and the total is added when there are more.
    QString problem = report.problems.first();
    problem.replace(QLatin1Char('\n'), QLatin1String("; ")); // the engine's report may span lines
    QString text = QStringLiteral("Папка «%1» не принята для слияния: %2").arg(folder, problem);
    if (report.problems.size() > 1)
        text += QStringLiteral(" Всего нарушений: %1.").arg(report.problems.size());
    throw StoreError(text + QStringLiteral(" Подробности: ustoyan-bd check %1").arg(folder));
}

Counts run(FolderConnection &source, const QString &sourceFolder, Database &target, const QString &targetFolder)
{
    requireSound(source, sourceFolder);
    Database seat(source.database(), source.databaseFile());
    const QStringList registerColumns = targetColumns(target, Tables::Register);
    const QStringList resultColumns = targetColumns(target, Tables::Results);
    const bool seatHasRegister = SqliteCatalog::hasTable(source.database(), Tables::Register);
    // Built before the transaction starts, so a seat whose results have an unknown column is
    // refused before anything is written.
    const SourceTable results(source, Tables::Results, resultColumns, sourceFolder, targetFolder);
    Counts counts;
    // Known reads the receiver inside the same transaction as the writes. An exception from any
    // step leaves the lambda, and the counts gathered so far never reach the caller.
    inTransaction(target.connection(), [&] {
        // What was there before anything is taken: results are matched against it only.
        RecordIdentity::Known known(target, withoutUuid(results.columns()));
        // The register's columns are checked as this argument is built, before takeRegister adds
        // its first row.
        if (seatHasRegister)
            takeRegister(seat, SourceTable(source, Tables::Register, registerColumns, sourceFolder, targetFolder), target,
                         known, counts);
        takeResults(seat, results, target, resultColumns, known, counts);
        // Follow-up records refer to results by identifier, so they come after the results.
        takeFollowUp(seat, target, counts);
    });
    return counts;
}

} // namespace RecordTransfer
