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
// The psychologist's follow-up of results: talks, decisions, due dates (never changed in place).
inline constexpr QLatin1String FollowUp{"FollowUp"};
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
// Which scoring key and sten tables scored the result (a short identifier of their content), and
// two figures of how it was answered, kept so that the attention rules can be asked of the
// database: the longest run of identical answers, and the mean time per answer in milliseconds
// (empty without recorded times). Empty for results stored before they were kept, until filled.
inline constexpr QLatin1String KeyId{"KeyId"};
inline constexpr QLatin1String LongestRun{"LongestRun"};
inline constexpr QLatin1String MeanAnswerMs{"MeanAnswerMs"};

// The score fields in the order a result is recorded.
inline constexpr std::array<QLatin1String, 10> Scores{LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, KPSten, MNSten};
} // namespace ResultField

// One follow-up record of a result: the talk's date, the decision (1..4, see the engine's
// FollowUpDecision), the date a further examination is due, a note, who recorded it and when.
namespace FollowUpField {
inline constexpr QLatin1String Id{"Id"};
inline constexpr QLatin1String Uuid{"Uuid"};             // unique, so copies and merges take it once
inline constexpr QLatin1String ResultUuid{"ResultUuid"}; // the result's "Uuid"
inline constexpr QLatin1String TalkDate{"TalkDate"};     // "yyyy-MM-dd"
inline constexpr QLatin1String Decision{"Decision"};
inline constexpr QLatin1String DueDate{"DueDate"};       // "yyyy-MM-dd" or empty
inline constexpr QLatin1String Note{"Note"};
inline constexpr QLatin1String RecordedBy{"RecordedBy"};
inline constexpr QLatin1String RecordedAt{"RecordedAt"}; // "yyyy-MM-ddTHH:mm:ss", local time
} // namespace FollowUpField
