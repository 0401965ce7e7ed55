#include "engine/ExaminationSession.h"

#include "engine/FollowUp.h"
#include "store/base/Fields.h"
#include "store/database/Connection.h"
#include "store/database/Database.h"
#include "store/database/DatabaseIdentity.h"
#include "store/folder/DataFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUuid>

#include <cmath>

namespace {

ExaminationSession::Clock &testClock()
{
    static ExaminationSession::Clock clock;
    return clock;
}

qint64 now()
{
    if (testClock())
        return testClock()();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

const QString RecordTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QStringList cardTexts(const ExamineeCard &card)
{
    return {card.surname, card.firstName, card.patronymic, card.unit, card.note};
}

ExamineeCard cardOf(const QStringList &texts)
{
    return {texts.value(0), texts.value(1), texts.value(2), texts.value(3), texts.value(4)};
}

} // namespace

// The identifier stored inside the folder's database; an older database opened for reading only
// has none, and is then known by its folder's path.
DatabaseRef DatabaseRef::ofFolder(const QString &folder)
{
    Database db = Connection::acquireFolder(folder, Tables::Results);
    DatabaseIdentity identity;
    try {
        identity = DatabaseIdentity::of(db);
    } catch (...) {
        Connection::release(db);
        throw;
    }
    Connection::release(db);
    if (identity.isKnown())
        return {identity.id, identity.name, identity.place};
    const QString path = DatabaseIdentity::placeOfFolder(folder);
    return {path, QDir::toNativeSeparators(path), path};
}

DatabaseRef DatabaseRef::current()
{
    return ofFolder(DataFolder::path());
}

ExaminationSession::ExaminationSession(TableCursor &questions, ScoreState &scores)
    : m_examination(questions, scores)
{
    m_examination.setSavePoint([this](const Examination::GivenAnswer &given) { saveAnswer(given); });
}

// A crash or the program's end is no abandonment: the journal stays on disk.
ExaminationSession::~ExaminationSession() = default;

void ExaminationSession::setClockForTesting(Clock clock)
{
    testClock() = std::move(clock);
}

QString ExaminationSession::begin(const ExamineeCard &card, const DatabaseRef &database)
{
    m_journal.reset();
    m_card = card;
    m_resultUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_startedAt = QDateTime::currentDateTime();
    m_resumed = 0;
    m_examination.start();
    QString warning;
    try {
        m_journal = ExamJournal::begin({cardTexts(card), database.id, database.name, database.place, m_startedAt, m_resultUuid, 0});
    } catch (const std::exception &error) {
        warning = QStringLiteral("%1\nОбследование продолжится, но при сбое программы его нельзя будет продолжить.")
                      .arg(QString::fromUtf8(error.what()));
    }
    m_lastAnswerStamp.reset();
    showingQuestion();
    tell(SeatState::Answering);
    return warning;
}

Examination::Step ExaminationSession::resume(const JournalContents &journal)
{
    m_journal.reset();
    m_examination.start();
    std::vector<Examination::GivenAnswer> answers;
    for (const JournalAnswer &given : journal.answers)
        answers.push_back({given.question, given.yes ? ScoringKey::Answer::Yes : ScoringKey::Answer::No, given.milliseconds});
    const Examination::Step step = m_examination.restore(answers);
    m_journal = ExamJournal::resume(journal.filePath);
    m_card = cardOf(journal.head.card);
    m_resultUuid = journal.head.resultUuid;
    m_startedAt = journal.head.startedAt;
    m_resumed = m_journal->head().resumed;
    m_lastAnswerStamp = SeatProgress::clock(); // the last answer's moment went with the interruption
    showingQuestion();
    tell(step == Examination::Step::Finished ? SeatState::Finished : SeatState::Answering);
    return step;
}

void ExaminationSession::showingQuestion()
{
    m_shownAt = now();
}

void ExaminationSession::saveAnswer(const Examination::GivenAnswer &given)
{
    if (m_journal)
        m_journal->saveAnswer({given.questionNumber, given.answer == ScoringKey::Answer::Yes, given.milliseconds});
}

Examination::Step ExaminationSession::answer(ScoringKey::Answer answer)
{
    const Examination::Step step = m_examination.answer(answer, now() - m_shownAt);
    showingQuestion();
    m_lastAnswerStamp = SeatProgress::clock();
    tell(step == Examination::Step::Finished ? SeatState::Finished : SeatState::Answering);
    return step;
}

void ExaminationSession::tell(SeatState state)
{
    m_progressState = state;
    if (m_observer)
        m_observer();
}

SeatProgress ExaminationSession::progress() const
{
    SeatProgress progress;
    progress.state = m_progressState;
    progress.surname = m_card.surname;
    progress.firstName = m_card.firstName;
    progress.patronymic = m_card.patronymic;
    progress.unit = m_card.unit;
    const int answered = int(m_examination.answerTimes().size());
    progress.question = m_progressState == SeatState::Answering ? answered + 1 : answered;
    if (m_startedAt.isValid())
        progress.startedAt = SeatProgress::clock() - qMax<qint64>(0, m_startedAt.msecsTo(QDateTime::currentDateTime()));
    progress.lastAnswerAt = m_lastAnswerStamp;
    progress.answers = m_examination.protocol();
    progress.answerTimes = m_examination.answerTimes();
    progress.resumed = m_resumed;
    progress.resultUuid = m_resultUuid;
    return progress;
}

PendingResult ExaminationSession::result() const
{
    PendingResult result = ResultRecorder::compose(m_card, m_examination.scores(), m_examination.protocol().toText(),
                                                   QDate::currentDate(), m_resultUuid);
    AnswerTiming::addTo(result, m_examination.answerTimes(), m_startedAt, QDateTime::currentDateTime(), m_resumed);
    return result;
}

void ExaminationSession::settled()
{
    if (m_journal)
        m_journal->discard();
    m_journal.reset();
}

void ExaminationSession::abandon()
{
    settled();
    tell(SeatState::Abandoned);
}

void ExaminationSession::recorded(const RecordingOutcome &outcome)
{
    if (outcome.stored || outcome.kept)
        settled();
    tell(outcome.stored ? SeatState::Stored : SeatState::KeptAtSeat);
}

namespace AnswerTiming {

void addTo(PendingResult &result, const std::vector<qint64> &milliseconds, const QDateTime &startedAt,
           const QDateTime &endedAt, int resumed)
{
    namespace F = ResultField;
    QStringList times;
    qint64 total = 0;
    for (const qint64 ms : milliseconds) {
        times << QString::number(ms);
        total += ms;
    }
    result.fields.append({F::AnswerTimes, times.join(QLatin1Char(' '))});
    result.fields.append({F::StartedAt, startedAt.toString(RecordTimeFormat)});
    result.fields.append({F::EndedAt, endedAt.toString(RecordTimeFormat)});
    result.fields.append({F::NetSeconds, qint64(std::llround(double(total) / 1000.0))});
    result.fields.append({F::Resumed, qint64(resumed)});
    // The record's longest run was set when it was composed; the times give its mean.
    ResultFigures::setMeanInto(result, std::vector<int>(milliseconds.begin(), milliseconds.end()));
}

} // namespace AnswerTiming
