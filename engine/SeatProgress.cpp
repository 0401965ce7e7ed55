/*
 * Ties each seat state to its text code and sort rank, phrases states in Russian, and works out
 * the careless-answering marks of a seat still in progress. One table supplies both directions of
 * the code translation and the ranks, so they cannot drift apart. For the marks, the progress is
 * first turned into a stored protocol, and ProtocolSummary then judges it like any other.
 */
#include "engine/SeatProgress.h"

#include "engine/ProtocolSummary.h"

#include <QElapsedTimer>
#include <QStringList>

#include <array>

namespace {

struct StateCode
{
    SeatState state;
    const char *code;
    int order;
};

constexpr std::array<StateCode, 7> Codes{{
    {SeatState::Answering, "question", 0},
    {SeatState::Instruction, "instruction", 1},
    {SeatState::Finished, "finished", 2},
    {SeatState::Ready, "ready", 3},
    {SeatState::Abandoned, "abandoned", 4},
    {SeatState::KeptAtSeat, "kept", 5},
    {SeatState::Stored, "stored", 6},
}};

const StateCode &entry(SeatState state)
{
    for (const StateCode &code : Codes)
        if (code.state == state)
            return code;
    // Reached only by a value without a row in the table, which then passes for Answering. A new
    // state therefore needs a row there as well as a case in words().
    return Codes.front();
}

} // namespace

namespace SeatStates {

QString code(SeatState state)
{
    return QString::fromLatin1(entry(state).code);
}

std::optional<SeatState> fromCode(const QString &code)
{
    for (const StateCode &known : Codes)
        if (code == QLatin1String(known.code))
            return known.state;
    return std::nullopt;
}

QString words(SeatState state, int question, int questionCount)
{
    switch (state) {
    case SeatState::Ready:
        return QStringLiteral("ожидает начала");
    case SeatState::Instruction:
        return QStringLiteral("читает инструкцию");
    case SeatState::Answering:
        return QStringLiteral("вопрос %1 из %2").arg(question).arg(questionCount);
    case SeatState::Finished:
        return QStringLiteral("ответил на все вопросы");
    case SeatState::Stored:
        return QStringLiteral("результат записан");
    case SeatState::KeptAtSeat:
        return QStringLiteral("результат сохранён на месте");
    case SeatState::Abandoned:
        return QStringLiteral("обследование прервано");
    }
    return {};
}

bool isActive(SeatState state)
{
    return state == SeatState::Instruction || state == SeatState::Answering || state == SeatState::Finished;
}

int order(SeatState state)
{
    return entry(state).order;
}

} // namespace SeatStates

qint64 SeatProgress::clock()
{
    // Started once, by the first call in the process, so stamps can be compared only within one
    // run of the program.
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

ProgressMarks ProgressMarks::of(const SeatProgress &progress, const CarelessnessThresholds &thresholds)
{
    StoredProtocol stored;
    stored.answers = progress.answers.toText();
    QStringList times;
    times.reserve(qsizetype(progress.answerTimes.size()));
    for (const qint64 ms : progress.answerTimes)
        times << QString::number(ms);
    // The stored form is text: times of 850 and 1200 ms become "850 1200", in the order of the
    // answers.
    stored.answerTimes = times.join(QLatin1Char(' '));
    const ProtocolSummary summary = ProtocolSummary::make(stored, thresholds);
    return {summary.fastAnswers(), summary.longestRun()};
}
