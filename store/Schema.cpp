#include "Schema.h"

#include "StoreError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

std::vector<TableDef> makeTables()
{
    using K = FieldKind;
    return {
        {QStringLiteral("FIO"),
         {{"F", K::Text}, {"I", K::Text}, {"O", K::Text}, {"CH", K::Text}, {"Prim", K::Text}},
         QStringLiteral("CREATE TABLE FIO (F TEXT, I TEXT, O TEXT, CH TEXT, Prim TEXT)")},
        {QStringLiteral("Vopros"),
         {{"NumVopros", K::Integer}, {"Vopros", K::Text}},
         QStringLiteral("CREATE TABLE Vopros (NumVopros INTEGER, Vopros TEXT)")},
        {QStringLiteral("Result"),
         {{"NN", K::Integer}, {"F", K::Text}, {"I", K::Text}, {"O", K::Text}, {"CH", K::Text},
          {"PRIM", K::Text}, {"DAT", K::Date}, {"LOG", K::Integer}, {"PR", K::Integer},
          {"KP", K::Integer}, {"MN", K::Integer}, {"Leg4", K::Integer}, {"Leg4Sten", K::Integer},
          {"Leg4Grup", K::Integer}, {"PRSten", K::Integer}, {"KPSten", K::Integer},
          {"MNSten", K::Integer}},
         QStringLiteral("CREATE TABLE Result (NN INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "F TEXT, I TEXT, O TEXT, CH TEXT, PRIM TEXT, DAT DATE, "
                        "LOG INTEGER, PR INTEGER, KP INTEGER, MN INTEGER, Leg4 INTEGER, "
                        "Leg4Sten INTEGER, Leg4Grup INTEGER, PRSten INTEGER, KPSten INTEGER, "
                        "MNSten INTEGER, Answers TEXT)")},
    };
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw StoreError::database(query.lastError().text());
}

bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (query.next())
        if (query.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool hasTable(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
    query.addBindValue(table);
    return query.exec() && query.next();
}

} // namespace

namespace Schema {

const std::vector<TableDef> &tables()
{
    static const std::vector<TableDef> all = makeTables();
    return all;
}

const TableDef *table(const QString &name)
{
    for (const TableDef &def : tables())
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

int userVersion(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

void create(QSqlDatabase &db)
{
    for (const TableDef &def : tables())
        exec(db, def.createSql);
    exec(db, QStringLiteral("PRAGMA user_version = %1").arg(Version));
}

void upgrade(QSqlDatabase &db, const QString &filePath)
{
    const int version = userVersion(db);
    if (version > Version)
        throw StoreError(QStringLiteral("База данных «%1» создана более новой версией программы (версия %2).")
                             .arg(filePath)
                             .arg(version));
    if (version == Version)
        return;
    if (!db.transaction())
        throw StoreError(QStringLiteral("Базу данных «%1» не удалось обновить: %2")
                             .arg(filePath, db.lastError().text()));
    try {
        if (hasTable(db, QStringLiteral("Result")) && !hasColumn(db, QStringLiteral("Result"), QStringLiteral("Answers")))
            exec(db, QStringLiteral("ALTER TABLE Result ADD COLUMN Answers TEXT"));
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(Version));
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw StoreError(QStringLiteral("Базу данных «%1» не удалось обновить: %2")
                             .arg(filePath, db.lastError().text()));
}

} // namespace Schema
