#pragma once

#include <QLatin1String>

#include <array>

// Table and field names of the data folder, written once. Every layer names a table or a field
// through these constants, so a misspelt name fails to compile instead of failing at run time.
namespace Tables {
inline constexpr QLatin1String Register{"FIO"};
inline constexpr QLatin1String Questions{"Vopros"};
inline constexpr QLatin1String Results{"Result"};
// The kept record count of every table, maintained in the same transaction as each insert and delete.
inline constexpr QLatin1String RowCounts{"RowCounts"};
// The database's own identifier (one row), which tells it from every other database.
inline constexpr QLatin1String Identity{"UstoyanIdentity"};
} // namespace Tables

namespace RowCountField {
inline constexpr QLatin1String TableName{"TableName"};
inline constexpr QLatin1String N{"N"};
} // namespace RowCountField

// The examinee register.
namespace RegisterField {
inline constexpr QLatin1String F{"F"};
inline constexpr QLatin1String I{"I"};
inline constexpr QLatin1String O{"O"};
inline constexpr QLatin1String CH{"CH"};
inline constexpr QLatin1String Prim{"Prim"};
inline constexpr QLatin1String Id{"Id"}; // the never-reused key; no view shows it
} // namespace RegisterField

// The questionnaire.
namespace QuestionField {
inline constexpr QLatin1String NumVopros{"NumVopros"};
inline constexpr QLatin1String Vopros{"Vopros"};
} // namespace QuestionField

// The stored examinations.
namespace ResultField {
inline constexpr QLatin1String NN{"NN"};
inline constexpr QLatin1String F{"F"};
inline constexpr QLatin1String I{"I"};
inline constexpr QLatin1String O{"O"};
inline constexpr QLatin1String CH{"CH"};
inline constexpr QLatin1String PRIM{"PRIM"};
inline constexpr QLatin1String DAT{"DAT"};
inline constexpr QLatin1String LOG{"LOG"};
inline constexpr QLatin1String PR{"PR"};
inline constexpr QLatin1String KP{"KP"};
inline constexpr QLatin1String MN{"MN"};
inline constexpr QLatin1String Leg4{"Leg4"};
inline constexpr QLatin1String Leg4Sten{"Leg4Sten"};
inline constexpr QLatin1String Leg4Grup{"Leg4Grup"};
inline constexpr QLatin1String PRSten{"PRSten"};
inline constexpr QLatin1String KPSten{"KPSten"};
inline constexpr QLatin1String MNSten{"MNSten"};
inline constexpr QLatin1String Answers{"Answers"};   // the answer protocol, e.g. "1Н 2Д"
inline constexpr QLatin1String Uuid{"Uuid"};         // unique identifier set when recorded
// How the examination was answered: the milliseconds from showing each question to its answer,
// in the order of "Answers", separated by spaces; its start and end ("yyyy-MM-ddTHH:mm:ss", local
// time); the net time spent answering in seconds; how many times it was continued after an
// interruption. Empty for results stored before they were kept.
inline constexpr QLatin1String AnswerTimes{"AnswerTimes"};
inline constexpr QLatin1String StartedAt{"StartedAt"};
inline constexpr QLatin1String EndedAt{"EndedAt"};
inline constexpr QLatin1String NetSeconds{"NetSeconds"};
inline constexpr QLatin1String Resumed{"Resumed"};

// The score fields in the order a result is recorded.
inline constexpr std::array<QLatin1String, 10> Scores{LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, KPSten, MNSten};
} // namespace ResultField
