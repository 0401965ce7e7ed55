/*
 * Turns follow-up decisions into words and back, reads the attention settings, records a talk
 * after an examination and works out the answer figures kept with a result. record() lets
 * problem() check the request, fills in the identifier, recorder and time, and hands the record to
 * FollowUpTable. Whether a decision code exists is decided by words() alone, which both fromText()
 * and problem() ask. The answer figures come from of(), used directly by setInto() and given to
 * Schema by install().
 */
#include "engine/FollowUp.h"

#include "engine/ProtocolSummary.h"
#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Database.h"

#include <QDateTime>
#include <QSettings>
#include <QUuid>

#include <cmath>

namespace FollowUpDecision {

// An empty text means the code is no decision, and callers test for exactly that, so a new
// decision needs its words here to be accepted.
QString words(int decision)
{
    switch (decision) {
    case NoConcerns: return QStringLiteral("без замечаний");
    case Observation: return QStringLiteral("динамическое наблюдение");
    case Referral: return QStringLiteral("направлен на консультацию к специалисту");
    case Reexamination: return QStringLiteral("повторное обследование");
    default: break;
    }
    return {};
}

// Takes either the code or the words in any letter case. Text that reads as an integer is judged
// only as a code and is not compared with the words.
std::optional<int> fromText(const QString &text)
{
    const QString wanted = text.trimmed();
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    if (isNumber)
        return words(number).isEmpty() ? std::nullopt : std::optional<int>(number);
    // Each code from First to Last needs words, since one without them would match an empty text.
    for (int decision = First; decision <= Last; ++decision)
        if (words(decision).compare(wanted, Qt::CaseInsensitive) == 0)
            return decision;
    return std::nullopt;
}

bool needsDueDate(int decision)
{
    return decision == Reexamination;
}

} // namespace FollowUpDecision

// Starts from the defaults and replaces a value only when the file holds a usable one. The speed
// and run limits come from CarelessnessThresholds, so both checks share the same settings.
FollowUpSettings FollowUpSettings::read(const QString &iniFile)
{
    FollowUpSettings settings;
    const CarelessnessThresholds careless = CarelessnessThresholds::read(iniFile);
    settings.attention.fastAnswerSeconds = careless.fastAnswerSeconds;
    settings.attention.longRun = careless.longRun;
    settings.attention.lieAbove = ProtocolSummary::MostTrustedLieScore;
    const QSettings file(iniFile, QSettings::IniFormat);
    bool ok = false;
    const int lie = file.value(QStringLiteral("attention/lie_above")).toInt(&ok);
    // A missing or non-numeric entry leaves ok false, and a number outside 0..LargestLieScore is
    // ignored too; the default then stays.
    if (ok && lie >= 0 && lie <= ProtocolSummary::LargestLieScore)
        settings.attention.lieAbove = lie;
    const int minimum = file.value(QStringLiteral("commander/minimum_count")).toInt(&ok);
    if (ok && minimum >= 1)
        settings.commanderMinimum = minimum;
    return settings;
}

FollowUpSettings FollowUpSettings::standard()
{
    return read(CarelessnessThresholds::standardFile());
}

QStringList attentionReasonWords(const AttentionEntry &entry)
{
    QStringList words;
    // The reasons are bit flags, so one entry can give several phrases, always in the order tested
    // here.
    if (entry.reasons & GroupThree)
        words << QStringLiteral("3 группа");
    if (entry.reasons & LieAbove)
        words << QStringLiteral("уровень лжи %1").arg(entry.card.lie);
    if (entry.reasons & TooFast)
        words << QStringLiteral("быстрые ответы");
    if (entry.reasons & LongRun)
        words << QStringLiteral("однообразные ответы (%1 подряд)").arg(entry.longestRun.value_or(0));
    return words;
}

namespace FollowUpRecording {

// Returns the first problem found as a text for the user, or an empty string when the request can
// be recorded.
QString problem(const Request &request)
{
    if (request.resultUuid.isEmpty())
        return QStringLiteral("Не выбран результат обследования.");
    if (!request.talkDate.isValid())
        return QStringLiteral("Не указана дата беседы.");
    if (FollowUpDecision::words(request.decision).isEmpty())
        return QStringLiteral("Не выбрано решение.");
    if (FollowUpDecision::needsDueDate(request.decision) && !request.dueDate.isValid())
        return QStringLiteral("Для повторного обследования укажите дату, к которой оно назначено.");
    // Together with the check before it, this makes the due date present exactly when the decision
    // is a re-examination.
    if (!FollowUpDecision::needsDueDate(request.decision) && request.dueDate.isValid())
        return QStringLiteral("Дата повторного обследования указывается только при решении «повторное обследование».");
    // A due date on the day of the talk itself passes.
    if (request.dueDate.isValid() && request.dueDate < request.talkDate)
        return QStringLiteral("Дата повторного обследования раньше даты беседы.");
    return {};
}

QString recorder(Database &db)
{
    // In PostgreSQL session_user is the role that logged in, and SET ROLE does not change it.
    if (db.connection().driverName() == QLatin1String("QPSQL"))
        return db.scalar(QStringLiteral("SELECT session_user")).toString();
    // USERNAME is consulted only when USER is not set at all; a USER set to nothing gives the
    // dash.
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return user.isEmpty() ? QStringLiteral("—") : user;
}

FollowUpRecord record(Database &db, const Request &request)
{
    // Checked again here, so an invalid request is never written even if the caller did not ask
    // problem() first.
    if (const QString why = problem(request); !why.isEmpty())
        throw StoreError(why);
    FollowUpRecord stored;
    // Every call makes a new identifier, so recording the same request twice gives two different
    // ones.
    stored.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    stored.resultUuid = request.resultUuid;
    stored.talkDate = request.talkDate;
    stored.decision = request.decision;
    stored.dueDate = request.dueDate;
    stored.note = request.note.trimmed();
    stored.recordedBy = recorder(db);
    stored.recordedAt = QDateTime::currentDateTime();
    FollowUpTable::add(db, stored);
    return stored;
}

} // namespace FollowUpRecording

namespace ResultFigures {

qint64 meanAnswerMs(const std::vector<int> &times)
{
    return qint64(std::llround(ProtocolSummary::meanMilliseconds(times)));
}

void setMeanInto(PendingResult &result, const std::vector<int> &times)
{
    namespace R = ResultField;
    // The old mean goes first, so repeated calls leave a single field. With no times the field is
    // absent instead of zero.
    result.fields.removeIf([](const auto &field) { return field.first == R::MeanAnswerMs; });
    if (!times.empty())
        result.fields.append({R::MeanAnswerMs, meanAnswerMs(times)});
}

// A figure that cannot be worked out stays null, which setInto() takes as a reason to leave the
// field out.
Schema::AnswerFigures of(const QString &answers, const QString &answerTimes)
{
    StoredProtocol stored;
    stored.answers = answers;
    stored.answerTimes = answerTimes;
    const ProtocolSummary summary = ProtocolSummary::make(stored, CarelessnessThresholds{});
    Schema::AnswerFigures figures;
    // An empty protocol is readable but has no run, so it gives null and not 0.
    if (summary.answersReadable() && !summary.items().empty())
        figures.longestRun = qint64(summary.longestRun());
    // The parsed times are dereferenced without another check, so this condition has to imply that
    // the text parses.
    if (summary.timesRecorded())
        figures.meanAnswerMs = meanAnswerMs(*AnswerTimes::parse(answerTimes.toUtf8()));
    return figures;
}

void setInto(PendingResult &result)
{
    namespace R = ResultField;
    const Schema::AnswerFigures figures = of(result.value(R::Answers).toString(), result.value(R::AnswerTimes).toString());
    // Both old figures are removed even when no new one can be told, so that a figure from earlier
    // answers does not survive.
    result.fields.removeIf([](const auto &field) { return field.first == R::LongestRun || field.first == R::MeanAnswerMs; });
    // A figure that cannot be told is left out, as the fields of an older program are.
    if (!figures.longestRun.isNull())
        result.fields.append({R::LongestRun, figures.longestRun});
    if (!figures.meanAnswerMs.isNull())
        result.fields.append({R::MeanAnswerMs, figures.meanAnswerMs});
}

void install()
{
    // Schema receives a plain function pointer, so the store code can work out these figures
    // without including the engine's headers.
    Schema::setFiguresOfAnswers(&of);
}

} // namespace ResultFigures
