#pragma once

#include "store/StoreError.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

struct TableDef;

// Everything that differs between the database engines the store can run on: SQL texts and the
// reading of engine errors. The cursor, the schema and the connection ask the dialect of their
// connection and never name an engine themselves. Statements are returned as text; the caller runs
// them (with bound values where a "?" appears) and reports failures.
class Dialect
{
public:
    virtual ~Dialect() = default;

    // The dialect of a connection, chosen by its driver.
    static const Dialect &of(const QSqlDatabase &db);
    // The one quoting of identifiers, so names keep their letter case on every engine.
    static QString quoted(const QString &identifier);

    // The column that gives a table its natural order and finds one record; never reused.
    virtual QString keyColumn(const TableDef &def) const = 0;

    // A column the server keeps for itself, never among a cursor's fields.
    virtual bool isHiddenColumn(const QString &column) const
    {
        Q_UNUSED(column);
        return false;
    }
    // The condition every read of `def` by a seat carries (it sees the results of its own run
    // only), or empty.
    virtual QString seatRestriction(const TableDef &def) const
    {
        Q_UNUSED(def);
        return {};
    }

    // Where the `number`-th value (from 1) of a statement goes. Statements name their values' places
    // through this, so that each engine gets its own spelling.
    virtual QString placeholder(int number) const
    {
        Q_UNUSED(number);
        return QStringLiteral("?");
    }
    // The places of `count` values from the `first`-th on, separated by commas.
    QString placeholders(int first, int count) const;

    // Whether values are best written into the statement (by the driver's own escaping) rather
    // than bound: a server's prepared statement costs two more round trips.
    virtual bool inlinesValues() const { return false; }

    // "?" = a table name matched without regard to case; yields the name as stored.
    virtual QString tableLookupSql() const = 0;
    // "?" = a stored table name; yields (column name, declared type) per column in order.
    virtual QString columnsSql() const = 0;

    virtual QString schemaVersionSql() const = 0; // one row with one integer
    virtual QStringList setSchemaVersionSql(int version) const = 0;

    // A setting, how to read it back and the value it must read back as (lower case).
    struct Setting
    {
        QString set;
        QString check;
        QString expected;
    };
    virtual QList<Setting> durabilitySettings() const = 0;

    // Reads the database's own catalogue: fails when the file is not a database, is damaged or locked.
    virtual QString readProbeSql() const = 0;
    // Takes the write lock and writes nothing lasting: fails when the database cannot be written.
    virtual QStringList writeProbeSql(int schemaVersion) const = 0;

    // A read transaction in which several queries see one state of the data.
    virtual QStringList beginSnapshotSql() const = 0;
    virtual QString endSnapshotSql() const = 0;

    // Inserting a record; when insertYieldsKey() the query's one row holds the new key.
    virtual QString insertSql(const QString &table, const QString &key, const QStringList &columns) const = 0;
    virtual bool insertYieldsKey() const = 0;
    // Inserting a record unless one with the same value in `uniqueColumn` is already there.
    virtual QString insertIfAbsentSql(const QString &table, const QStringList &columns, const QString &uniqueColumn) const = 0;

    // "?" = the table's name; the exact number of its records, read without scanning the table.
    // No row when the database keeps no count for that table.
    virtual QString keptCountSql() const = 0;

    // The kept count of a table: statements that start it from the present records and keep it
    // with every insert and delete, in the same transaction.
    virtual QStringList keptCountSetupSql(const QString &tableName, const QString &storedName) const = 0;
    virtual QString uniqueIndexSql(const QString &storedName, const QString &column) const = 0;

    // Statements creating a table as the program defines it, with its kept count and indexes.
    virtual QStringList createTableSql(const TableDef &def) const = 0;
    // An SQL expression giving a new random UUID as text.
    virtual QString uuidExpression() const = 0;

    virtual StoreError::Cause classify(const QSqlError &error) const = 0;
    // The engine's account of a failure for the user: its own text, or a Russian reading of it
    // followed by the original. Never empty.
    virtual QString explain(const QSqlError &error) const;
};
