#include "store/SqliteDialect.h"

#include "store/Fields.h"
#include "store/Schema.h"

namespace {

QString q(const QString &identifier)
{
    return Dialect::quoted(identifier);
}

QString typeName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return QStringLiteral("INTEGER");
    case FieldKind::Date:
        return QStringLiteral("DATE");
    case FieldKind::Text:
        break;
    }
    return QStringLiteral("TEXT");
}

QString keyDefinition(const QString &column)
{
    return q(column) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

// Primary result codes of SQLite (the driver may report extended ones: their low byte).
enum SqliteCode { Corrupt = 11, Busy = 5, Locked = 6, ReadOnly = 8, CantOpen = 14, NotADb = 26 };

} // namespace

// The row id orders every table and finds a record; where a table declares an INTEGER PRIMARY KEY
// ("NN", "Id") the row id is that very column, and AUTOINCREMENT keeps it from being reused.
QString SqliteDialect::keyColumn(const TableDef &) const
{
    return QStringLiteral("rowid");
}

QString SqliteDialect::tableLookupSql() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
}

QString SqliteDialect::columnsSql() const
{
    return QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
}

QString SqliteDialect::schemaVersionSql() const
{
    return QStringLiteral("PRAGMA user_version");
}

QStringList SqliteDialect::setSchemaVersionSql(int version) const
{
    return {QStringLiteral("PRAGMA user_version = %1").arg(version)};
}

// A rollback journal beside the file and a full sync at every commit: a stored record survives a
// power cut once the post has returned.
QList<Dialect::Setting> SqliteDialect::durabilitySettings() const
{
    return {{QStringLiteral("PRAGMA journal_mode = DELETE"), QStringLiteral("PRAGMA journal_mode"), QStringLiteral("delete")},
            {QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("PRAGMA synchronous"), QStringLiteral("2")}};
}

QString SqliteDialect::readProbeSql() const
{
    return QStringLiteral("SELECT count(*) FROM sqlite_master");
}

// Writing the version number it already has makes SQLite take the write lock and create its
// journal (so a read-only file or folder fails here), and the rollback leaves the file as it was.
QStringList SqliteDialect::writeProbeSql(int schemaVersion) const
{
    return {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion),
            QStringLiteral("ROLLBACK")};
}

QStringList SqliteDialect::beginSnapshotSql() const
{
    return {QStringLiteral("BEGIN DEFERRED")};
}

QString SqliteDialect::endSnapshotSql() const
{
    return QStringLiteral("COMMIT");
}

QString SqliteDialect::insertSql(const QString &table, const QString &, const QStringList &columns) const
{
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(q(table));
    QStringList names;
    for (const QString &column : columns)
        names << q(column);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(q(table), names.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

QString SqliteDialect::insertIfAbsentSql(const QString &table, const QStringList &columns, const QString &uniqueColumn) const
{
    return insertSql(table, QString(), columns) + QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(q(uniqueColumn));
}

QString SqliteDialect::keptCountSql() const
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
        .arg(q(RowCountField::N), q(Tables::RowCounts), q(RowCountField::TableName));
}

QStringList SqliteDialect::keptCountSetupSql(const QString &tableName, const QString &storedName) const
{
    const QString counts = q(Tables::RowCounts);
    const QString name = QLatin1Char('\'') + QString(tableName).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    const QString where = QStringLiteral(" WHERE %1 = %2").arg(q(RowCountField::TableName), name);
    const QString n = q(RowCountField::N);
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT PRIMARY KEY, %3 INTEGER NOT NULL)")
            .arg(counts, q(RowCountField::TableName), n),
        QStringLiteral("INSERT OR REPLACE INTO %1 VALUES (%2, (SELECT count(*) FROM %3))").arg(counts, name, q(storedName)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN UPDATE %3 SET %4 = %4 + 1%5; END")
            .arg(q(tableName + QStringLiteral("_counted_insert")), q(storedName), counts, n, where),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN UPDATE %3 SET %4 = %4 - 1%5; END")
            .arg(q(tableName + QStringLiteral("_counted_delete")), q(storedName), counts, n, where),
    };
}

QStringList SqliteDialect::createTableSql(const TableDef &def) const
{
    QStringList columns;
    bool keyIsField = false;
    for (const FieldDef &field : def.fields) {
        const bool isKey = !def.key.isEmpty() && field.name.compare(def.key, Qt::CaseInsensitive) == 0;
        keyIsField = keyIsField || isKey;
        columns << (isKey ? keyDefinition(field.name) : q(field.name) + QLatin1Char(' ') + typeName(field.kind));
    }
    if (!def.key.isEmpty() && !keyIsField)
        columns.prepend(keyDefinition(def.key));
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)").arg(q(def.name), columns.join(QStringLiteral(", ")))};
    statements << uniqueIndexSql(def.name, def.uniqueField) << keptCountSetupSql(def.name, def.name);
    statements.removeAll(QString());
    return statements;
}

QString SqliteDialect::uniqueIndexSql(const QString &storedName, const QString &column) const
{
    if (column.isEmpty())
        return {};
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(q(storedName + QLatin1Char('_') + column), q(storedName), q(column));
}

// A version 4 UUID text made of random bytes.
QString SqliteDialect::uuidExpression() const
{
    return QStringLiteral(
        "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' || "
        "substr('89AB', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))");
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
