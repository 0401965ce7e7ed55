// attention and follow-up: the results that need the psychologist's attention, the persons due
// for a further examination, and the recording of a follow-up.
#include "engine/FollowUp.h"
#include "store/base/StoreError.h"
#include "store/base/Plural.h"
#include "store/views/AttentionViews.h"
#include "store/views/ResultViews.h"
#include "tools/Tool.h"

namespace {

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

QString personLine(const ResultCard &card)
{
    const QString name = card.fullName().isEmpty() ? QStringLiteral("(без фамилии)") : card.fullName();
    return card.unit.isEmpty() ? name : name + QStringLiteral(", В/Ч ") + card.unit;
}

void sayWaiting(Database &db, const FollowUpSettings &settings, const ResultFilter &filter)
{
    const qint64 count = AttentionViews::waitingCount(db, settings.attention, filter);
    Tool::say(QStringLiteral("Требуют внимания (нет записи о беседе): %1").arg(count));
    constexpr int Page = 500;
    for (int offset = 0; offset < count; offset += Page)
        for (const AttentionEntry &entry : AttentionViews::waiting(db, settings.attention, filter, Page, offset))
            Tool::say(QStringLiteral("  № %1  %2  %3 — %4")
                          .arg(entry.card.number)
                          .arg(dateText(entry.card.date), personLine(entry.card), attentionReasonWords(entry).join(QStringLiteral(", "))));
}

void sayDue(Database &db, const ResultFilter &filter)
{
    const QList<DueEntry> due = AttentionViews::due(db, QDate::currentDate(), filter);
    Tool::say(QStringLiteral("К повторному обследованию: %1").arg(due.size()));
    for (const DueEntry &entry : due) {
        const QString when = entry.daysOverdue == 0
                                 ? QStringLiteral("срок сегодня")
                                 : QStringLiteral("просрочено на %1").arg(Plural::counted(
                                       entry.daysOverdue, {QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней")}));
        Tool::say(QStringLiteral("  № %1  срок %2 (%3)  %4").arg(entry.card.number).arg(dateText(entry.due), when, personLine(entry.card)));
    }
}

qint64 resultNumber(const QString &text)
{
    bool isNumber = false;
    const qint64 number = text.toLongLong(&isNumber);
    if (!isNumber || number <= 0)
        throw Tool::UsageError(QStringLiteral("«%1» — не номер результата (NN)").arg(text));
    return number;
}

void sayRecords(const QList<FollowUpRecord> &records)
{
    if (records.isEmpty()) {
        Tool::say(QStringLiteral("Записей о работе с этим результатом нет."));
        return;
    }
    for (const FollowUpRecord &record : records) {
        QString line = QStringLiteral("  %1: %2").arg(dateText(record.talkDate), FollowUpDecision::words(record.decision));
        if (record.dueDate.isValid())
            line += QStringLiteral(" к %1").arg(dateText(record.dueDate));
        if (!record.note.isEmpty())
            line += QStringLiteral("; ") + record.note;
        line += QStringLiteral(" (записал %1 %2)").arg(record.recordedBy, record.recordedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        Tool::say(line);
    }
}

} // namespace

namespace Commands {

int attention(const CommandLine &line)
{
    const ResultFilter filter = filterOf(line);
    const FollowUpSettings settings = FollowUpSettings::standard();
    HeldDatabase db(line.argument(0));
    if (!line.isSet(QStringLiteral("--due")))
        sayWaiting(*db, settings, filter);
    sayDue(*db, filter);
    return 0;
}

int followUp(const CommandLine &line)
{
    const qint64 number = resultNumber(line.argument(1));
    HeldDatabase db(line.argument(0));
    const std::optional<QString> uuid = AttentionViews::resultUuid(*db, number);
    if (!uuid)
        return Tool::fail(QStringLiteral("Результата с номером %1 в папке «%2» нет").arg(number).arg(line.argument(0)));
    const std::optional<QString> decisionText = line.option(QStringLiteral("--decision"));
    if (!decisionText) {
        if (line.option(QStringLiteral("--due")) || line.option(QStringLiteral("--note")) || line.option(QStringLiteral("--date")))
            throw Tool::UsageError(QStringLiteral("для записи нужно решение: --decision"));
        sayRecords(FollowUpTable::forResult(*db, *uuid));
        return 0;
    }
    const std::optional<int> decision = FollowUpDecision::fromText(*decisionText);
    if (!decision)
        throw Tool::UsageError(QStringLiteral("решение «%1» не из списка: 1 — «%2», 2 — «%3», 3 — «%4», 4 — «%5»")
                                   .arg(*decisionText, FollowUpDecision::words(1), FollowUpDecision::words(2),
                                        FollowUpDecision::words(3), FollowUpDecision::words(4)));
    FollowUpRecording::Request request;
    request.resultUuid = *uuid;
    request.talkDate = dateOption(line, QStringLiteral("--date")).value_or(QDate::currentDate());
    request.decision = *decision;
    request.dueDate = dateOption(line, QStringLiteral("--due")).value_or(QDate());
    request.note = line.option(QStringLiteral("--note")).value_or(QString());
    if (const QString problem = FollowUpRecording::problem(request); !problem.isEmpty())
        throw Tool::UsageError(problem);
    const FollowUpRecord record = FollowUpRecording::record(*db, request);
    Tool::say(QStringLiteral("Записано для результата № %1: %2 — %3%4")
                  .arg(number)
                  .arg(dateText(record.talkDate), FollowUpDecision::words(record.decision),
                       record.dueDate.isValid() ? QStringLiteral(" к ") + dateText(record.dueDate) : QString()));
    return 0;
}

} // namespace Commands
