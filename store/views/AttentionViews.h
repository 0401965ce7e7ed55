#pragma once

#include "store/database/Database.h"
#include "store/transfer/ResultFilter.h"
#include "store/views/ResultViews.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Why a result needs the psychologist's attention; several may hold at once.
enum AttentionReason {
    GroupThree = 1,  // adaptation group 3
    LieAbove = 2,    // the lie score is above the limit: the result is not to be trusted
    TooFast = 4,     // the answers took less than the limit on average
    LongRun = 8,     // a run of identical answers as long as the limit or longer
};

// The rule of when a result needs attention, as the database is asked it and as a row read back
// is told it: one rule, two readings kept side by side here.
struct AttentionCriteria
{
    int lieAbove = 10;
    double fastAnswerSeconds = 2.0; // the mean time per answer below which the result is marked
    int longRun = 15;

    // The reasons that hold for a result with these values (a figure not known marks nothing).
    int reasons(int group, int lie, std::optional<int> longestRun, std::optional<int> meanAnswerMs) const;
    // The same rule as an SQL condition over the result table's columns (without values).
    QString condition() const;
};

// A result that needs attention, with why.
struct AttentionEntry
{
    ResultCard card;
    QString uuid;
    int reasons = 0;
    std::optional<int> longestRun;
    std::optional<int> meanAnswerMs;
};

// A person due for a further examination: the result whose follow-up set the date.
struct DueEntry
{
    ResultCard card;
    QString resultUuid;
    QDate due;
    qint64 daysOverdue = 0; // 0 on the day itself
};

// The follow-up lists: results that need attention and have no follow-up yet (newest first), and
// persons whose further examination is due. Filtered by unit and dates like the summary. Only an
// operator reads them on a server (a seat has no right on the follow-up table). Raise StoreError.
namespace AttentionViews {

QList<AttentionEntry> waiting(Database &db, const AttentionCriteria &criteria, const ResultFilter &filter,
                              int limit, int offset = 0);
qint64 waitingCount(Database &db, const AttentionCriteria &criteria, const ResultFilter &filter);
// The identifier of the result with record number `number`, nothing when there is none (or it is
// not this seat's).
std::optional<QString> resultUuid(Database &db, qint64 number);
// Persons whose latest follow-up asks for a further examination by `today` or earlier, and who
// have not been examined since; the most overdue first.
QList<DueEntry> due(Database &db, const QDate &today, const ResultFilter &filter);

} // namespace AttentionViews
