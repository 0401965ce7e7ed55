#include "store/cursor/RowCache.h"

#include <algorithm>
#include <cstdlib>

RowCache::RowCache(const RowSource &source)
    : m_source(source)
{
}

void RowCache::reset(int rowCount)
{
    m_rowCount = rowCount;
    m_blocks.clear();
    m_use.clear();
}

const Row *RowCache::row(int position)
{
    if (position < 0 || position >= m_rowCount)
        return nullptr;
    const Block &rows = block(position / BlockSize);
    const auto &slot = rows[position % BlockSize];
    return slot ? &*slot : nullptr;
}

void RowCache::replace(int position, const Row &row)
{
    const auto found = m_blocks.find(position / BlockSize);
    if (found != m_blocks.end())
        found->second[position % BlockSize] = row;
}

void RowCache::place(int first, const QVector<Row> &rows)
{
    const int index = first / BlockSize;
    const int size = std::min(BlockSize, m_rowCount - index * BlockSize);
    if (size <= 0)
        return;
    Block placedRows(size);
    for (int i = 0; i < size && i < rows.size(); ++i)
        placedRows[i] = rows[i];
    m_use.remove(index);
    m_use.push_front(index);
    m_blocks[index] = std::move(placedRows);
}

const RowCache::Block &RowCache::block(int index)
{
    const auto found = m_blocks.find(index);
    if (found != m_blocks.end()) {
        m_use.remove(index);
        m_use.push_front(index);
        return found->second;
    }
    Block fetched = fetch(index);
    if (m_blocks.size() >= MaxBlocks) {
        m_blocks.erase(m_use.back());
        m_use.pop_back();
    }
    m_use.push_front(index);
    return m_blocks.emplace(index, std::move(fetched)).first->second;
}

std::optional<qint64> RowCache::keyAt(int position) const
{
    const auto found = m_blocks.find(position / BlockSize);
    if (found == m_blocks.end() || position < 0)
        return std::nullopt;
    const auto &slot = found->second[position % BlockSize];
    return slot ? std::optional<qint64>(slot->key) : std::nullopt;
}

// The known row nearest to the block [first, end): an end of the table or a row of a cached block.
RowCache::Anchor RowCache::nearestAnchor(int first, int end) const
{
    Anchor best{-1, std::nullopt};
    int bestDistance = first;
    const auto consider = [&](int position, std::optional<qint64> key) {
        const int distance = position < first ? first - 1 - position : position - end;
        if (distance < bestDistance) {
            best = {position, key};
            bestDistance = distance;
        }
    };
    consider(m_rowCount, std::nullopt);
    for (const auto &[index, rows] : m_blocks)
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rows[i] && (i == 0 || i + 1 == static_cast<int>(rows.size())))
                consider(index * BlockSize + i, rows[i]->key);
    return best;
}

RowCache::Block RowCache::fetch(int index) const
{
    const int first = index * BlockSize;
    const int end = std::min(first + BlockSize, m_rowCount);
    const int size = end - first;
    if (first == 0)
        return placed(m_source.after(std::nullopt, size), size, true);
    if (const auto previous = keyAt(first - 1))
        return placed(m_source.after(previous, size), size, true);
    if (end == m_rowCount)
        return placed(m_source.before(std::nullopt, size), size, false);
    if (const auto following = keyAt(end))
        return placed(m_source.before(following, size), size, false);

    // Far from every known row: walk the keys (not the rows) from the nearest one.
    const Anchor anchor = nearestAnchor(first, end);
    if (anchor.position < first) {
        const int steps = first - 1 - anchor.position;
        const auto key = steps == 0 ? anchor.key : m_source.keyAfter(anchor.key, steps);
        return key ? placed(m_source.after(key, size), size, true) : Block(size);
    }
    const int steps = anchor.position - end;
    const auto key = steps == 0 ? anchor.key : m_source.keyBefore(anchor.key, steps);
    return key ? placed(m_source.before(key, size), size, false) : Block(size);
}

// Rows read after a key fill the block from its start; rows read before a key fill it up to its end.
// Fewer rows than asked (others deleted some meanwhile) leave empty places, never shifted rows.
RowCache::Block RowCache::placed(const QVector<Row> &rows, int size, bool fromStart) const
{
    Block result(size);
    const int count = std::min<int>(rows.size(), size);
    const int offset = fromStart ? 0 : size - count;
    const int skip = fromStart ? 0 : static_cast<int>(rows.size()) - count;
    for (int i = 0; i < count; ++i)
        result[offset + i] = rows[skip + i];
    return result;
}
