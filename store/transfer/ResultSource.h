#pragma once

#include "store/transfer/ResultFilter.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One stored value of the current row. A text is UTF-8 exactly as stored, followed by a NUL
// byte, and valid until the source moves on. A date is its yyyy-MM-dd text.
struct StoredValue
{
    enum class Type { Null, Integer, Real, Text };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text;
};

// The results of a data folder read forward only, one row at a time, so a million results take
// no more memory than one. The caller names the fields it wants in the order it wants them; a
// field the table lacks (an older database) reads as null. Rows come in record-number order;
// those stored after the reading began are left out, so the count agrees with the rows. Rows
// are read in chunks of record numbers, and a hook may run between two chunks.
class ResultSource
{
public:
    virtual ~ResultSource() = default;

    // The results of `folder` that pass `filter`: from the server its settings file names, else
    // from its SQLite database. The one place that decides. Raises StoreError with a one-line
    // Russian text when the folder is not a data folder or its server cannot be reached.
    static std::unique_ptr<ResultSource> open(const QString &folder, const QStringList &fields, const ResultFilter &filter);

    // How many results pass the filter (a query of its own, for progress).
    virtual qint64 count() = 0;

    // How many results pass the filter and, for each of `fields` (indexes into the fields asked
    // for), the most bytes its value takes as UTF-8 text among them: one query of its own, for a
    // file whose header declares both. Asked before the first next().
    struct Extent
    {
        qint64 rows = 0;
        std::vector<qint64> longest;
    };
    virtual Extent extent(const std::vector<int> &fields) = 0;
    virtual bool next() = 0;
    virtual StoredValue value(int field) const = 0;

    // Called between two chunks, when no read is active, so whatever it lets run (a progress
    // dialog's events, the program storing a result) finds the database free. Returning false
    // ends the reading: next() returns false and stopped() tells why.
    void setBetweenChunks(std::function<bool()> hook) { m_betweenChunks = std::move(hook); }
    bool stopped() const { return m_stopped; }

    static constexpr int ChunkRows = 500;

protected:
    // Runs the hook after a full chunk; false when the reading is to end.
    bool goOnAfterChunk();

private:
    std::function<bool()> m_betweenChunks;
    bool m_stopped = false;
};
