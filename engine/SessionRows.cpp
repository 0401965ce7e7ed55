/*
 * Reads the session's rows from the server and turns them into sorted lines of text with warning
 * marks. A row's ages are fixed at the moment of reading, so the functions that judge or print it
 * take agedMs, the time passed since, and add it instead of asking the server again. SeatMarks::of
 * decides which marks apply, marksText only words them, and texts() joins everything into the
 * cells of one line.
 */
#include "engine/SessionRows.h"

#include "engine/ScoringKey.h"
#include "store/base/StoreError.h"
#include "store/database/server/ProgressTable.h"
#include "store/database/server/ServerStatement.h"

#include <QDir>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

QString SeatRow::person() const
{
    QStringList parts;
    for (const QString &part : {surname, firstName, patronymic})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(QLatin1Char(' '));
}

SessionSettings SessionSettings::read(const QString &iniFile)
{
    SessionSettings settings;
    const QSettings ini(iniFile, QSettings::IniFormat);
    bool ok = false;
    // A missing or unreadable value leaves ok false, and zero or a negative number is refused, so
    // the default stays in these cases. Fractions count: 0.5 gives half a minute.
    const double idle = ini.value(QStringLiteral("session/idle_minutes")).toDouble(&ok);
    if (ok && idle > 0)
        settings.idleMinutes = idle;
    const int silence = ini.value(QStringLiteral("session/silence_seconds")).toInt(&ok);
    if (ok && silence > 0)
        settings.silenceSeconds = silence;
    return settings;
}

SessionSettings SessionSettings::standard()
{
    return read(CarelessnessThresholds::standardFile());
}

SeatMarks SeatMarks::of(const SeatRow &row, qint64 agedMs, const SessionSettings &settings,
                        const CarelessnessThresholds &thresholds)
{
    SeatMarks marks;
    const bool active = row.state && SeatStates::isActive(*row.state);
    // The comparison is strict: with 60 s set, a row read at 45 000 ms and aged by 15 000 ms is
    // not yet silent, one millisecond more makes it so. Widening to qint64 before multiplying
    // keeps a large setting from overflowing int.
    marks.silent = active && row.sinceUpdateMs + agedMs > qint64(settings.silenceSeconds) * 1000;
    // Before the first answer the idle time runs from the start; with neither stamp there is no
    // idle mark.
    const std::optional<qint64> sinceActivity = row.sinceAnswerMs ? row.sinceAnswerMs : row.sinceStartMs;
    marks.idle = row.state == SeatState::Answering && sinceActivity
                 && *sinceActivity + agedMs > qint64(settings.idleMinutes * 60'000.0);
    // While answering, the question on screen has no answer yet, so question 12 means 11 answers.
    // In other states the field is taken as the count itself.
    const int answered = row.state == SeatState::Answering ? row.question - 1 : row.question;
    // More than half must be fast: of 11 answers 6 give the mark (12 > 11), 5 do not (10 < 11).
    // Doubling avoids the rounding of an integer division.
    marks.fast = answered >= SeatMarks::FewestForFastMark && row.fastAnswers * 2 > answered;
    marks.longRun = row.longestRun >= thresholds.longRun;
    return marks;
}

namespace SessionRows {

QList<SeatRow> read(QSqlDatabase &db)
{
    QSqlQuery query(db);
    QSqlError error;
    if (!ServerStatement::run(db, ProgressTable::readSql(), {}, query, error))
        throw StoreError::database(error.text());
    QList<SeatRow> rows;
    // The values are taken by position, so the indexes must follow the column order of
    // ProgressTable::readSql().
    while (query.next()) {
        SeatRow row;
        row.seat = query.value(0).toString();
        row.computer = query.value(1).toString();
        row.surname = query.value(2).toString();
        row.firstName = query.value(3).toString();
        row.patronymic = query.value(4).toString();
        row.unit = query.value(5).toString();
        row.state = SeatStates::fromCode(query.value(6).toString());
        row.question = query.value(7).toInt();
        row.fastAnswers = query.value(8).toInt();
        row.longestRun = query.value(9).toInt();
        row.resumed = query.value(10).toInt();
        row.resultUuid = query.value(11).toString();
        row.startedAt = query.value(12).toDateTime().toLocalTime();
        row.lastAnswerAt = query.value(13).toDateTime().toLocalTime();
        // A null age means that the event has not happened. Read as a number it would become 0,
        // that is "just now", so the optional stays empty instead.
        if (!query.value(14).isNull())
            row.sinceStartMs = query.value(14).toLongLong();
        if (!query.value(15).isNull())
            row.sinceAnswerMs = query.value(15).toLongLong();
        row.sinceUpdateMs = query.value(16).toLongLong();
        rows << row;
    }
    return rows;
}

void sort(QList<SeatRow> &rows, Order order)
{
    // An unknown state gets 99, which puts it after the largest rank in the table, 6.
    const auto stateOrder = [](const SeatRow &row) { return row.state ? SeatStates::order(*row.state) : 99; };
    // Equal states fall back to the seat, and rows with the same seat too keep the order they came
    // in.
    std::stable_sort(rows.begin(), rows.end(), [&](const SeatRow &a, const SeatRow &b) {
        if (order == Order::ByState && stateOrder(a) != stateOrder(b))
            return stateOrder(a) < stateOrder(b);
        return a.seat < b.seat;
    });
}

QString clock(qint64 milliseconds)
{
    // A negative age is shown as zero.
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    // Minutes are padded only when hours precede them: 725 s gives "12:05", while 3725 s gives
    // "02:05" here and "1:02:05" below.
    const QString minutesAndSeconds = QStringLiteral("%1:%2").arg(seconds / 60 % 60, seconds >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds) : minutesAndSeconds;
}

QString stateText(const SeatRow &row)
{
    return row.state ? SeatStates::words(*row.state, row.question, ScoringKey::QuestionCount) : QStringLiteral("—");
}

QString marksText(const SeatRow &row, const SeatMarks &marks, qint64 agedMs)
{
    QStringList words;
    if (marks.silent)
        words << QStringLiteral("нет связи");
    if (marks.idle) {
        // Must start from the same moment as the idle mark in SeatMarks::of, the last answer or
        // else the start, so that the time shown agrees with the mark.
        const qint64 idle = (row.sinceAnswerMs ? *row.sinceAnswerMs : row.sinceStartMs.value_or(0)) + agedMs;
        words << QStringLiteral("нет ответа %1").arg(clock(idle));
    }
    if (marks.fast)
        words << QStringLiteral("быстрые ответы");
    if (marks.longRun)
        words << QStringLiteral("серия %1").arg(row.longestRun);
    if (row.resumed > 0)
        words << QStringLiteral("возобновлено");
    return words.join(QStringLiteral(", "));
}

QStringList headings()
{
    return {QStringLiteral("Место"), QStringLiteral("Обследуемый"), QStringLiteral("Состояние"), QStringLiteral("Начало"),
            QStringLiteral("Прошло"), QStringLiteral("Без ответа"), QStringLiteral("Быстрых"), QStringLiteral("Серия"),
            QStringLiteral("Отметки")};
}

QStringList texts(const SeatRow &row, qint64 agedMs, const SessionSettings &settings,
                  const CarelessnessThresholds &thresholds)
{
    const SeatMarks marks = SeatMarks::of(row, agedMs, settings, thresholds);
    const bool running = row.state && SeatStates::isActive(*row.state);
    QString elapsed;
    // The time keeps running while the seat is active or has no answer. Otherwise it stops at the
    // last answer: started 600 000 ms ago and last answered 120 000 ms ago gives "8:00", and
    // agedMs drops out because both ages grow alike.
    if (row.sinceStartMs)
        elapsed = running || !row.sinceAnswerMs ? clock(*row.sinceStartMs + agedMs) : clock(*row.sinceStartMs - *row.sinceAnswerMs);
    // Blank until the first answer, unlike the idle mark, which then counts from the start.
    const QString sinceAnswer = row.state == SeatState::Answering && row.sinceAnswerMs ? clock(*row.sinceAnswerMs + agedMs) : QString();
    // The cells must stay in the order of headings(), nine in each.
    return {row.seat,
            row.unit.isEmpty() ? row.person() : QStringLiteral("%1, %2").arg(row.person(), row.unit),
            stateText(row),
            row.startedAt.isValid() ? row.startedAt.toString(QStringLiteral("HH:mm")) : QString(),
            elapsed,
            sinceAnswer,
            QString::number(row.fastAnswers),
            QString::number(row.longestRun),
            marksText(row, marks, agedMs)};
}

} // namespace SessionRows
