#include "store/transfer/SqliteCatalog.h"

#include "store/database/Dialect.h"

#include <QSqlQuery>

namespace SqliteCatalog {
namespace {

// Each row of table_info: cid, name, type, notnull, dflt_value, pk.
template <typename Visit>
void forEachColumn(QSqlDatabase &db, const QString &table, Visit &&visit)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Dialect::quoted(table))))
        return;
    while (query.next())
        visit(query.value(1).toString(), query.value(2).toString(), query.value(5).toInt());
}

} // namespace

bool hasTable(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    query.addBindValue(table);
    return query.exec() && query.next();
}

QStringList columns(QSqlDatabase &db, const QString &table)
{
    QStringList names;
    forEachColumn(db, table, [&](const QString &name, const QString &, int) { names << name; });
    return names;
}

QString rowIdColumn(QSqlDatabase &db, const QString &table)
{
    QStringList keys;
    QString type;
    forEachColumn(db, table, [&](const QString &name, const QString &columnType, int pk) {
        if (pk > 0) {
            keys << name;
            type = columnType;
        }
    });
    if (keys.size() == 1 && type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return keys.first();
    return {};
}

int userVersion(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace SqliteCatalog
