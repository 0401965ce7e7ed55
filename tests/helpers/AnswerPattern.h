#pragma once

#include "engine/ScoringKey.h"

// The answers the interrupted-examination tests give: "Да" to every third question and to the
// first twenty, "Нет" to the rest, so that every scale is scored by both answers.
namespace AnswerPattern {
inline ScoringKey::Answer answerTo(int questionNumber)
{
    return questionNumber % 3 == 0 || questionNumber <= 20 ? ScoringKey::Answer::Yes : ScoringKey::Answer::No;
}
} // namespace AnswerPattern
