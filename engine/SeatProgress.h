#pragma once

#include "engine/AnswerProtocol.h"

#include <QString>

#include <optional>
#include <vector>

struct CarelessnessThresholds;

// Where one seat of a group session stands, as the seat tells the session's console.
enum class SeatState { Ready, Instruction, Answering, Finished, Stored, KeptAtSeat, Abandoned };

namespace SeatStates {

// The code kept on the server ("ready", "instruction", "question", "finished", "stored", "kept",
// "abandoned"), and back; an unknown code is nothing.
QString code(SeatState state);
std::optional<SeatState> fromCode(const QString &code);
// In words for the psychologist: "вопрос 40 из 165" while answering.
QString words(SeatState state, int question, int questionCount);
// Whether the seat is in the middle of an examination, sending a sign of life regularly.
bool isActive(SeatState state);
// The order of the console's sort by state: examinations running first, the finished last.
int order(SeatState state);

} // namespace SeatStates

// One seat's progress. The times are stamps of the monotonic clock below, so that what is sent
// (the milliseconds since them) does not depend on the seat's wall clock.
struct SeatProgress
{
    SeatState state = SeatState::Ready;
    QString surname, firstName, patronymic, unit;
    int question = 0; // the question on screen, or the questions answered once finished
    std::optional<qint64> startedAt;
    std::optional<qint64> lastAnswerAt;
    AnswerProtocol answers;          // the answers so far (made into text only where it is sent)
    std::vector<qint64> answerTimes; // milliseconds per answer, in that order
    int resumed = 0;
    QString resultUuid;

    // Milliseconds of the clock the stamps are taken on.
    static qint64 clock();
};

// The two marks of careless answering so far, by the protocol's own rules and settings.
struct ProgressMarks
{
    int fastAnswers = 0;
    int longestRun = 0;

    static ProgressMarks of(const SeatProgress &progress, const CarelessnessThresholds &thresholds);
};
