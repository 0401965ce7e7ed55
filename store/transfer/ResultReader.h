#pragma once

#include "ResultFilter.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// One stored value of the current row. A text is UTF-8 exactly as stored, followed by a NUL
// byte, and valid until the reader moves on.
struct StoredValue
{
    enum class Type { Null, Integer, Real, Text };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text;
};

// Reads the results of a database forward only, one row at a time, so a million results take
// no more memory than one. The caller names the fields it wants in the order it wants them; a
// field the table lacks (an older database) reads as null. Rows come in record-number order;
// those stored after the reader was made are left out.
// It steps SQLite's own statement on the connection's handle: a million rows through QSqlQuery
// spend most of their time turning every text into UTF-16 and back. Rows are read in chunks of
// record numbers, each its own short read, so a long export never keeps the program from
// storing a result for longer than one chunk takes.
class ResultReader
{
public:
    ResultReader(QSqlDatabase &db, const QStringList &fields, const ResultFilter &filter);
    ~ResultReader();
    ResultReader(const ResultReader &) = delete;
    ResultReader &operator=(const ResultReader &) = delete;

    // How many results pass the filter (a query of its own, for progress).
    qint64 count();

    bool next();
    StoredValue value(int field) const;

    // Called between two chunks, when no read is active, so whatever it lets run (a progress
    // dialog's events, the program storing a result) finds the database free. Returning false
    // ends the reading: next() returns false and stopped() tells why.
    void setBetweenChunks(std::function<bool()> hook) { m_betweenChunks = std::move(hook); }
    bool stopped() const { return m_stopped; }

private:
    sqlite3_stmt *prepare(const QString &sql) const;
    QString whereClause() const;
    void startChunk();

    sqlite3 *m_handle = nullptr;
    ResultFilter m_filter;
    sqlite3_stmt *m_rows = nullptr;
    int m_fieldCount = 0;
    qint64 m_lastAtStart = 0;
    qint64 m_lastRowId = 0;
    int m_rowsInChunk = 0;
    std::function<bool()> m_betweenChunks;
    bool m_stopped = false;
};
