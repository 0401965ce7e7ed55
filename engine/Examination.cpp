#include "Examination.h"

#include "TableCursor.h"

Examination::Examination(TableCursor &questions, ScoreState &scores)
    : m_questions(questions)
    , m_scores(scores)
{
}

void Examination::start()
{
    m_scores.reset();
    m_protocol.clear();
    m_questions.first();
}

Examination::Step Examination::answer(ScoringKey::Answer answer)
{
    const qint64 number = m_questions.fieldInteger(QStringLiteral("NumVopros"));
    const int key = number >= 1 && number <= ScoringKey::QuestionCount ? static_cast<int>(number) : 0;
    m_scores.scoreAnswer(key, answer);
    m_protocol.add(static_cast<int>(number), answer);
    m_questions.next();
    if (!m_questions.eof())
        return Step::NextQuestion;
    m_scores.finish();
    return Step::Finished;
}
