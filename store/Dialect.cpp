#include "Dialect.h"

#include "SqliteDialect.h"

const Dialect &Dialect::of(const QSqlDatabase &db)
{
    static const SqliteDialect sqlite;
    // Only SQLite is built in so far; a server engine adds its dialect here by driver name.
    Q_UNUSED(db);
    return sqlite;
}

QString Dialect::quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}
