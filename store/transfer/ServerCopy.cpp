#include "store/transfer/ServerCopy.h"

#include "store/Dialect.h"
#include "store/Fields.h"
#include "store/PostgresDialect.h"
#include "store/transfer/FolderConnection.h"
#include "store/Schema.h"
#include "store/server/ServerConnection.h"
#include "store/transfer/SqliteCatalog.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QDate>
#include <QDir>
#include <QSqlRecord>
#include <QSqlError>
#include <QSqlQuery>

namespace ServerCopy {
namespace {

// The program's fields of `table` that the seat's database has; keys stay behind.
QStringList copiedFields(QSqlDatabase &source, const QString &table)
{
    const QStringList present = SqliteCatalog::columns(source, table);
    QStringList fields;
    for (const FieldDef &field : Schema::table(table)->fields)
        if (field.name != ResultField::NN && present.contains(field.name, Qt::CaseInsensitive))
            fields << field.name;
    return fields;
}

QSqlQuery readAll(QSqlDatabase &source, const QString &table, const QStringList &fields)
{
    QStringList names;
    for (const QString &field : fields)
        names << Dialect::quoted(field);
    QSqlQuery query(source);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(names.join(QLatin1Char(',')), Dialect::quoted(table))))
        throw StoreError::database(query.lastError().text());
    return query;
}

bool insertOne(QSqlQuery &insert, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        insert.bindValue(i, values[i]);
    if (!insert.exec())
        throw StoreError::database(insert.lastError().text());
    return insert.numRowsAffected() > 0;
}

// A register entry is taken unless one with the same F, I, O and CH is there (null equals null).
void copyRegister(QSqlDatabase &source, QSqlDatabase &server, FolderMerge::Counts &counts)
{
    const QStringList fields = copiedFields(source, Tables::Register);
    QStringList names, values, same;
    for (const QString &field : fields) {
        names << Dialect::quoted(field);
        values << QStringLiteral("?::text");
    }
    QVariantList sameValues;
    for (const QLatin1String field : {RegisterField::F, RegisterField::I, RegisterField::O, RegisterField::CH})
        same << QStringLiteral("%1 IS NOT DISTINCT FROM ?::text").arg(Dialect::quoted(field));
    QSqlQuery insert(server);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %4)")
                       .arg(Dialect::quoted(Tables::Register), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
                            same.join(QStringLiteral(" AND "))));
    QSqlQuery rows = readAll(source, Tables::Register, fields);
    while (rows.next()) {
        QVariantList bound;
        for (int i = 0; i < fields.size(); ++i)
            bound << rows.value(i);
        for (const QLatin1String field : {RegisterField::F, RegisterField::I, RegisterField::O, RegisterField::CH})
            bound << rows.value(fields.indexOf(field));
        if (insertOne(insert, bound))
            ++counts.registerTaken;
        else
            ++counts.registerSkipped;
    }
}

QString castOf(const QString &table, const QString &field)
{
    return QStringLiteral("?::") + PostgresDialect::typeName(Schema::table(table)->field(field)->kind);
}

// A result without an identifier is recognised by all its stored fields; taken, it gets one.
QString insertUnlessSameSql(const QStringList &fields)
{
    QStringList names, values, same;
    for (const QString &field : fields) {
        names << Dialect::quoted(field);
        values << castOf(Tables::Results, field);
        same << QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(Dialect::quoted(field), castOf(Tables::Results, field));
    }
    return QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, gen_random_uuid()::text WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %5)")
        .arg(Dialect::quoted(Tables::Results), names.join(QLatin1Char(',')), Dialect::quoted(ResultField::Uuid),
             values.join(QLatin1Char(',')), same.join(QStringLiteral(" AND ")));
}

void copyResults(QSqlDatabase &source, QSqlDatabase &server, FolderMerge::Counts &counts)
{
    QStringList fields = copiedFields(source, Tables::Results);
    fields.removeAll(QString(ResultField::Uuid));
    const bool hasUuid = SqliteCatalog::columns(source, Tables::Results).contains(ResultField::Uuid, Qt::CaseInsensitive);
    QSqlQuery byUuid(server);
    byUuid.prepare(Dialect::of(server).insertIfAbsentSql(Tables::Results, fields + QStringList{ResultField::Uuid}, ResultField::Uuid));
    QSqlQuery bySameFields(server);
    bySameFields.prepare(insertUnlessSameSql(fields));
    QSqlQuery rows = readAll(source, Tables::Results, hasUuid ? fields + QStringList{ResultField::Uuid} : fields);
    const int dateColumn = fields.indexOf(ResultField::DAT);
    while (rows.next()) {
        QVariantList values;
        for (int i = 0; i < fields.size(); ++i)
            values << rows.value(i);
        if (dateColumn >= 0 && !values[dateColumn].isNull()) // SQLite keeps the date as text
            values[dateColumn] = QDate::fromString(values[dateColumn].toString(), Qt::ISODate);
        const QString uuid = hasUuid ? rows.value(fields.size()).toString() : QString();
        const bool taken = uuid.isEmpty() ? insertOne(bySameFields, values + values) : insertOne(byUuid, values + QVariantList{uuid});
        ++(taken ? counts.resultsTaken : counts.resultsSkipped);
    }
}

} // namespace

FolderMerge::Counts run(const QString &sqliteFolder, const QString &serverFolder)
{
    ServerConnection server(serverFolder, QStringLiteral("ustoyan-copy-to-server"));
    FolderConnection seat(sqliteFolder, FolderConnection::Access::ReadOnly);
    FolderMerge::Counts counts;
    inTransaction(server.database(), [&] {
        copyRegister(seat.database(), server.database(), counts);
        copyResults(seat.database(), server.database(), counts);
    });
    return counts;
}

} // namespace ServerCopy
