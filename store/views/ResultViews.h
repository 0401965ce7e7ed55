#pragma once

#include "store/database/Database.h"
#include "store/transfer/ResultFilter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The values of one stored result that the profile, the history and the summary show. A score
// that is not stored reads as 0 (no sten is 0).
struct ResultCard
{
    qint64 number = 0; // "NN"
    QString surname, name, patronymic, unit;
    QDate date;
    int lie = 0;
    int behaviour = 0;     // "PRSten"
    int communication = 0; // "KPSten"
    int morality = 0;      // "MNSten"
    int overall = 0;       // "Leg4Sten"
    int group = 0;         // "Leg4Grup"

    QString fullName() const;
    // The four stens in the views' order: behaviour, communication, morality, overall.
    std::array<int, 4> stens() const { return {behaviour, communication, morality, overall}; }
};

// How the results that pass a filter spread over one sten scale.
struct StenSpread
{
    std::array<qint64, 10> counts{}; // results with sten 1..10
    qint64 scored = 0;               // results with a sten at all
    double mean = 0;
    double deviation = 0; // the sample standard deviation (n - 1); 0 for fewer than two
};

// A unit's summary: what the database aggregated over the results that pass `filter`.
struct UnitSummary
{
    ResultFilter filter;
    qint64 examined = 0;
    std::array<qint64, 3> groups{}; // results in adaptation group 1, 2, 3
    std::array<StenSpread, 4> scales; // behaviour, communication, morality, overall
    qint64 untrustedCount = 0;        // results with a lie score above 10
    QList<ResultCard> groupThree;     // the first ListLimit of them, by date
    QList<ResultCard> untrusted;      // likewise

    static constexpr int ListLimit = 200;
    // The share of `count` among the examined, in per cent (0 when none were examined).
    double share(qint64 count) const { return examined > 0 ? 100.0 * double(count) / double(examined) : 0.0; }
};

// The queries behind the profile, history and summary views, on either engine. Every value the
// user chose is a bound parameter. On a server a seat reads only its own results, as the result
// cursor does. Raise StoreError.
namespace ResultViews {

// The lie score above which a result is not to be trusted, and its maximum.
inline constexpr int TrustedLieLimit = 10;
inline constexpr int LieMaximum = 13;

// One result by its record number; nothing when it is not there (or not this seat's).
std::optional<ResultCard> result(Database &db, qint64 number);
// Every result of the person of `card`: the same surname, name, patronymic and unit (an empty
// value matches an empty or missing one), by date and then record number.
QList<ResultCard> history(Database &db, const ResultCard &card);
// The summary of the results that pass `filter` (its unit and dates).
UnitSummary summary(Database &db, const ResultFilter &filter);
// The units that have results, in order.
QStringList units(Database &db);

} // namespace ResultViews

// The data folder's database held for the views' queries while this lives: the connection the
// program's cursors share (or a new one), given back at the end.
class HeldDatabase
{
public:
    explicit HeldDatabase(const QString &folder);
    ~HeldDatabase();
    HeldDatabase(const HeldDatabase &) = delete;
    HeldDatabase &operator=(const HeldDatabase &) = delete;

    Database &operator*() { return m_db; }

private:
    Database m_db;
};
