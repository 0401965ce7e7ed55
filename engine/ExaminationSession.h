#pragma once

#include "engine/Examination.h"
#include "engine/ResultRecorder.h"
#include "engine/SeatProgress.h"
#include "store/database/DatabaseIdentity.h"
#include "store/keeping/ExamJournal.h"

#include <QDateTime>

#include <functional>
#include <memory>

// The database an examination's result belongs to: its identifier, a readable name and its place
// (see DatabaseIdentity: an examination is continued only in its database at its place).
struct DatabaseRef
{
    QString id;
    QString name;
    QString place = {};

    DatabaseIdentity identity() const { return {id, name, place}; }

    // The database of a data folder; the one the program works on.
    static DatabaseRef ofFolder(const QString &folder);
    static DatabaseRef current();
};

// An examination with its save points: every answer reaches the journal on disk before it counts
// and before the next question is shown, with the time it took; an interrupted examination is
// continued from its journal; the result is composed with the identifier the journal carries, so
// that finishing it again after a crash cannot store it twice.
class ExaminationSession
{
public:
    explicit ExaminationSession(TableCursor &questions, ScoreState &scores = Scores);
    ~ExaminationSession();

    // A new examination of `card`. The questions are read first (raises when they cannot be);
    // when the journal cannot be made the examination goes on without save points and the
    // returned text says so (empty when all is well).
    QString begin(const ExamineeCard &card, const DatabaseRef &database);
    // Continues an interrupted examination: its answers are scored again by the key, and the next
    // unanswered question is on screen. Raises, leaving the journal where it is, when its answers
    // do not fit the questions.
    Examination::Step resume(const JournalContents &journal);

    // The answer to the question on screen, timed from its showing. Raises, counting nothing,
    // when the question has no readable number or the save point cannot be written.
    Examination::Step answer(ScoringKey::Answer answer);

    // The finished examination's result record, with its identifier and how it was answered.
    PendingResult result() const;
    // The result was stored or kept in the outbox: the journal is no longer needed.
    void settled();
    // The journal of the finished examination, for whoever stores its result later to discard
    // once it is stored or kept; the session keeps none.
    std::unique_ptr<ExamJournal> handOver() { return std::move(m_journal); }
    // Closed deliberately before the end: nothing is stored and the journal goes.
    void abandon();
    // What became of the finished examination's result: settled when it was stored or kept.
    void recorded(const RecordingOutcome &outcome);

    // Told that the examination's progress changed (begun, continued, each answer, its end);
    // progress() then says where it stands. The observer is called inside the step, so it should
    // only note the change: the step to the next question is not to wait for the progress.
    using ProgressObserver = std::function<void()>;
    void setProgressObserver(ProgressObserver observer) { m_observer = std::move(observer); }
    SeatProgress progress() const;

    const Examination &examination() const { return m_examination; }
    const ExamineeCard &card() const { return m_card; }
    bool hasSavePoints() const { return bool(m_journal); }

    // Milliseconds of a monotonic clock; tests set their own.
    using Clock = std::function<qint64()>;
    static void setClockForTesting(Clock clock); // empty: the real one again

private:
    void saveAnswer(const Examination::GivenAnswer &given);
    void showingQuestion();
    void tell(SeatState state);

    Examination m_examination;
    std::unique_ptr<ExamJournal> m_journal;
    ExamineeCard m_card;
    QString m_resultUuid;
    QDateTime m_startedAt;
    int m_resumed = 0;
    qint64 m_shownAt = 0;
    ProgressObserver m_observer;
    SeatState m_progressState = SeatState::Ready;
    std::optional<qint64> m_lastAnswerStamp;
};

// The fields that say how an examination was answered, for its result record.
namespace AnswerTiming {
void addTo(PendingResult &result, const std::vector<qint64> &milliseconds, const QDateTime &startedAt,
           const QDateTime &endedAt, int resumed);
}
