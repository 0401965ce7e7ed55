#pragma once

#include "store/database/server/ServerConnection.h"
#include "store/transfer/ResultSource.h"

#include <QByteArray>
#include <QSqlQuery>

#include <vector>

// The results of a data folder whose tables are on a server, on a connection of its own, read
// through Qt's PostgreSQL driver. All chunks are read in one read-only snapshot, so the count
// and the rows agree even though the server commits record numbers out of their order. Only the
// fields asked for are read: the server's own columns never leave it.
class ServerResultReader : public ResultSource
{
public:
    ServerResultReader(const QString &folder, const QStringList &fields, const ResultFilter &filter);
    ~ServerResultReader() override;
    ServerResultReader(const ServerResultReader &) = delete;
    ServerResultReader &operator=(const ServerResultReader &) = delete;

    qint64 count() override;
    Extent extent(const std::vector<int> &fields) override;
    bool next() override;
    StoredValue value(int field) const override { return m_values[static_cast<std::size_t>(field)]; }

private:
    void beginSnapshot();
    QStringList storedColumns(const QString &folder);
    bool hasFollowUpTable();
    QString whereClause();
    QSqlQuery statement(const QString &sql);
    int bindFilter(QSqlQuery &query) const;
    void run(QSqlQuery &query);
    void startChunk();
    void takeRow();

    ServerConnection m_connection;
    ResultFilter m_filter;
    QString m_table;
    QSqlQuery m_rows;
    int m_fieldCount = 0;
    QStringList m_selected; // each field asked for as the statement reads it (NULL where the table lacks it)
    int m_filterValues = 0; // how many values the filter's conditions take
    qint64 m_lastKey = 0;
    int m_rowsInChunk = 0;
    bool m_reading = false;  // a chunk's rows are being read
    bool m_finished = false; // the last chunk was read, or the hook ended the reading
    std::vector<StoredValue> m_values;
    std::vector<QByteArray> m_texts; // the current row's texts, UTF-8
};
