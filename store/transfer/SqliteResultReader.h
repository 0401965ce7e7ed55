#pragma once

#include "store/transfer/FolderConnection.h"
#include "store/transfer/ResultSource.h"

struct sqlite3;
struct sqlite3_stmt;

// The results of a data folder's SQLite database, on a connection of its own.
// It steps SQLite's own statement on the connection's handle: a million rows through QSqlQuery
// spend most of their time turning every text into UTF-16 and back. Each chunk is its own short
// read, so a long export never keeps the program from storing a result for longer than one
// chunk takes.
class SqliteResultReader : public ResultSource
{
public:
    SqliteResultReader(const QString &folder, const QStringList &fields, const ResultFilter &filter);
    ~SqliteResultReader() override;
    SqliteResultReader(const SqliteResultReader &) = delete;
    SqliteResultReader &operator=(const SqliteResultReader &) = delete;

    qint64 count() override;
    Extent extent(const std::vector<int> &fields) override;
    bool next() override;
    StoredValue value(int field) const override;

private:
    sqlite3_stmt *prepare(const QString &sql) const;
    QString whereClause() const;
    void startChunk();

    FolderConnection m_connection;
    sqlite3 *m_handle = nullptr;
    ResultFilter m_filter;
    sqlite3_stmt *m_rows = nullptr;
    int m_fieldCount = 0;
    QStringList m_selected; // each field asked for as the statement reads it (NULL where the table lacks it)
    qint64 m_lastAtStart = 0;
    qint64 m_lastRowId = 0;
    int m_rowsInChunk = 0;
};
