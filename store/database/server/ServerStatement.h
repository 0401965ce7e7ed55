#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One statement on a PostgreSQL connection of Qt's driver, sent through libpq itself: the values
// travel as parameters ($1…$n) beside the text, never inside it, and the statement costs one round
// trip (Qt's driver would prepare, execute and deallocate: three).
typedef struct pg_conn PGconn;

namespace ServerStatement {

// True when `db`'s driver hands out libpq's connection.
bool applies(const QSqlDatabase &db);
// libpq's connection of the driver; null while it is closed or for another driver.
PGconn *connectionOf(const QSqlDatabase &db);

// Runs `sql` with `values` for $1…$n (a statement without values as it is). On success `rows`
// reads the finished result like any forward-only query (next(), value(), numRowsAffected());
// on failure `error` holds the server's text and SQLSTATE ("08006" when the connection is gone).
bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QSqlQuery &rows, QSqlError &error);

// Runs `statements` (without values) one after the other, sent together in one round trip, on a
// connection outside any transaction; `results` holds each one's rows in their order. On a
// failure the rest are skipped, a transaction they began is rolled back and `error` tells why.
bool runAll(const QSqlDatabase &db, const QStringList &statements, QList<QSqlQuery> &results, QSqlError &error);

} // namespace ServerStatement
