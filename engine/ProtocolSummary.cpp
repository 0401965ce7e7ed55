#include "engine/ProtocolSummary.h"

#include "engine/AnswerProtocol.h"
#include "engine/NumberedTokens.h"
#include "store/base/Fields.h"
#include "store/base/Plural.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QString SettingsGroup = QStringLiteral("protocol");
const QString FastKey = QStringLiteral("fast_answer_seconds");
const QString RunKey = QStringLiteral("long_run");

std::optional<qint64> secondsBetween(const QString &start, const QString &end)
{
    const QDateTime from = QDateTime::fromString(start, Qt::ISODate);
    const QDateTime to = QDateTime::fromString(end, Qt::ISODate);
    if (!from.isValid() || !to.isValid() || to < from)
        return std::nullopt;
    return from.secsTo(to);
}

std::optional<int> wholeNumber(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

double median(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

} // namespace

CarelessnessThresholds CarelessnessThresholds::read(const QString &iniFile)
{
    CarelessnessThresholds thresholds;
    const QSettings settings(iniFile, QSettings::IniFormat);
    bool ok = false;
    const double fast = settings.value(SettingsGroup + QLatin1Char('/') + FastKey).toDouble(&ok);
    if (ok && fast > 0)
        thresholds.fastAnswerSeconds = fast;
    const int run = settings.value(SettingsGroup + QLatin1Char('/') + RunKey).toInt(&ok);
    if (ok && run > 1)
        thresholds.longRun = run;
    return thresholds;
}

QString CarelessnessThresholds::standardFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("ustoyan/ustoyan.ini"));
}

StoredProtocol StoredProtocol::read(const std::function<QVariant(QLatin1String field)> &valueOf)
{
    namespace R = ResultField;
    StoredProtocol stored;
    stored.answers = valueOf(R::Answers).toString();
    stored.answerTimes = valueOf(R::AnswerTimes).toString();
    stored.startedAt = valueOf(R::StartedAt).toString();
    stored.endedAt = valueOf(R::EndedAt).toString();
    stored.netSeconds = valueOf(R::NetSeconds);
    stored.resumed = valueOf(R::Resumed);
    stored.lieScore = valueOf(R::LOG);
    return stored;
}

ProtocolSummary ProtocolSummary::make(const StoredProtocol &stored, const CarelessnessThresholds &thresholds)
{
    ProtocolSummary summary;
    summary.m_thresholds = thresholds;
    summary.m_totalSeconds = secondsBetween(stored.startedAt, stored.endedAt);
    const std::optional<int> net = wholeNumber(stored.netSeconds);
    if (net)
        summary.m_netSeconds = *net;
    summary.m_resumed = wholeNumber(stored.resumed);
    summary.m_lieScore = wholeNumber(stored.lieScore);

    const std::optional<AnswerProtocol> protocol = AnswerProtocol::fromText(stored.answers);
    summary.m_answersReadable = protocol.has_value() && !stored.answers.trimmed().isEmpty();
    if (!summary.m_answersReadable)
        return summary;
    for (const auto &[question, answer] : protocol->entries())
        summary.m_items.push_back({question, answer, std::nullopt});

    // The longest run of one answer, in the order asked; the first of equally long ones.
    int run = 0;
    for (std::size_t i = 0; i < summary.m_items.size(); ++i) {
        run = i > 0 && summary.m_items[i].answer == summary.m_items[i - 1].answer ? run + 1 : 1;
        if (run > summary.m_longestRun) {
            summary.m_longestRun = run;
            summary.m_longestRunAnswer = summary.m_items[i].answer;
        }
    }

    const std::optional<std::vector<int>> times = AnswerTimes::parse(stored.answerTimes.toUtf8());
    if (!times || times->size() != summary.m_items.size() || times->empty())
        return summary;
    summary.m_timesRecorded = true;
    for (std::size_t i = 0; i < times->size(); ++i) {
        summary.m_items[i].milliseconds = (*times)[i];
        if (summary.isFast(summary.m_items[i]))
            ++summary.m_fastAnswers;
    }
    summary.m_medianMilliseconds = median(*times);
    summary.m_meanSeconds = meanMilliseconds(*times) / 1000.0;
    return summary;
}

double ProtocolSummary::meanMilliseconds(const std::vector<int> &times)
{
    return std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
}

bool ProtocolSummary::answeredTooFast() const
{
    return m_meanSeconds && *m_meanSeconds < m_thresholds.fastAnswerSeconds;
}

QStringList ProtocolSummary::lines() const
{
    using namespace ProtocolText;
    const auto orNotRecorded = [](const std::optional<qint64> &value) {
        return value ? duration(*value) : QStringLiteral("не записано");
    };
    QStringList lines;
    lines << QStringLiteral("Общее время: %1").arg(orNotRecorded(m_totalSeconds));
    lines << QStringLiteral("Чистое время: %1").arg(orNotRecorded(m_netSeconds));
    const QString limit = QString::number(m_thresholds.fastAnswerSeconds, 'g', 3).replace(QLatin1Char('.'), QLatin1Char(','));
    if (m_timesRecorded) {
        lines << QStringLiteral("Медиана времени ответа: %1 с").arg(seconds(*m_medianMilliseconds));
        lines << QStringLiteral("Быстрых ответов (< %1 с): %2").arg(limit).arg(m_fastAnswers);
    } else {
        lines << QStringLiteral("Время ответов не записано");
    }
    if (m_longestRunAnswer)
        lines << QStringLiteral("Самая длинная серия одинаковых ответов: %1 («%2»)")
                     .arg(m_longestRun)
                     .arg(answer(*m_longestRunAnswer));
    if (m_resumed)
        lines << (*m_resumed > 0 ? QStringLiteral("Обследование возобновлено %1")
                                       .arg(Plural::counted(*m_resumed, {QStringLiteral("раз"), QStringLiteral("раза"),
                                                                         QStringLiteral("раз")}))
                                 : QStringLiteral("Обследование не прерывалось"));
    if (m_lieScore)
        lines << QStringLiteral("Уровень лжи: %1 из %2 — %3")
                     .arg(*m_lieScore)
                     .arg(LargestLieScore)
                     .arg(lieScoreUntrusted() ? QStringLiteral("выше %1: результат считать не объективным").arg(MostTrustedLieScore)
                                              : QStringLiteral("не выше %1: результат можно учитывать").arg(MostTrustedLieScore));
    if (answeredTooFast())
        lines << QStringLiteral("Внимание: в среднем меньше %1 с на ответ — вопросы могли читаться без внимания").arg(limit);
    if (runTooLong())
        lines << QStringLiteral("Внимание: %1 подряд (порог %2) — ответы могли даваться без внимания")
                     .arg(Plural::counted(m_longestRun, {QStringLiteral("одинаковый ответ"), QStringLiteral("одинаковых ответа"),
                                                         QStringLiteral("одинаковых ответов")}))
                     .arg(m_thresholds.longRun);
    return lines;
}

namespace ProtocolText {

QString answer(ScoringKey::Answer answer)
{
    return answer == ScoringKey::Answer::Yes ? QStringLiteral("Да") : QStringLiteral("Нет");
}

QString seconds(double milliseconds)
{
    const qint64 tenths = std::llround(milliseconds / 100.0);
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

QString duration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QStringList parts;
    if (hours > 0)
        parts << QStringLiteral("%1 ч").arg(hours);
    if (hours > 0 || minutes > 0)
        parts << QStringLiteral("%1 мин").arg(minutes);
    parts << QStringLiteral("%1 с").arg(rest);
    return parts.join(QLatin1Char(' '));
}

} // namespace ProtocolText

namespace AnswerTimes {

std::optional<std::vector<int>> parse(QByteArrayView utf8)
{
    std::vector<int> times;
    const bool ok = NumberedTokens::forEach(utf8, [&](int time, QByteArrayView rest) {
        times.push_back(time);
        return rest.isEmpty();
    });
    if (!ok)
        return std::nullopt;
    if (times.empty())
        return std::nullopt;
    return times;
}

bool decodeItems(QByteArrayView answersUtf8, QByteArrayView timesUtf8, ItemTimes &items)
{
    items.fill(-1);
    if (timesUtf8.isEmpty())
        return false;
    const std::optional<std::vector<int>> times = parse(timesUtf8);
    const std::optional<AnswerProtocol> protocol = times ? AnswerProtocol::fromText(QString::fromUtf8(answersUtf8))
                                                         : std::nullopt;
    if (!protocol || protocol->entries().size() != times->size())
        return false;
    for (std::size_t i = 0; i < times->size(); ++i) {
        const int question = protocol->entries()[i].first;
        if (question < 1 || question > ScoringKey::QuestionCount) {
            items.fill(-1);
            return false;
        }
        items[static_cast<std::size_t>(question - 1)] = (*times)[i];
    }
    return true;
}

} // namespace AnswerTimes
