#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

// The follow-up of a result as columns of an export, asked for on purpose only (its notes are the
// most private thing the program keeps): how many records it has and its latest record's talk
// date, decision, due date, note and recorder. They are read from the follow-up table alongside
// each result; a database without that table gives them empty.
namespace FollowUpColumns {

inline constexpr QLatin1String Count{"FollowUpCount"};
inline constexpr QLatin1String TalkDate{"FollowUpDate"};
inline constexpr QLatin1String Decision{"FollowUpDecision"};
inline constexpr QLatin1String DueDate{"FollowUpDue"};
inline constexpr QLatin1String Note{"FollowUpNote"};
inline constexpr QLatin1String RecordedBy{"FollowUpBy"};

const QStringList &all();

// The SQL that reads `column` for the current row of the quoted result table `results`, or
// nothing when `column` is none of these.
std::optional<QString> expression(const QString &column, const QString &results);

} // namespace FollowUpColumns
