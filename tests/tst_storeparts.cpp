// The store's small parts on their own: the block cache of rows, field values, the filter form
// and the SQLite dialect's reading of engine errors.
#include "store/base/StoreError.h"
#include "store/cursor/FieldValues.h"
#include "store/cursor/RowCache.h"
#include "store/cursor/RowFilter.h"
#include "store/database/SqliteDialect.h"

#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// Rows in memory with keys that are not their positions; counts what is read.
class MemoryRows final : public RowSource
{
public:
    explicit MemoryRows(int count)
    {
        // Keys come out as 3, 13, 23 and so on, in ascending order, which the binary searches
        // below depend on. A key is never equal to its position, so mixing the two up shows in a
        // comparison.
        for (int i = 0; i < count; ++i)
            keys.push_back(10 * qint64(i) + 3);
    }

    // Open to the tests so that one can erase keys behind the cache's back. Any change must leave
    // the keys ascending.
    std::vector<qint64> keys;
    // Counts rows built by row(), that is, through after() and before(). Mutable because the
    // overrides that raise it are const.
    mutable int rowsRead = 0;
    // Counts calls to keyAfter() and keyBefore(), not the steps they cover: a walk over 500,000
    // keys adds 1 here and nothing to rowsRead.
    mutable int walks = 0;

    QVector<Row> after(std::optional<qint64> key, int limit) const override
    {
        // upper_bound makes the start exclusive and works for a key that has been erased too: the
        // search lands on the next larger one. No key means from the first row.
        auto it = key ? std::upper_bound(keys.begin(), keys.end(), *key) : keys.begin();
        QVector<Row> rows;
        for (; it != keys.end() && rows.size() < limit; ++it)
            rows << row(*it);
        return rows;
    }
    QVector<Row> before(std::optional<qint64> key, int limit) const override
    {
        // lower_bound leaves out the row with the key itself; no key means back from the last row.
        auto it = key ? std::lower_bound(keys.begin(), keys.end(), *key) : keys.end();
        QVector<Row> rows;
        // Rows are collected from the nearest backwards but prepended, so the result is ascending
        // like that of after(). With keys 3, 13, 23, 33, before(33, 2) gives 13, 23.
        while (it != keys.begin() && rows.size() < limit)
            rows.prepend(row(*--it));
        return rows;
    }
    std::optional<qint64> keyAfter(std::optional<qint64> key, int steps) const override
    {
        ++walks;
        const auto first = key ? std::upper_bound(keys.begin(), keys.end(), *key) : keys.begin();
        // The distance is checked before the iterator moves, since stepping beyond end() is
        // undefined. One step means the very next key: keyAfter(3, 2) starts at 13 and moves one
        // on, to 23. steps must be at least 1.
        const auto at = std::distance(first, keys.end()) >= steps ? first + (steps - 1) : keys.end();
        return at == keys.end() ? std::nullopt : std::optional<qint64>(*at);
    }
    std::optional<qint64> keyBefore(std::optional<qint64> key, int steps) const override
    {
        ++walks;
        const auto end = key ? std::lower_bound(keys.begin(), keys.end(), *key) : keys.end();
        // Fewer rows than steps in front of the key gives no key, rather than the first one.
        // Otherwise keyBefore(33, 2) counts two back from 33 and gives 13; without a key, one step
        // gives the last key.
        if (std::distance(keys.begin(), end) < steps)
            return std::nullopt;
        return *(end - steps);
    }

private:
    Row row(qint64 key) const
    {
        ++rowsRead;
        return {key, {QVariant(key)}};
    }
};

// The key expected at a position while nothing has been erased. It repeats the formula of the
// MemoryRows constructor, so the two must change together.
qint64 keyAt(int position)
{
    return 10 * qint64(position) + 3;
}

} // namespace

using Positions = QList<int>;
using Conversion = std::function<QVariant()>;
// Lets a data table carry a function, so the conversion runs inside the test, where an exception
// can be expected, and not while the table is being built.
Q_DECLARE_METATYPE(Conversion)

class StorePartsTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsByPositionInAnyOrder_data();
    void rowsByPositionInAnyOrder();
    void lastRowIsReadFromTheEnd();
    void middleIsReachedByWalkingKeys();
    void cacheStaysBounded();
    void rowsDeletedMeanwhileDoNotShiftTheEnds();
    void fieldValues_data();
    void fieldValues();
    void filterForm_data();
    void filterForm();
    void sqliteErrorsAreRead_data();
    void sqliteErrorsAreRead();
    void identifiersAreQuoted();
};

void StorePartsTest::rowsByPositionInAnyOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Positions>("positions");
    // Neighbours on both sides of multiples of 128, then the last row. The backward row does the
    // same from the end: 896 is 7 * 128 and 767 is 6 * 128 - 1.
    QTest::newRow("forward") << 1000 << Positions{0, 1, 127, 128, 129, 255, 256, 999};
    QTest::newRow("backward") << 1000 << Positions{999, 998, 896, 895, 767, 0};
    // Far jumps mixed with near neighbours: 50001 and 49999 are asked for after the cache has been
    // sent elsewhere.
    QTest::newRow("jumps") << 100000 << Positions{50000, 99999, 12345, 50001, 49999, 0, 77777, 128};
    QTest::newRow("one block") << 5 << Positions{4, 0, 2};
}

void StorePartsTest::rowsByPositionInAnyOrder()
{
    QFETCH(int, count);
    QFETCH(Positions, positions);
    MemoryRows source(count);
    RowCache cache(source);
    cache.reset(count);
    for (int position : positions) {
        const Row *row = cache.row(position);
        // Checked first because the comparison below dereferences the row.
        QVERIFY(row);
        QCOMPARE(row->key, keyAt(position));
    }
    QVERIFY(!cache.row(-1));
    // Valid positions are 0 to count - 1, so count is the first one past the end and gives null.
    QVERIFY(!cache.row(count));
}

void StorePartsTest::lastRowIsReadFromTheEnd()
{
    MemoryRows source(1'000'000);
    RowCache cache(source);
    cache.reset(1'000'000);
    QCOMPARE(cache.row(999'999)->key, keyAt(999'999));
    // No key walk and at most one block of rows: the row was reached from the end, as reading
    // forwards to it would have counted a million rows.
    QCOMPARE(source.walks, 0);
    QVERIFY(source.rowsRead <= RowCache::BlockSize);
    QCOMPARE(cache.row(999'000)->key, keyAt(999'000)); // continues from the cached block's keys
    QVERIFY(source.walks <= 1);
}

void StorePartsTest::middleIsReachedByWalkingKeys()
{
    MemoryRows source(1'000'000);
    RowCache cache(source);
    cache.reset(1'000'000);
    QCOMPARE(cache.row(500'000)->key, keyAt(500'000));
    // One walk leads to the middle, and the rows passed on the way are not read, which the bound
    // on rowsRead confirms.
    QCOMPARE(source.walks, 1);
    QVERIFY(source.rowsRead <= RowCache::BlockSize);
    QCOMPARE(cache.row(500'200)->key, keyAt(500'200)); // the next block follows the cached one
    QCOMPARE(source.walks, 1);
}

void StorePartsTest::cacheStaysBounded()
{
    MemoryRows source(100'000);
    RowCache cache(source);
    cache.reset(100'000);
    // 2,000 lookups spread over the whole table, more than enough to show whether blocks pile up.
    for (int position = 0; position < 100'000; position += 50)
        QCOMPARE(cache.row(position)->key, keyAt(position));
    QVERIFY(cache.cachedBlocks() <= RowCache::MaxBlocks);
}

// Rows another writer deleted: after the next reset the ends and the rows beyond the gap are
// where their keys say.
void StorePartsTest::rowsDeletedMeanwhileDoNotShiftTheEnds()
{
    MemoryRows source(300);
    RowCache cache(source);
    cache.reset(300);
    QCOMPARE(cache.row(299)->key, keyAt(299));
    QCOMPARE(cache.rowCount(), 300);
    // Removes positions 250 to 259, keys 2503 to 2593, which leaves 290 rows. The cache learns of
    // it through the reset with the new count.
    source.keys.erase(source.keys.begin() + 250, source.keys.begin() + 260); // deleted meanwhile
    cache.reset(290);
    // Rows behind the gap move up by ten: position 289 now holds key 2993, formerly at 299, and
    // position 250 holds 2603, formerly at 260. Position 0 lies before the gap and keeps its key.
    QCOMPARE(cache.row(289)->key, keyAt(299));
    QCOMPARE(cache.row(0)->key, keyAt(0));
    QCOMPARE(cache.row(250)->key, keyAt(260));
}

void StorePartsTest::fieldValues_data()
{
    using namespace FieldValues;
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<QVariant>("expected"); // invalid: the conversion must be refused
    const QVariant refused;
    QTest::newRow("integer from text") << Conversion([] { return fromText(FieldKind::Integer, " 42 ", "LOG"); }) << QVariant(qint64(42));
    QTest::newRow("fraction refused") << Conversion([] { return fromText(FieldKind::Integer, "4.2", "LOG"); }) << refused;
    QTest::newRow("date from dd.MM.yyyy") << Conversion([] { return fromText(FieldKind::Date, "09.03.2026", "DAT"); }) << QVariant("2026-03-09");
    QTest::newRow("date from ISO") << Conversion([] { return fromText(FieldKind::Date, "2026-03-09", "DAT"); }) << QVariant("2026-03-09");
    // Fits the dd.MM.yyyy pattern but is no calendar day, so matching the pattern is not enough.
    QTest::newRow("impossible date") << Conversion([] { return fromText(FieldKind::Date, "31.02.2026", "DAT"); }) << refused;
    QTest::newRow("number into text") << Conversion([] { return fromInteger(FieldKind::Text, 7, "CH"); }) << QVariant("7");
    QTest::newRow("number into date") << Conversion([] { return fromInteger(FieldKind::Date, 7, "DAT"); }) << refused;
    QTest::newRow("date into number") << Conversion([] { return fromDate(FieldKind::Integer, QDate(2026, 1, 1), "LOG"); }) << refused;
    QTest::newRow("invalid date") << Conversion([] { return fromDate(FieldKind::Date, QDate(), "DAT"); }) << refused;
    // Dates are held as ISO text and shown as dd.MM.yyyy, the reverse of the conversion from text
    // above.
    QTest::newRow("date shown") << Conversion([] { return QVariant(displayText(FieldKind::Date, "2026-03-09")); }) << QVariant("09.03.2026");
    // An empty string is a valid QVariant, so this row expects a result and not a refusal. The
    // same null read as a number is refused two rows below.
    QTest::newRow("null shown empty") << Conversion([] { return QVariant(displayText(FieldKind::Text, QVariant())); }) << QVariant("");
    QTest::newRow("whole number read") << Conversion([] { return QVariant(toInteger("12", "NumVopros", "Vopros")); }) << QVariant(qint64(12));
    QTest::newRow("null read as number") << Conversion([] { return QVariant(toInteger(QVariant(), "NumVopros", "Vopros")); }) << refused;
    QTest::newRow("typed value: date") << Conversion([] { return fromVariant(FieldKind::Date, QDate(2026, 12, 15), "DAT"); }) << QVariant("2026-12-15");
    QTest::newRow("typed value: number") << Conversion([] { return fromVariant(FieldKind::Integer, qint64(9), "MNSten"); }) << QVariant(qint64(9));
}

void StorePartsTest::fieldValues()
{
    QFETCH(Conversion, conversion);
    QFETCH(QVariant, expected);
    if (!expected.isValid()) {
        // The conversion is called here for the first time, so the exception is raised inside the
        // check.
        QVERIFY_THROWS_EXCEPTION(StoreError, conversion());
        return;
    }
    const QVariant value = conversion();
    QCOMPARE(value.toString(), expected.toString());
    // The text alone can't tell the number 7 from the string "7", so the type is compared as well.
    QCOMPARE(value.typeId(), expected.typeId());
}

void StorePartsTest::filterForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("number") << "NN='5'" << "NN" << "5";
    // Blanks around the field, the equals sign and the value are dropped, and a doubled quote
    // inside the value stands for one.
    QTest::newRow("blanks and quote") << "  F = 'O''Brien' " << "F" << "O'Brien";
    // Two quotes with nothing between them are an empty value, not an escaped quote.
    QTest::newRow("empty value") << "F=''" << "F" << "";
}

void StorePartsTest::filterForm()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, value);
    const RowFilter filter = RowFilter::parse(text, "Result");
    QCOMPARE(filter.field, field);
    QCOMPARE(filter.value, value);
}

void StorePartsTest::sqliteErrorsAreRead_data()
{
    using C = StoreError::Cause;
    QTest::addColumn<QSqlError>("error");
    QTest::addColumn<int>("cause");
    // Builds an error as the driver would report it, with the engine's code as text, so no
    // database is needed.
    const auto coded = [](const char *code, const char *text) {
        return QSqlError(QString(), QString::fromLatin1(text), QSqlError::StatementError, QString::fromLatin1(code));
    };
    QTest::newRow("busy") << coded("5", "database is locked") << int(C::Locked);
    QTest::newRow("not a database") << coded("26", "file is not a database") << int(C::NotADatabase);
    QTest::newRow("corrupt") << coded("11", "database disk image is malformed") << int(C::Damaged);
    QTest::newRow("read-only") << coded("8", "attempt to write a readonly database") << int(C::ReadOnly);
    // Extended SQLite codes keep the primary code in the low byte: 1544 = 6 * 256 + 8, and 8 is
    // read-only.
    QTest::newRow("read-only directory (extended)") << coded("1544", "attempt to write a readonly database") << int(C::ReadOnly);
    QTest::newRow("cannot open") << coded("14", "unable to open database file") << int(C::Unavailable);
    QTest::newRow("constraint") << coded("19", "UNIQUE constraint failed") << int(C::Other);
    // Without a code the message has to decide, and the known phrase is followed by other words,
    // so it can't be compared as a whole.
    QTest::newRow("locked, text only") << coded("", "database is locked Unable to fetch row") << int(C::Locked);
}

void StorePartsTest::sqliteErrorsAreRead()
{
    QFETCH(QSqlError, error);
    QFETCH(int, cause);
    QCOMPARE(int(SqliteDialect().classify(error)), cause);
}

void StorePartsTest::identifiersAreQuoted()
{
    QCOMPARE(Dialect::quoted("Result"), QStringLiteral("\"Result\""));
    // A quote inside the name is doubled, so it can't end the identifier early: a"b becomes
    // "a""b".
    QCOMPARE(Dialect::quoted("a\"b"), QStringLiteral("\"a\"\"b\""));
}

// Runs on QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(StorePartsTest)
#include "tst_storeparts.moc"
