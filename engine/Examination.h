#pragma once

#include "engine/AnswerProtocol.h"
#include "engine/ScoreState.h"

#include <QString>

#include <functional>
#include <vector>

class TableCursor;

// One administration of the questionnaire. The questions are read once when it starts, so that
// answering needs the store no more. Each answer is scored against the key and the examination
// moves to the next question in one step: when anything in that step fails (the save point
// included), the answer does not count and the same question stays.
class Examination
{
public:
    enum class Step { NextQuestion, Finished };

    // An answer as given, with the milliseconds from the question being shown to the click.
    struct GivenAnswer
    {
        int questionNumber = 0;
        ScoringKey::Answer answer = ScoringKey::Answer::No;
        qint64 milliseconds = 0;
    };
    // Runs before an answer counts; raising refuses the answer.
    using SavePoint = std::function<void(const GivenAnswer &)>;

    explicit Examination(TableCursor &questions, ScoreState &scores = Scores);

    // Resets the scores and the protocol, then reads every question (which may fail on a closed
    // table, leaving no question to answer).
    void start();
    // Replays the answers given before an interruption, each scored by the key as if given now.
    // Raises, leaving the examination as started, when they do not follow the questions in order.
    Step restore(const std::vector<GivenAnswer> &answers);
    // Raises, counting nothing and staying on the question, when there is no question to answer
    // or its number cannot be read as an integer.
    Step answer(ScoringKey::Answer answer, qint64 milliseconds = 0);
    void setSavePoint(SavePoint savePoint) { m_savePoint = std::move(savePoint); }

    int questionCount() const { return int(m_questionList.size()); }
    int position() const { return m_position; } // index of the question on screen
    bool isFinished() const { return m_finished; }
    QString questionText() const; // empty when there is no question on screen

    const AnswerProtocol &protocol() const { return m_protocol; }
    const std::vector<qint64> &answerTimes() const { return m_times; }
    const ScoreState &scores() const { return m_scores; }

private:
    struct Question
    {
        qint64 number = 0;
        QString text;
        QString unreadableNumber; // why the number is not an integer; empty when it is
    };

    static std::vector<Question> readQuestions(TableCursor &questions);
    void clearAnswers();
    const Question &current() const;
    Step count(const GivenAnswer &given);

    TableCursor &m_questions;
    ScoreState &m_scores;
    std::vector<Question> m_questionList;
    int m_position = 0;
    bool m_finished = false;
    AnswerProtocol m_protocol;
    std::vector<qint64> m_times;
    SavePoint m_savePoint;
};
