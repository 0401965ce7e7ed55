#include "ResultRecorder.h"

#include "BlankText.h"
#include "Fields.h"
#include "TableCursor.h"

#include <QUuid>

namespace ResultRecorder {
namespace {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Fields an older result table may lack; the record is stored without them.
bool isOptional(const QString &field)
{
    namespace F = ResultField;
    for (const QLatin1String optional : {F::Answers, F::Uuid, F::AnswerTimes, F::StartedAt, F::EndedAt, F::NetSeconds, F::Resumed})
        if (field == optional)
            return true;
    return false;
}

// The result's fields the table has.
QList<TableCursor::FieldValue> storableFields(const TableCursor &results, const PendingResult &result)
{
    QList<TableCursor::FieldValue> fields;
    for (const auto &field : result.fields)
        if (!isOptional(field.first) || results.fieldIndex(field.first) >= 0)
            fields.append(field);
    return fields;
}

// A result whose identifier is stored already (its examination was continued after a crash that
// followed the storing) is not stored again: it counts as stored.
void storeOnce(TableCursor &results, const PendingResult &result)
{
    try {
        store(results, result);
    } catch (const std::exception &) {
        if (result.uuid.isEmpty() || results.fieldIndex(ResultField::Uuid) < 0)
            throw;
        results.insertIfAbsent(ResultField::Uuid, storableFields(results, result));
    }
}

} // namespace

PendingResult compose(const ExamineeCard &card, const ScoreState &scores, const QString &answerProtocol,
                      const QDate &today, const QString &identifier)
{
    namespace F = ResultField;
    const QString uuid = identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : identifier;
    const auto score = [](int value) { return QVariant(qint64(value)); };
    return {uuid,
            {{F::F, card.surname},
             {F::I, card.firstName},
             {F::O, card.patronymic},
             {F::CH, card.unit},
             {F::PRIM, BlankText::trimmed(card.note)},
             {F::DAT, today},
             {F::LOG, score(scores.LOG)},
             {F::PR, score(scores.PR)},
             {F::KP, score(scores.KP)},
             {F::MN, score(scores.MN)},
             {F::Leg4, score(scores.Leg4)},
             {F::Leg4Sten, score(scores.Leg4Sten)},
             {F::Leg4Grup, score(scores.Leg4Grup)},
             {F::PRSten, score(scores.PRSten)},
             {F::KPSten, score(scores.KPSten)},
             {F::MNSten, score(scores.MNSten)},
             {F::Answers, answerProtocol},
             {F::Uuid, uuid}}};
}

void store(TableCursor &results, const PendingResult &result)
{
    const QList<TableCursor::FieldValue> fields = storableFields(results, result);
    results.append();
    try {
        for (const auto &[field, value] : fields) {
            if (value.typeId() == QMetaType::QDate)
                results.setFieldDate(field, value.toDate());
            else if (value.typeId() == QMetaType::LongLong)
                results.setFieldInteger(field, value.toLongLong());
            else
                results.setFieldText(field, value.toString());
        }
        results.post();
    } catch (...) {
        results.cancel();
        throw;
    }
}

void store(TableCursor &results, const ExamineeCard &card, const ScoreState &scores, const QString &answerProtocol,
           const QDate &today)
{
    store(results, compose(card, scores, answerProtocol, today));
}

RecordingOutcome record(TableCursor &results, const ResultOutbox &outbox, const ExamineeCard &card,
                        const ScoreState &scores, const QString &answerProtocol, const QDate &today)
{
    return record(results, outbox, compose(card, scores, answerProtocol, today));
}

RecordingOutcome record(TableCursor &results, const ResultOutbox &outbox, const PendingResult &result)
{
    RecordingOutcome outcome;
    try {
        // Older results first, so the table keeps the order they were taken in; one that cannot be
        // delivered stays kept and does not stop this one.
        outbox.deliverTo(results);
    } catch (const std::exception &) {
    }
    try {
        storeOnce(results, result);
        outcome.stored = true;
        return outcome;
    } catch (const std::exception &error) {
        outcome.error = errorText(error);
    }
    try {
        outbox.keep(result);
        outcome.kept = true;
    } catch (const std::exception &error) {
        outcome.error += QLatin1Char(' ') + errorText(error);
    }
    return outcome;
}

} // namespace ResultRecorder
