#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

// A bounded read on a SQLite connection of Qt's driver, stepped on the driver's own handle: every
// row read at once, each value as Qt's driver gives it (an integer as a 64-bit number, a real as
// a double, a blob as bytes, nothing as a null text) but texts turned from the stored UTF-8 by
// Qt, not into UTF-16 by SQLite and then copied: a cursor's block of rows through QSqlQuery spent
// most of its time there.
struct sqlite3;
struct sqlite3_stmt;

namespace SqliteRows {

// The SQLite connection under `db`'s driver; null when its driver is not SQLite's or it is closed.
sqlite3 *connectionOf(const QSqlDatabase &db);

// Binds `text` at `index` as UTF-8, as Qt's driver binds a text; SQLite's result code.
int bindText(sqlite3_stmt *statement, int index, const QString &text);

// True when `db`'s driver hands out SQLite's connection.
bool applies(const QSqlDatabase &db);

// Keeps the statements read on `db` prepared for the next read of the same text, until forget():
// for a connection that is closed only after forget() (SQLite closes no connection that still has
// statements), as Connection closes those it opens.
void keepStatements(const QSqlDatabase &db);
void forget(const QSqlDatabase &db);

// Runs `sql` with `values` at its "?" to its end and appends its rows to `rows`; false with
// `error` as Qt's driver would report it (SQLite's text and its result code).
bool read(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QList<QVector<QVariant>> &rows,
          QSqlError &error);

} // namespace SqliteRows
