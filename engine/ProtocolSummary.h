#pragma once

#include "engine/ScoringKey.h"

#include <QByteArrayView>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// When the protocol marks an examination as possibly answered without attention. The marks are
// only shown; they never change a score or a group.
// - fastAnswerSeconds: an answer given faster is counted as fast, and an examination whose
//   answers took less than this on average is marked (Huang, Curran, Keeney, Poposki & DeShon,
//   2012: fewer than 2 seconds per item flags insufficient effort).
// - longRun: a run of this many identical answers in a row or more is marked (the long-string
//   index of Johnson, 2005, and Meade & Craig, 2012). Yes/no answers given at random make such a
//   run in 165 questions about once in two hundred examinations.
struct CarelessnessThresholds
{
    double fastAnswerSeconds = 2.0;
    int longRun = 15;

    // Read from the user's settings file (group "protocol", keys "fast_answer_seconds" and
    // "long_run"); a missing or unusable value keeps its default.
    static CarelessnessThresholds read(const QString &iniFile);
    // ~/.config/ustoyan/ustoyan.ini (the user's configuration folder).
    static QString standardFile();
    static CarelessnessThresholds standard() { return read(standardFile()); }
};

// The stored fields of one result that its protocol is made from.
struct StoredProtocol
{
    QString answers;     // "Answers"
    QString answerTimes; // "AnswerTimes": milliseconds per answer, in the order of "Answers"
    QString startedAt;   // "StartedAt", "yyyy-MM-ddTHH:mm:ss"
    QString endedAt;     // "EndedAt"
    QVariant netSeconds; // "NetSeconds"
    QVariant resumed;    // "Resumed"
    QVariant lieScore;   // "LOG"

    // Every field read through `valueOf` (a cursor's value by field name, for example).
    static StoredProtocol read(const std::function<QVariant(QLatin1String field)> &valueOf);
};

// One answer as it was given.
struct ProtocolItem
{
    int question = 0;
    ScoringKey::Answer answer = ScoringKey::Answer::No;
    std::optional<int> milliseconds; // empty when the times were not recorded
};

// How one examination was answered: its answers with their times and the figures that tell
// whether it was answered with attention.
class ProtocolSummary
{
public:
    // The lie score's reading: above this the result is not to be trusted (13 is the maximum).
    static constexpr int MostTrustedLieScore = 10;
    static constexpr int LargestLieScore = 13;

    static ProtocolSummary make(const StoredProtocol &stored, const CarelessnessThresholds &thresholds);
    // The mean time per answer in milliseconds (of at least one time): the reading of the answering
    // speed that the marks and the stored figure share.
    static double meanMilliseconds(const std::vector<int> &times);

    const std::vector<ProtocolItem> &items() const { return m_items; }
    bool answersReadable() const { return m_answersReadable; }
    bool timesRecorded() const { return m_timesRecorded; }
    std::optional<qint64> totalSeconds() const { return m_totalSeconds; }
    std::optional<qint64> netSeconds() const { return m_netSeconds; }
    std::optional<double> medianMilliseconds() const { return m_medianMilliseconds; }
    std::optional<double> meanSeconds() const { return m_meanSeconds; }
    int fastAnswers() const { return m_fastAnswers; }
    int longestRun() const { return m_longestRun; }
    std::optional<ScoringKey::Answer> longestRunAnswer() const { return m_longestRunAnswer; }
    std::optional<int> resumed() const { return m_resumed; }
    std::optional<int> lieScore() const { return m_lieScore; }

    const CarelessnessThresholds &thresholds() const { return m_thresholds; }

    // The marks.
    bool isFast(const ProtocolItem &item) const
    {
        return item.milliseconds && *item.milliseconds < m_thresholds.fastAnswerSeconds * 1000.0;
    }
    bool answeredTooFast() const;
    bool runTooLong() const { return m_longestRun >= m_thresholds.longRun; }
    bool lieScoreUntrusted() const { return m_lieScore && *m_lieScore > MostTrustedLieScore; }

    // The summary as the window and the printed page show it, a line each, in Russian.
    QStringList lines() const;

private:
    CarelessnessThresholds m_thresholds;
    std::vector<ProtocolItem> m_items;
    bool m_answersReadable = false;
    bool m_timesRecorded = false;
    std::optional<qint64> m_totalSeconds;
    std::optional<qint64> m_netSeconds;
    std::optional<double> m_medianMilliseconds;
    std::optional<double> m_meanSeconds;
    int m_fastAnswers = 0;
    int m_longestRun = 0;
    std::optional<ScoringKey::Answer> m_longestRunAnswer;
    std::optional<int> m_resumed;
    std::optional<int> m_lieScore;
};

namespace ProtocolText {

// "Да" or "Нет".
QString answer(ScoringKey::Answer answer);
// Milliseconds as seconds with one decimal (halves up) and a decimal comma: 4350 -> "4,4".
QString seconds(double milliseconds);
// A duration in words: "45 с", "24 мин 10 с", "1 ч 2 мин 5 с".
QString duration(qint64 seconds);

} // namespace ProtocolText

namespace AnswerTimes {

// Milliseconds per answer from the stored text; empty when it is empty or unreadable.
std::optional<std::vector<int>> parse(QByteArrayView utf8);

// The time of each question's answer by question number (question n at index n - 1; -1 where it
// was not asked), from a stored protocol and its times in UTF-8. False, leaving every item -1,
// when either is unreadable or they differ in length.
using ItemTimes = std::array<int, ScoringKey::QuestionCount>;
bool decodeItems(QByteArrayView answersUtf8, QByteArrayView timesUtf8, ItemTimes &items);

} // namespace AnswerTimes
