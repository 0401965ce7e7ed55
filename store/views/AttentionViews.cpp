/*
 * Builds and runs the queries behind the follow-up lists. AttentionCriteria holds one rule in two
 * forms: condition() selects rows in SQL, and reasons() tells for a row read back which parts of
 * the rule it met, so a change to one needs the same change in the other. waiting() and
 * waitingCount() share their conditions through attentionWhere(), while due() works from the
 * follow-up table joined to the results. The queries start from readableBy(), which adds a seat's
 * restriction.
 */
#include "store/views/AttentionViews.h"

#include "store/base/Fields.h"
#include "store/views/ResultQuery.h"

#include <QSqlQuery>

#include <cmath>

namespace {

using namespace ResultQuery;
namespace R = ResultField;
namespace U = FollowUpField;

qint64 meanLimitMs(double seconds)
{
    return std::llround(seconds * 1000.0);
}

// A missing figure must not turn into 0, which reasons() would mark as too fast an answer.
std::optional<int> figure(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty() ? std::nullopt : std::optional<int>(value.toInt());
}

// No follow-up has been recorded for the result yet.
QString withoutFollowUp()
{
    // The enclosing query has to give the results table the alias r.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 f WHERE f.%2 = %3.%4)")
        .arg(q(Tables::FollowUp), q(U::ResultUuid), QStringLiteral("r"), q(R::Uuid));
}

// The criteria are a chain of ORs, so they go in parentheses: AND binds tighter, and without them
// the seat's restriction and the filter would apply to only one of the alternatives.
Where attentionWhere(Database &db, const AttentionCriteria &criteria, const ResultFilter &filter)
{
    Where where = readableBy(db);
    addFilter(where, filter);
    where.add(QLatin1Char('(') + criteria.condition() + QLatin1Char(')'));
    // Without the table no follow-up can have been recorded, and naming it would make the query
    // fail.
    if (db.hasTable(Tables::FollowUp))
        where.add(withoutFollowUp());
    return where;
}

} // namespace

// Combines the reasons as bits. The lie and time limits are strict, the run limit is inclusive:
// with the defaults, group 2, lie 10, a run of 15 and a mean of 1999 ms give TooFast | LongRun,
// which is 12.
int AttentionCriteria::reasons(int group, int lie, std::optional<int> longestRun, std::optional<int> meanAnswerMs) const
{
    int found = 0;
    if (group == 3)
        found |= GroupThree;
    if (lie > lieAbove)
        found |= LieAbove;
    if (meanAnswerMs && *meanAnswerMs < meanLimitMs(fastAnswerSeconds))
        found |= TooFast;
    if (longestRun && *longestRun >= longRun)
        found |= LongRun;
    return found;
}

// A NULL figure makes its comparison NULL, which selects nothing, just as reasons() skips a figure
// that is not known.
QString AttentionCriteria::condition() const
{
    // The limits are the program's own numbers, never a user's text.
    return QStringLiteral("%1 = 3 OR %2 > %3 OR %4 < %5 OR %6 >= %7")
        .arg(q(R::Leg4Grup), q(R::LOG))
        .arg(lieAbove)
        .arg(q(R::MeanAnswerMs))
        .arg(meanLimitMs(fastAnswerSeconds))
        .arg(q(R::LongestRun))
        .arg(longRun);
}

namespace AttentionViews {

QList<AttentionEntry> waiting(Database &db, const AttentionCriteria &criteria, const ResultFilter &filter, int limit,
                              int offset)
{
    const QString table = storedTable(db);
    const Where where = attentionWhere(db, criteria, filter);
    QSqlQuery query = db.runRepeatable(QStringLiteral("SELECT %1, r.%2, r.%3, r.%4 FROM %5 r%6 ORDER BY r.%7 DESC LIMIT %8 OFFSET %9")
                                           .arg(cardColumns(), q(R::Uuid), q(R::LongestRun), q(R::MeanAnswerMs), table,
                                                where.sql(), q(R::NN))
                                           .arg(limit)
                                           .arg(offset),
                                       where.values, Tables::Results);
    QList<AttentionEntry> found;
    while (query.next()) {
        AttentionEntry entry;
        entry.card = readCard(query);
        // The card takes columns 0 to 11, so the extra ones start at 12. A column added to
        // cardColumns() shifts these numbers, here and in due().
        entry.uuid = query.value(12).toString();
        entry.longestRun = figure(query.value(13));
        entry.meanAnswerMs = figure(query.value(14));
        entry.reasons = criteria.reasons(entry.card.group, entry.card.lie, entry.longestRun, entry.meanAnswerMs);
        found << entry;
    }
    return found;
}

// Takes the same conditions as waiting() but no limit, so it gives the total across its pages.
qint64 waitingCount(Database &db, const AttentionCriteria &criteria, const ResultFilter &filter)
{
    const QString table = storedTable(db);
    const Where where = attentionWhere(db, criteria, filter);
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 r%2").arg(table, where.sql()), where.values, Tables::Results)
        .toLongLong();
}

std::optional<QString> resultUuid(Database &db, qint64 number)
{
    const QString table = storedTable(db);
    // With this restriction, another seat's result looks the same as a number that does not exist.
    Where where = readableBy(db);
    where.add(QStringLiteral("%1 = ").arg(q(R::NN)), number);
    const QVariant uuid = db.scalar(QStringLiteral("SELECT %1 FROM %2%3").arg(q(R::Uuid), table, where.sql()), where.values,
                                    Tables::Results);
    if (uuid.isNull())
        return std::nullopt;
    return uuid.toString();
}

QList<DueEntry> due(Database &db, const QDate &today, const ResultFilter &filter)
{
    QList<DueEntry> found;
    if (!db.hasTable(Tables::FollowUp))
        return found;
    const QString table = storedTable(db);
    Where where = readableBy(db);
    addFilter(where, filter);
    // The latest record is chosen before its date is looked at. If a result's record 4 has a due
    // date and its record 9 has none, record 9 decides and the result is not listed.
    const QString followUp = q(Tables::FollowUp);
    // The result's latest record decides; a later examination of the same person settles it.
    where.add(QStringLiteral("f.%1 = (SELECT max(g.%1) FROM %2 g WHERE g.%3 = f.%3)").arg(q(U::Id), followUp, q(U::ResultUuid)));
    where.add(QStringLiteral("coalesce(f.%1, '') <> ''").arg(q(U::DueDate)));
    where.add(QStringLiteral("f.%1 <= ").arg(q(U::DueDate)), today.toString(Qt::ISODate));
    // NULL = NULL is not true in SQL, so missing values are compared as empty text; otherwise a
    // person with a gap in these columns would never match their later result. Later means a later
    // date, or the same date with a higher number. The filter does not limit n, so an examination
    // after the filter's last date still settles the earlier one.
    QStringList samePerson;
    for (const QLatin1String field : {R::F, R::I, R::O, R::CH})
        samePerson << QStringLiteral("coalesce(n.%1, '') = coalesce(r.%1, '')").arg(q(field));
    where.add(QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 n WHERE %2 AND (n.%3 > r.%3 OR (n.%3 = r.%3 AND n.%4 > r.%4)))")
                  .arg(table, samePerson.join(QLatin1String(" AND ")), q(R::DAT), q(R::NN)));
    // The split relies on cardColumns() joining its names with a comma and a space.
    QStringList columns;
    for (const QString &column : cardColumns().split(QStringLiteral(", ")))
        columns << QStringLiteral("r.") + column;
    QSqlQuery query = db.runRepeatable(QStringLiteral("SELECT %1, r.%2, f.%3 FROM %4 f JOIN %5 r ON r.%2 = f.%6%7 ORDER BY f.%3, r.%8")
                                           .arg(columns.join(QStringLiteral(", ")), q(R::Uuid), q(U::DueDate), followUp,
                                                table, q(U::ResultUuid), where.sql(), q(R::NN)),
                                       where.values, Tables::FollowUp);
    while (query.next()) {
        DueEntry entry;
        entry.card = readCard(query);
        entry.resultUuid = query.value(12).toString();
        entry.due = QDate::fromString(query.value(13).toString(), Qt::ISODate);
        // Due on the 1st and read on the 4th gives 3.
        entry.daysOverdue = entry.due.daysTo(today);
        found << entry;
    }
    return found;
}

} // namespace AttentionViews
