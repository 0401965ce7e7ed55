#pragma once

#include "AnswerProtocol.h"
#include "ScoreState.h"

class TableCursor;

// One administration of the questionnaire over the question cursor: every answer is scored at
// once against the key; the scores are finished after the last question.
class Examination
{
public:
    enum class Step { NextQuestion, Finished };

    explicit Examination(TableCursor &questions, ScoreState &scores = Scores);

    // Resets the scores, then moves to the first question (which may fail on a closed table).
    void start();
    // Scores the current question's answer and moves on. Raises, scoring nothing and staying on
    // the question, when its number cannot be read as an integer.
    Step answer(ScoringKey::Answer answer);

    const AnswerProtocol &protocol() const { return m_protocol; }
    const ScoreState &scores() const { return m_scores; }

private:
    TableCursor &m_questions;
    ScoreState &m_scores;
    AnswerProtocol m_protocol;
};
