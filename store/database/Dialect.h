#pragma once

#include "store/base/StoreError.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

struct TableDef;
enum class FieldKind;

// A setting of a connection, how to read it back and the value it must read back as (lower case).
struct EngineSetting
{
    QString set;
    QString check;
    QString expected;
};

// The fixed SQL texts and type names of one engine, filled in once by its dialect. A template
// takes its arguments as %1, %2…; where a statement has values, their places are $1, $2… as
// the engine spells them (see placeholder).
struct EngineTexts
{
    QString placeholder;                  // %1 = the value's number from 1
    QString integerType, dateType, textType;
    QString tableLookup;                  // value 1 = a table name matched without regard to case; yields the name as stored
    QString columns;                      // value 1 = a stored table name; yields (column name, declared type) per column in order
    QString catalogue;                    // every table with its columns: (table, column name, declared type) in column order;
                                          // empty where each table is looked up alone when it is opened
    QString schemaVersion;                // one row with one integer
    QStringList setSchemaVersion;         // %1 = the version
    QList<EngineSetting> durability;
    QString readProbe;                    // reads the catalogue: fails when the database is not one, is damaged or locked
    QStringList writeProbe;               // %1 = the schema version; takes the write lock and writes nothing lasting
    QStringList beginSnapshot;            // a read transaction in which several queries see one state of the data
    QString endSnapshot;
    QString keptCount;                    // value 1 = the table's name; its exact number of records, no row when none is kept
    QStringList keptCountPreamble;        // run as they are before the kept count of any table is set up
    QStringList keptCountSetup;           // %1 = the table's name as a literal, %2 = the stored table quoted,
                                          // %3 = the table's name as it goes inside quotes
    QString uniqueIndex;                  // %1 = the index, %2 = the table, %3 = the column, all quoted
    QString uuidExpression;               // an SQL expression giving a new random UUID as text
};

// Everything that differs between the database engines the store can run on. The cursor, the
// schema and the connection ask the dialect of their connection and never name an engine
// themselves. Statements are returned as text; the caller runs them with their values bound at
// the places placeholder() names, never written into the text, and reports failures.
class Dialect
{
public:
    using Setting = EngineSetting;

    explicit Dialect(EngineTexts texts);
    virtual ~Dialect() = default;
    Dialect(const Dialect &) = delete;
    Dialect &operator=(const Dialect &) = delete;

    // The dialect of a connection, chosen by its driver.
    static const Dialect &of(const QSqlDatabase &db);
    // The one quoting of identifiers, so names keep their letter case on every engine.
    static QString quoted(const QString &identifier);
    // A text as an SQL string literal, for the store's own names only (never a value).
    static QString literal(const QString &text);

    // Where the `number`-th value (from 1) of a statement goes.
    QString placeholder(int number) const;
    // The places of `count` values from the `first`-th on, separated by commas.
    QString placeholders(int first, int count) const;
    // The engine's type of a field of the given kind.
    QString columnType(FieldKind kind) const;

    QString tableLookupSql() const { return m_texts.tableLookup; }
    QString columnsSql() const { return m_texts.columns; }
    QString catalogueSql() const { return m_texts.catalogue; }
    QString schemaVersionSql() const { return m_texts.schemaVersion; }
    QStringList setSchemaVersionSql(int version) const;
    QList<Setting> durabilitySettings() const { return m_texts.durability; }
    QString readProbeSql() const { return m_texts.readProbe; }
    QStringList writeProbeSql(int schemaVersion) const;
    QStringList beginSnapshotSql() const { return m_texts.beginSnapshot; }
    QString endSnapshotSql() const { return m_texts.endSnapshot; }
    QString keptCountSql() const { return m_texts.keptCount; }
    // Statements that start the kept count of a table from the present records and keep it with
    // every insert and delete, in the same transaction.
    QStringList keptCountSetupSql(const QString &tableName, const QString &storedName) const;
    QString uniqueIndexSql(const QString &storedName, const QString &column) const; // empty without a column
    QString uuidExpression() const { return m_texts.uuidExpression; }
    // Inserting a record unless one with the same value in `uniqueColumn` is already there.
    QString insertIfAbsentSql(const QString &table, const QStringList &columns, const QString &uniqueColumn) const;

    // The column that gives a table its natural order and finds one record; never reused.
    virtual QString keyColumn(const TableDef &def) const = 0;
    // Whether a cursor reads its bounds and the rows it shows by one statement (where each
    // statement is a round trip to a server) rather than by several small ones in a snapshot.
    virtual bool readsAtOnce() const { return false; }
    // A column the server keeps for itself, never among a cursor's fields.
    virtual bool isHiddenColumn(const QString &column) const;
    // The condition every read of `def` by a seat carries (it sees the results of its own run
    // only), or empty.
    virtual QString seatRestriction(const TableDef &def) const;
    // Inserting a record; when insertYieldsKey() the query's one row holds the new key.
    virtual QString insertSql(const QString &table, const QString &key, const QStringList &columns) const = 0;
    virtual bool insertYieldsKey() const = 0;
    // Statements creating a table as the program defines it, with its kept count and indexes.
    virtual QStringList createTableSql(const TableDef &def) const = 0;
    virtual StoreError::Cause classify(const QSqlError &error) const = 0;
    // The engine's account of a failure for the user: its own text, or a Russian reading of it
    // followed by the original. Never empty.
    virtual QString explain(const QSqlError &error) const;

protected:
    // INSERT INTO table (columns) VALUES (their places), or with the default values when none.
    QString plainInsertSql(const QString &table, const QStringList &columns) const;

private:
    const EngineTexts m_texts;
};
