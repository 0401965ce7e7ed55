#pragma once

#include "engine/ProtocolSummary.h"
#include "engine/SeatProgress.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// One seat's line of a group session as the server holds it. The ages are the server's own
// (its clock against the times it stamped), as they were when the line was read.
struct SeatRow
{
    QString seat, computer;
    QString surname, firstName, patronymic, unit;
    std::optional<SeatState> state; // empty for a state this program does not know
    int question = 0;
    int fastAnswers = 0;
    int longestRun = 0;
    int resumed = 0;
    QString resultUuid;
    QDateTime startedAt, lastAnswerAt;
    std::optional<qint64> sinceStartMs, sinceAnswerMs;
    qint64 sinceUpdateMs = 0;

    QString person() const; // "Соколов Андрей Петрович"
    bool operator==(const SeatRow &other) const = default;
};
Q_DECLARE_METATYPE(SeatRow)

// The console's settings (group "session" of the user's settings file): a seat idle longer than
// idle_minutes (default 2) is marked; an active seat not heard from for silence_seconds (default
// 60: three of its signs of life missed) is «нет связи».
struct SessionSettings
{
    double idleMinutes = 2.0;
    int silenceSeconds = 60;

    static SessionSettings read(const QString &iniFile);
    static SessionSettings standard();
};

// What the console marks on a line, `agedMs` after it was read.
struct SeatMarks
{
    bool idle = false;     // no answer for longer than the setting while answering
    bool silent = false;   // an active seat not heard from: «нет связи»
    bool fast = false;     // most answers so far faster than the protocol's threshold (after the first ten)
    bool longRun = false;  // a run of identical answers at the protocol's threshold or longer

    // Fewer answers say too little about the pace.
    static constexpr int FewestForFastMark = 10;

    static SeatMarks of(const SeatRow &row, qint64 agedMs, const SessionSettings &settings,
                        const CarelessnessThresholds &thresholds);
};

namespace SessionRows {

// Every seat's line; raises StoreError when the server cannot be read.
QList<SeatRow> read(QSqlDatabase &db);

// Sorted by seat (the server's order) or by state (running examinations first, then by seat).
enum class Order { BySeat, ByState };
void sort(QList<SeatRow> &rows, Order order);

// The texts of a line, in the columns' order, for the tool and the printed list.
QStringList headings();
QStringList texts(const SeatRow &row, qint64 agedMs, const SessionSettings &settings,
                  const CarelessnessThresholds &thresholds);
// Durations as "12:05" (minutes and seconds) or "1:02:05".
QString clock(qint64 milliseconds);
// The state in words ("вопрос 40 из 165"), an unknown state as "—".
QString stateText(const SeatRow &row);
// The marks in words ("нет связи", "простой 3 мин", "быстрые ответы", "серия 17").
QString marksText(const SeatRow &row, const SeatMarks &marks, qint64 agedMs);

} // namespace SessionRows
