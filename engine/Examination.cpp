#include "engine/Examination.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"

Examination::Examination(TableCursor &questions, ScoreState &scores)
    : m_questions(questions)
    , m_scores(scores)
{
}

std::vector<Examination::Question> Examination::readQuestions(TableCursor &questions)
{
    std::vector<Question> list;
    for (questions.first(); !questions.eof(); questions.next()) {
        Question question;
        question.text = questions.fieldText(QuestionField::Vopros);
        try {
            question.number = questions.fieldInteger(QuestionField::NumVopros);
        } catch (const StoreError &error) {
            question.unreadableNumber = error.text();
        }
        list.push_back(std::move(question));
    }
    return list;
}

void Examination::start()
{
    m_questionList.clear();
    clearAnswers();
    m_questionList = readQuestions(m_questions);
}

void Examination::clearAnswers()
{
    m_scores.reset();
    m_protocol.clear();
    m_times.clear();
    m_position = 0;
    m_finished = false;
}

QString Examination::questionText() const
{
    return m_finished || m_position >= questionCount() ? QString() : m_questionList[m_position].text;
}

const Examination::Question &Examination::current() const
{
    if (m_finished || m_position >= questionCount())
        throw StoreError(QStringLiteral("Нет вопроса, на который можно ответить: таблица вопросов «%1» пуста или не прочитана.")
                             .arg(Tables::Questions));
    const Question &question = m_questionList[m_position];
    if (!question.unreadableNumber.isEmpty())
        throw StoreError(question.unreadableNumber);
    return question;
}

// The one step of an answer: everything that can fail comes before anything changes.
Examination::Step Examination::count(const GivenAnswer &given)
{
    const int number = static_cast<int>(given.questionNumber);
    const int key = number >= 1 && number <= ScoringKey::QuestionCount ? number : 0;
    ScoreState scored = m_scores;
    scored.scoreAnswer(key, given.answer);

    m_scores = scored;
    m_protocol.add(number, given.answer);
    m_times.push_back(given.milliseconds);
    if (++m_position < questionCount())
        return Step::NextQuestion;
    m_finished = true;
    m_scores.finish();
    return Step::Finished;
}

Examination::Step Examination::answer(ScoringKey::Answer answer, qint64 milliseconds)
{
    const Question &question = current();
    const GivenAnswer given{static_cast<int>(question.number), answer, milliseconds};
    if (m_savePoint)
        m_savePoint(given);
    return count(given);
}

Examination::Step Examination::restore(const std::vector<GivenAnswer> &answers)
{
    for (const GivenAnswer &given : answers) {
        if (m_finished || m_position >= questionCount() || !m_questionList[m_position].unreadableNumber.isEmpty()
            || m_questionList[m_position].number != given.questionNumber) {
            const int at = m_position + 1;
            clearAnswers();
            throw StoreError(QStringLiteral("Сохранённые ответы не соответствуют вопросам (ответ %1, вопрос %2).")
                                 .arg(at)
                                 .arg(given.questionNumber));
        }
        count(given);
    }
    return m_finished ? Step::Finished : Step::NextQuestion;
}
