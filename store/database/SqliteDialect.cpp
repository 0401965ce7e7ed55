#include "store/database/SqliteDialect.h"

#include "store/base/Fields.h"
#include "store/database/Schema.h"

namespace {

QString q(const QString &identifier)
{
    return Dialect::quoted(identifier);
}

QString keyDefinition(const QString &column)
{
    return q(column) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

// Primary result codes of SQLite (the driver may report extended ones: their low byte).
enum SqliteCode { Corrupt = 11, Busy = 5, Locked = 6, ReadOnly = 8, CantOpen = 14, NotADb = 26 };

EngineTexts texts()
{
    EngineTexts t;
    t.placeholder = QStringLiteral("?");
    t.integerType = QStringLiteral("INTEGER");
    t.dateType = QStringLiteral("DATE");
    t.textType = QStringLiteral("TEXT");
    t.tableLookup = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    t.columns = QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    t.schemaVersion = QStringLiteral("PRAGMA user_version");
    t.setSchemaVersion = {QStringLiteral("PRAGMA user_version = %1")};
    // A rollback journal beside the file and a full sync at every commit: a stored record
    // survives a power cut once the post has returned.
    t.durability = {{QStringLiteral("PRAGMA journal_mode = DELETE"), QStringLiteral("PRAGMA journal_mode"), QStringLiteral("delete")},
                    {QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("PRAGMA synchronous"), QStringLiteral("2")}};
    t.readProbe = QStringLiteral("SELECT count(*) FROM sqlite_master");
    // Writing the version number it already has makes SQLite take the write lock and create its
    // journal (so a read-only file or folder fails here), and the rollback leaves the file as it was.
    t.writeProbe = {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("PRAGMA user_version = %1"), QStringLiteral("ROLLBACK")};
    t.beginSnapshot = {QStringLiteral("BEGIN DEFERRED")};
    t.endSnapshot = QStringLiteral("COMMIT");
    const QString counts = q(Tables::RowCounts);
    const QString n = q(RowCountField::N);
    const QString where = QStringLiteral(" WHERE ") + q(RowCountField::TableName) + QStringLiteral(" = %1");
    t.keptCount = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n, counts, q(RowCountField::TableName));
    t.keptCountSetup = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT PRIMARY KEY, %3 INTEGER NOT NULL)").arg(counts, q(RowCountField::TableName), n),
        QStringLiteral("INSERT OR REPLACE INTO ") + counts + QStringLiteral(" VALUES (%1, (SELECT count(*) FROM %2))"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%3_counted_insert\" AFTER INSERT ON %2 BEGIN UPDATE ") + counts
            + QStringLiteral(" SET %1 = %1 + 1").replace(QLatin1String("%1"), n) + where + QStringLiteral("; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%3_counted_delete\" AFTER DELETE ON %2 BEGIN UPDATE ") + counts
            + QStringLiteral(" SET %1 = %1 - 1").replace(QLatin1String("%1"), n) + where + QStringLiteral("; END"),
    };
    t.uniqueIndex = QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)");
    // A version 4 UUID text made of random bytes.
    t.uuidExpression = QStringLiteral(
        "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' || "
        "substr('89AB', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))");
    return t;
}

} // namespace

SqliteDialect::SqliteDialect()
    : Dialect(texts())
{
}

// The row id orders every table and finds a record; where a table declares an INTEGER PRIMARY KEY
// ("NN", "Id") the row id is that very column, and AUTOINCREMENT keeps it from being reused.
QString SqliteDialect::keyColumn(const TableDef &) const
{
    return QStringLiteral("rowid");
}

QString SqliteDialect::insertSql(const QString &table, const QString &, const QStringList &columns) const
{
    return plainInsertSql(table, columns);
}

QStringList SqliteDialect::createTableSql(const TableDef &def) const
{
    QStringList columns;
    bool keyIsField = false;
    for (const FieldDef &field : def.fields) {
        const bool isKey = !def.key.isEmpty() && field.name.compare(def.key, Qt::CaseInsensitive) == 0;
        keyIsField = keyIsField || isKey;
        columns << (isKey ? keyDefinition(field.name) : q(field.name) + QLatin1Char(' ') + columnType(field.kind));
    }
    if (!def.key.isEmpty() && !keyIsField)
        columns.prepend(keyDefinition(def.key));
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)").arg(q(def.name), columns.join(QStringLiteral(", ")))};
    statements << uniqueIndexSql(def.name, def.uniqueField) << keptCountSetupSql(def.name, def.name);
    statements.removeAll(QString());
    return statements;
}

StoreError::Cause SqliteDialect::classify(const QSqlError &error) const
{
    using C = StoreError::Cause;
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    if (numeric) {
        switch (code) {
        case Busy:
        case Locked:
            return C::Locked;
        case NotADb:
            return C::NotADatabase;
        case Corrupt:
            return C::Damaged;
        case ReadOnly:
            return C::ReadOnly;
        case CantOpen:
            return C::Unavailable;
        default:
            break;
        }
    }
    const QString text = error.text();
    if (text.contains(QLatin1String("database is locked")))
        return C::Locked;
    if (text.contains(QLatin1String("not a database")))
        return C::NotADatabase;
    if (text.contains(QLatin1String("malformed")))
        return C::Damaged;
    if (text.contains(QLatin1String("readonly")))
        return C::ReadOnly;
    return C::Other;
}
