/*
 * Builds and runs the read queries over stored results: one card, a person's history, a filtered
 * summary and the list of units. Each starts from storedTable for the table and readableBy for the
 * first conditions; further conditions join that Where before its SQL and bound values go to
 * runRepeatable. A summary combines two aggregate passes with two limited lists, all sharing one
 * filter and one snapshot.
 */
#include "store/views/ResultViews.h"

#include "store/views/ResultQuery.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Connection.h"
#include "store/database/Schema.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

using namespace ResultQuery;
namespace R = ResultField;

QList<ResultCard> cards(Database &db, const QString &table, const Where &where, const QString &tail = {})
{
    // The record number breaks ties between results of one date, so the order is definite and a
    // LIMIT in the tail cuts at a definite place.
    QSqlQuery query = db.runRepeatable(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4, %5%6")
                                 .arg(cardColumns(), table, where.sql(), q(R::DAT), q(R::NN), tail),
                             where.values, Tables::Results);
    QList<ResultCard> found;
    while (query.next())
        found << readCard(query);
    return found;
}

// An index here is also the index into UnitSummary::scales, so the order must stay behaviour,
// communication, morality, overall.
const std::array<QLatin1String, 4> ScaleFields{R::PRSten, R::KPSten, R::MNSten, R::Leg4Sten};

// How many results have each combination of group and stens: one pass over the table.
void readDistribution(Database &db, const QString &table, const Where &where, UnitSummary &summary)
{
    const QString columns = QStringList{q(R::Leg4Grup), q(ScaleFields[0]), q(ScaleFields[1]), q(ScaleFields[2]),
                                        q(ScaleFields[3])}
                                .join(QLatin1String(", "));
    QSqlQuery query = db.runRepeatable(QStringLiteral("SELECT %1, count(*) FROM %2%3 GROUP BY %1").arg(columns, table, where.sql()),
                             where.values, Tables::Results);
    while (query.next()) {
        const qint64 count = query.value(5).toLongLong();
        const int group = query.value(0).toInt();
        // A NULL group reads as 0 and is left out here, though the same row may still count
        // towards its stens.
        if (group >= 1 && group <= 3)
            summary.groups[std::size_t(group - 1)] += count;
        // One row feeds all four scales: a combination with stens 6, 7, 8, 7 held by 4 results
        // adds 4 to counts[5], counts[6], counts[7] and counts[6] of the respective scales.
        for (std::size_t scale = 0; scale < ScaleFields.size(); ++scale) {
            const int sten = query.value(int(scale) + 1).toInt();
            if (sten >= 1 && sten <= 10)
                summary.scales[scale].counts[std::size_t(sten - 1)] += count;
        }
    }
}

// The count, sum and sum of squares of each sten, and the count of results not to be trusted.
void readMoments(Database &db, const QString &table, const Where &where, UnitSummary &summary)
{
    QStringList sums{QStringLiteral("count(*)"),
                     QStringLiteral("sum(CASE WHEN %1 > %2 THEN 1 ELSE 0 END)").arg(q(R::LOG)).arg(ResultViews::TrustedLieLimit)};
    for (const QLatin1String field : ScaleFields)
        sums << QStringLiteral("count(%1), sum(%1), sum(%1 * %1)").arg(q(field));
    QSqlQuery query = db.runRepeatable(QStringLiteral("SELECT %1 FROM %2%3").arg(sums.join(QLatin1String(", ")), table, where.sql()),
                             where.values, Tables::Results);
    if (!query.next())
        return;
    summary.examined = query.value(0).toLongLong();
    summary.untrustedCount = query.value(1).toLongLong();
    for (std::size_t scale = 0; scale < ScaleFields.size(); ++scale) {
        StenSpread &spread = summary.scales[scale];
        // Two totals come first, then three columns per scale: scale 2 has its count at 8, sum at
        // 9 and squares at 10.
        const int column = 2 + 3 * int(scale);
        spread.scored = query.value(column).toLongLong();
        const double sum = query.value(column + 1).toDouble();
        const double squares = query.value(column + 2).toDouble();
        const double n = double(spread.scored);
        if (spread.scored > 0)
            spread.mean = sum / n;
        // Stens 4, 6 and 8 give sum 18 and squares 116, so (116 - 324 / 3) / 2 = 4 and the
        // deviation is 2. The floor at 0 keeps a rounding error from giving sqrt a negative number
        // when all stens are equal.
        if (spread.scored > 1)
            spread.deviation = std::sqrt(std::max(0.0, (squares - sum * sum / n) / (n - 1)));
    }
}

} // namespace

QString ResultCard::fullName() const
{
    QStringList parts;
    for (const QString &part : {surname, name, patronymic})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(QLatin1Char(' '));
}

namespace ResultViews {

std::optional<ResultCard> result(Database &db, qint64 number)
{
    const QString table = storedTable(db);
    Where where = readableBy(db);
    where.add(QStringLiteral("%1 = ").arg(q(R::NN)), number);
    const QList<ResultCard> found = cards(db, table, where);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<ResultCard> history(Database &db, const ResultCard &card)
{
    const QString table = storedTable(db);
    Where where = readableBy(db);
    const std::pair<QLatin1String, QString> same[] = {
        {R::F, card.surname}, {R::I, card.name}, {R::O, card.patronymic}, {R::CH, card.unit}};
    // A null text would be bound as NULL, which equals nothing: empty is bound as empty.
    for (const auto &[field, value] : same)
        where.add(QStringLiteral("coalesce(%1, '') = ").arg(q(field)), value.isNull() ? QStringLiteral("") : value);
    return cards(db, table, where);
}

UnitSummary summary(Database &db, const ResultFilter &filter)
{
    const QString table = storedTable(db);
    Where where = readableBy(db);
    addFilter(where, filter);
    UnitSummary summary;
    summary.filter = filter;
    // Declared before the first read and kept until the return, so it spans all four queries.
    Database::Snapshot snapshot(db); // the counts and the lists agree
    readMoments(db, table, where, summary);
    readDistribution(db, table, where, summary);
    const QString limit = QStringLiteral(" LIMIT %1").arg(UnitSummary::ListLimit);
    // Copied, so that the group condition does not carry over into the untrusted list; one result
    // can appear in both.
    Where groupThree = where;
    groupThree.add(QStringLiteral("%1 = 3").arg(q(R::Leg4Grup)));
    summary.groupThree = cards(db, table, groupThree, limit);
    Where untrusted = where;
    // The same limit as in readMoments. With 250 such results untrustedCount is 250 while the list
    // stops at 200.
    untrusted.add(QStringLiteral("%1 > %2").arg(q(R::LOG)).arg(TrustedLieLimit));
    summary.untrusted = cards(db, table, untrusted, limit);
    return summary;
}

QStringList units(Database &db)
{
    const QString table = storedTable(db);
    Where where = readableBy(db);
    where.add(QStringLiteral("coalesce(%1, '') <> ''").arg(q(R::CH)));
    QSqlQuery query = db.runRepeatable(QStringLiteral("SELECT DISTINCT %1 FROM %2%3 ORDER BY %1").arg(q(R::CH), table, where.sql()),
                             where.values, Tables::Results);
    QStringList found;
    while (query.next())
        found << query.value(0).toString();
    return found;
}

} // namespace ResultViews

HeldDatabase::HeldDatabase(const QString &folder)
    : m_db(Connection::acquireFolder(folder, Tables::Results))
{
}

HeldDatabase::~HeldDatabase()
{
    // Pairs with the acquire in the constructor; as copying is deleted, each acquired connection
    // is released once.
    Connection::release(m_db);
}
