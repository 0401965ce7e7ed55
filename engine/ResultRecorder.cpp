#include "engine/ResultRecorder.h"

#include "engine/BlankText.h"
#include "engine/FollowUp.h"
#include "engine/ScoringKey.h"
#include "store/base/Fields.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/LastResortFile.h"
#include "store/keeping/ResultWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace ResultRecorder {
namespace {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The database the result is meant for; when even that cannot be read, its folder's name with
// no identifier, so the result waits for the operator's decision rather than for any database.
DatabaseIdentity intendedDatabase(const TableCursor &results)
{
    try {
        return CursorIdentity::of(results);
    } catch (const std::exception &) {
        return {QString(), QDir::toNativeSeparators(QDir::cleanPath(results.location()))};
    }
}

} // namespace

PendingResult compose(const ExamineeCard &card, const ScoreState &scores, const QString &answerProtocol,
                      const QDate &today, const QString &identifier)
{
    namespace F = ResultField;
    const QString uuid = identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : identifier;
    const auto score = [](int value) { return QVariant(qint64(value)); };
    PendingResult result{uuid,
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
             {F::Uuid, uuid},
             {F::KeyId, QString::fromLatin1(ScoringKey::keyId())}}};
    ResultFigures::setInto(result);
    return result;
}

void store(TableCursor &results, const PendingResult &result)
{
    ResultWriter::write(results, result);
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

// A result whose identifier is stored already (an examination continued after a crash that
// followed the storing) is not written again: the writer finds it and it counts as stored.
RecordingOutcome record(TableCursor &results, const ResultOutbox &outbox, const PendingResult &result)
{
    RecordingOutcome outcome;
    outcome.result = result;
    // Older results first, so the table keeps the order they were taken in; one that cannot be
    // delivered stays kept and does not stop this one.
    outbox.tryDeliverTo(results, &outcome.notices);
    try {
        store(results, outcome.result);
        outcome.stored = true;
        return outcome;
    } catch (const std::exception &error) {
        outcome.error = errorText(error);
    }
    try {
        outbox.keep(outcome.result, intendedDatabase(results), &outcome.notices);
        outcome.kept = true;
        return outcome;
    } catch (const std::exception &error) {
        outcome.error += QLatin1Char(' ') + errorText(error);
    }
    outcome.lastResortFile = LastResortFile::write(outcome.result, outcome.error,
                                                   QFileInfo(outbox.filePath()).absolutePath());
    return outcome;
}

} // namespace ResultRecorder
