#include "store/database/SettingsTable.h"

#include "store/database/Database.h"
#include "store/database/Dialect.h"

namespace SettingsTable {
namespace {

QString table()
{
    return Dialect::quoted(Table);
}

bool isServer(Database &db)
{
    return db.connection().driverName() == QLatin1String("QPSQL");
}

} // namespace

void establish(Database &db)
{
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL PRIMARY KEY, %3 TEXT NOT NULL)")
               .arg(table(), Dialect::quoted(NameField), Dialect::quoted(ValueField)),
           {}, Table);
    if (isServer(db)) {
        db.run(QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(table()), {}, Table);
        db.run(QStringLiteral("GRANT SELECT ON %1 TO ustoyan_seat").arg(table()), {}, Table);
        db.run(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO ustoyan_operator").arg(table()), {}, Table);
    }
}

std::optional<QString> read(Database &db, const QString &name)
{
    if (!db.hasTable(Table))
        return std::nullopt;
    const QVariant value = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = CAST(%4 AS TEXT)")
                                         .arg(Dialect::quoted(ValueField), table(), Dialect::quoted(NameField),
                                              db.dialect().placeholder(1)),
                                     {name}, Table);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

void write(Database &db, const QString &name, const QString &value)
{
    db.requireWritable(Table);
    db.run(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (CAST(%4 AS TEXT), CAST(%5 AS TEXT)) "
                          "ON CONFLICT (%2) DO UPDATE SET %3 = excluded.%3")
               .arg(table(), Dialect::quoted(NameField), Dialect::quoted(ValueField), db.dialect().placeholder(1),
                    db.dialect().placeholder(2)),
           {name, value}, Table);
}

void remove(Database &db, const QString &name)
{
    db.requireWritable(Table);
    db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = CAST(%3 AS TEXT)")
               .arg(table(), Dialect::quoted(NameField), db.dialect().placeholder(1)),
           {name}, Table);
}

} // namespace SettingsTable
