#pragma once

#include "store/database/FollowUpTable.h"
#include "store/database/Schema.h"
#include "store/keeping/PendingResult.h"
#include "store/views/AttentionViews.h"
#include "store/views/CommanderSummary.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;

// The decisions a psychologist records after a talk, in the order they are offered.
namespace FollowUpDecision {

enum Decision { NoConcerns = 1, Observation = 2, Referral = 3, Reexamination = 4 };

inline constexpr int First = NoConcerns;
inline constexpr int Last = Reexamination;

// «без замечаний», «динамическое наблюдение», «направлен на консультацию к специалисту»,
// «повторное обследование»; empty for a number that is none of them.
QString words(int decision);
// The decision whose words (or number) `text` is, letter case aside.
std::optional<int> fromText(const QString &text);
// Only a further examination has a due date, and it must have one.
bool needsDueDate(int decision);

} // namespace FollowUpDecision

// The settings of the follow-up: the attention rules' limits (the lie score's in "[attention]
// lie_above", the careless answering's the protocol's own) and the commander summary's smallest
// count shown ("[commander] minimum_count"), from the user's settings file; a missing or unusable
// value keeps its default.
struct FollowUpSettings
{
    AttentionCriteria attention;
    int commanderMinimum = CommanderSummary::DefaultMinimum;

    static FollowUpSettings read(const QString &iniFile);
    static FollowUpSettings standard();
};

// Why a result needs attention, in words: «3 группа», «уровень лжи 12», «быстрые ответы»,
// «однообразные ответы».
QStringList attentionReasonWords(const AttentionEntry &entry);

// Recording a follow-up: checked, then stored once. Raise StoreError for the database's refusal.
namespace FollowUpRecording {

struct Request
{
    QString resultUuid;
    QDate talkDate;
    int decision = 0;
    QDate dueDate;
    QString note;
};

// Why `request` cannot be recorded as it is (in Russian), or empty.
QString problem(const Request &request);
// Who records: the server's login on a server, the computer's user otherwise.
QString recorder(Database &db);
// Stores the request as a new record (a correction is a new record too); the record as stored.
FollowUpRecord record(Database &db, const Request &request);

} // namespace FollowUpRecording

// The figures of how a result was answered, for the attention rules: the protocol's own reading
// of the stored answers and times. install() hands it to the store before any database opens, so
// that an upgrade fills in the figures of older results.
namespace ResultFigures {

Schema::AnswerFigures of(const QString &answers, const QString &answerTimes);
// Sets the figures of a composed record from its own answers and times, replacing earlier ones.
void setInto(PendingResult &result);
// The mean of `times` as the stored figure; and set into a record whose longest run is set already
// (the times of an examination arriving after its record was composed).
qint64 meanAnswerMs(const std::vector<int> &times);
void setMeanInto(PendingResult &result, const std::vector<int> &times);
void install();

} // namespace ResultFigures
