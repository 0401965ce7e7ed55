#pragma once

#include <QVariant>
#include <QVector>

#include <list>
#include <map>
#include <optional>
#include <vector>

// One stored record: its key and its field values.
struct Row
{
    qint64 key = 0;
    QVector<QVariant> values;
};

// Where the rows of one table (or of its filtered part) come from, in key order. Every read is
// anchored on a key, never on a count of rows to skip, so a row read is the row meant even
// when other writers change the table meanwhile.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // Up to `limit` rows with keys above `key` (from the first row when there is none), ascending.
    virtual QVector<Row> after(std::optional<qint64> key, int limit) const = 0;
    // Up to `limit` rows with keys below `key` (from the last row when there is none), ascending.
    virtual QVector<Row> before(std::optional<qint64> key, int limit) const = 0;
    // The key `steps` rows after / before `key` (counted from the start / the end when there is none);
    // reads keys only.
    virtual std::optional<qint64> keyAfter(std::optional<qint64> key, int steps) const = 0;
    virtual std::optional<qint64> keyBefore(std::optional<qint64> key, int steps) const = 0;
};

// The rows of a table by position, read lazily in blocks and kept in a bounded cache, so a table
// of a million records opens without reading them and memory does not grow with it. A block is
// read from whichever end or cached neighbour is nearer, continuing from that row's key.
class RowCache
{
public:
    static constexpr int BlockSize = 128;
    static constexpr size_t MaxBlocks = 64;

    explicit RowCache(const RowSource &source);

    void reset(int rowCount);             // forget every block; the table now has rowCount rows
    int rowCount() const { return m_rowCount; }
    const Row *row(int position);         // nullptr when out of range or the row has gone meanwhile
    void replace(int position, const Row &row); // a row changed by this cursor
    // The rows from `first` on (the start of a block), read together with the row count.
    void place(int first, const QVector<Row> &rows);
    size_t cachedBlocks() const { return m_blocks.size(); }

private:
    using Block = std::vector<std::optional<Row>>;
    struct Anchor
    {
        int position; // -1: before the first row; rowCount: after the last
        std::optional<qint64> key;
    };

    const Block &block(int index);
    Block fetch(int index) const;
    Block placed(const QVector<Row> &rows, int size, bool fromStart) const;
    std::optional<qint64> keyAt(int position) const; // from a cached block
    Anchor nearestAnchor(int first, int end) const;

    const RowSource &m_source;
    int m_rowCount = 0;
    std::map<int, Block> m_blocks;
    std::list<int> m_use; // most recently used first
};
