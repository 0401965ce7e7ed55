#include "store/transfer/FolderMerge.h"

#include "store/Fields.h"
#include "store/transfer/FolderCheck.h"
#include "store/transfer/FolderConnection.h"
#include "store/transfer/SqliteCatalog.h"
#include "store/transfer/SqliteOnly.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace FolderMerge {
namespace {

const QString Other = QStringLiteral("other");

void execute(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        throw StoreError::database(query.lastError().text());
}

QSqlQuery prepare(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError::database(query.lastError().text());
    return query;
}

QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = prepare(db, sql);
    execute(query, values);
    return query;
}

// The other folder's database, attached read-only to this folder's connection for the merge.
class Attachment
{
public:
    Attachment(QSqlDatabase &db, const QString &file)
        : m_db(db)
    {
        run(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(Other),
            {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro")});
    }
    ~Attachment()
    {
        QSqlQuery(m_db).exec(QStringLiteral("DETACH DATABASE %1").arg(Other));
    }

private:
    QSqlDatabase &m_db;
};

// One table copied from the other database into this one: the columns both have, the row id
// key left for this database to assign.
class TableCopy
{
public:
    TableCopy(QSqlDatabase &db, const QString &table, const QString &folder, const QString &otherFolder)
        : m_db(db)
        , m_table(table)
    {
        // The keys stay behind: this database numbers its own rows.
        const QStringList here = SqliteCatalog::columns(db, table);
        const QString key = SqliteCatalog::rowIdColumn(db, table);
        const QString otherKey = SqliteCatalog::rowIdColumn(db, table, Other);
        for (const QString &column : SqliteCatalog::columns(db, table, Other)) {
            if (column.compare(key, Qt::CaseInsensitive) == 0 || column.compare(otherKey, Qt::CaseInsensitive) == 0)
                continue;
            if (!here.contains(column, Qt::CaseInsensitive))
                throw StoreError(QStringLiteral("Папка «%1» записана более новой версией программы, чем папка «%2» (в таблице "
                                                "«%3» есть поле «%4»): откройте папку «%2» программой, чтобы она обновила "
                                                "базу данных, и повторите.")
                                     .arg(otherFolder, folder, table, column));
            m_columns << column;
        }
    }

    const QStringList &columns() const { return m_columns; }
    int indexOf(const QString &column) const
    {
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }

    QSqlQuery readOther() const
    {
        return run(m_db, QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid").arg(list(m_columns), Other, quotedTable()));
    }

    // Whether this database holds a row equal to `values` in `columns`, null equal to null.
    bool exists(const QStringList &columns, const QVariantList &values, const QString &extraCondition = {}) const
    {
        QStringList conditions;
        for (const QString &column : columns)
            conditions << SqliteCatalog::quoted(column) + QStringLiteral(" IS ?");
        if (!extraCondition.isEmpty())
            conditions << extraCondition;
        QSqlQuery &query = statement(QStringLiteral("SELECT 1 FROM main.%1 WHERE %2 LIMIT 1")
                                         .arg(quotedTable(), conditions.join(QLatin1String(" AND "))));
        execute(query, values);
        const bool found = query.next();
        query.finish();
        return found;
    }

    void insert(const QStringList &columns, const QVariantList &values) const
    {
        const QStringList marks(columns.size(), QStringLiteral("?"));
        execute(statement(QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                              .arg(quotedTable(), list(columns), marks.join(QLatin1Char(',')))),
                values);
    }

private:
    // Statements are prepared once per text: a merge runs the same few for every row.
    QSqlQuery &statement(const QString &sql) const
    {
        auto found = m_statements.find(sql);
        if (found == m_statements.end())
            found = m_statements.insert(sql, prepare(m_db, sql));
        return found.value();
    }
    QString quotedTable() const { return SqliteCatalog::quoted(m_table); }
    static QString list(const QStringList &columns)
    {
        QStringList quoted;
        for (const QString &column : columns)
            quoted << SqliteCatalog::quoted(column);
        return quoted.join(QLatin1String(", "));
    }

    QSqlDatabase &m_db;
    QString m_table;
    QStringList m_columns;
    mutable QHash<QString, QSqlQuery> m_statements;
};

QVariantList rowValues(const QSqlQuery &query, int count)
{
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values << query.value(i);
    return values;
}

void mergeRegister(QSqlDatabase &db, const QString &folder, const QString &otherFolder, Counts &counts)
{
    if (!SqliteCatalog::hasTable(db, Tables::Register, Other))
        return;
    const TableCopy copy(db, Tables::Register, folder, otherFolder);
    const QStringList identity = {RegisterField::F, RegisterField::I, RegisterField::O, RegisterField::CH};
    QList<int> identityIndexes;
    for (const QString &field : identity)
        identityIndexes << copy.indexOf(field);
    QSqlQuery other = copy.readOther();
    while (other.next()) {
        const QVariantList values = rowValues(other, static_cast<int>(copy.columns().size()));
        QVariantList key;
        for (int index : identityIndexes)
            key << (index >= 0 ? values.value(index) : QVariant());
        if (copy.exists(identity, key)) {
            ++counts.registerSkipped;
            continue;
        }
        copy.insert(copy.columns(), values);
        ++counts.registerTaken;
    }
}

void mergeResults(QSqlDatabase &db, const QString &folder, const QString &otherFolder, Counts &counts)
{
    const TableCopy copy(db, Tables::Results, folder, otherFolder);
    QStringList columns = copy.columns();
    const bool keepsUuid = SqliteCatalog::columns(db, Tables::Results).contains(ResultField::Uuid, Qt::CaseInsensitive);
    const int uuidIndex = copy.indexOf(ResultField::Uuid);
    if (keepsUuid && uuidIndex < 0)
        columns << ResultField::Uuid;
    QStringList matchedFields = copy.columns();
    if (uuidIndex >= 0)
        matchedFields.removeAt(uuidIndex);
    // A result without an identifier is matched against the results that were here before the
    // merge only: two equal results of the other folder are two examinations and both come.
    QSqlQuery last = run(db, QStringLiteral("SELECT coalesce(max(rowid), 0) FROM main.%1").arg(SqliteCatalog::quoted(Tables::Results)));
    last.next();
    const QString before = QStringLiteral("rowid <= %1").arg(last.value(0).toLongLong());

    QSqlQuery other = copy.readOther();
    while (other.next()) {
        QVariantList values = rowValues(other, static_cast<int>(copy.columns().size()));
        const QVariant uuid = uuidIndex >= 0 ? values.value(uuidIndex) : QVariant();
        bool present = false;
        if (!uuid.isNull() && keepsUuid) {
            present = copy.exists({ResultField::Uuid}, {uuid});
        } else {
            QVariantList matched = values;
            if (uuidIndex >= 0)
                matched.removeAt(uuidIndex);
            present = copy.exists(matchedFields, matched, before);
            if (keepsUuid && !present) {
                if (uuidIndex >= 0)
                    values[uuidIndex] = QUuid::createUuid().toString(QUuid::WithoutBraces);
                else
                    values << QUuid::createUuid().toString(QUuid::WithoutBraces);
            }
        }
        if (present) {
            ++counts.resultsSkipped;
            continue;
        }
        copy.insert(columns, values);
        ++counts.resultsTaken;
    }
}

// A folder the program would refuse to open, or one that check faults, is not merged: its
// results would arrive incomplete (a field missing) or not at all.
void requireSound(FolderConnection &connection, const QString &folder)
{
    const FolderCheck::Report report = FolderCheck::run(connection);
    if (report.sound())
        return;
    QString problem = report.problems.first();
    problem.replace(QLatin1Char('\n'), QLatin1String("; ")); // the engine's report may span lines
    QString text = QStringLiteral("Папка «%1» не принята для слияния: %2").arg(folder, problem);
    if (report.problems.size() > 1)
        text += QStringLiteral(" Всего нарушений: %1.").arg(report.problems.size());
    throw StoreError(text + QStringLiteral(" Подробности: ustoyan-bd check %1").arg(folder));
}

} // namespace

Counts run(const QString &folder, const QString &otherFolder)
{
    SqliteOnly::require(folder, QStringLiteral("результаты другой папки переносит на сервер команда copy-to-server"));
    SqliteOnly::require(otherFolder, SqliteOnly::onlyFileDatabase());
    QString otherFile;
    {
        FolderConnection other(otherFolder, FolderConnection::Access::ReadOnly);
        requireSound(other, otherFolder);
        otherFile = other.databaseFile();
    }
    FolderConnection here(folder, FolderConnection::Access::ReadWrite);
    requireSound(here, folder);
    if (here.databaseFile() == otherFile)
        throw StoreError(QStringLiteral("Папки «%1» и «%2» — это одна и та же папка данных.").arg(folder, otherFolder));
    QSqlDatabase &db = here.database();
    const Attachment attachment(db, otherFile);
    Counts counts;
    inTransaction(db, [&] {
        mergeRegister(db, folder, otherFolder, counts);
        mergeResults(db, folder, otherFolder, counts);
    });
    return counts;
}

} // namespace FolderMerge
