/*
 * Picks the dialect for a connection and holds the text helpers that the engines share.
 */
#include "store/Dialect.h"

#include "store/PostgresDialect.h"
#include "store/SqliteDialect.h"

const Dialect &Dialect::of(const QSqlDatabase &db)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (db.driverName() == QLatin1String("QPSQL"))
        return postgres;
    // Every driver other than QPSQL gets the SQLite dialect.
    return sqlite;
}

QString Dialect::explain(const QSqlError &error) const
{
    const QString text = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return text.isEmpty() ? QStringLiteral("причина не сообщена") : text;
}

QString Dialect::placeholders(int first, int count) const
{
    QStringList places;
    // A first of 3 and a count of 2 ask for places 3 and 4; a count of 0 yields an empty string.
    for (int number = first; number < first + count; ++number)
        places << placeholder(number);
    return places.join(QLatin1Char(','));
}

QString Dialect::quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}
