#include "ResultRecorder.h"

#include "BlankText.h"
#include "TableCursor.h"

namespace ResultRecorder {

void record(TableCursor &results, const ExamineeCard &card, const ScoreState &scores,
            const QString &answerProtocol, const QDate &today)
{
    results.append();
    try {
        results.setFieldText(QStringLiteral("F"), card.surname);
        results.setFieldText(QStringLiteral("I"), card.firstName);
        results.setFieldText(QStringLiteral("O"), card.patronymic);
        results.setFieldText(QStringLiteral("CH"), card.unit);
        results.setFieldText(QStringLiteral("PRIM"), BlankText::trimmed(card.note));
        results.setFieldDate(QStringLiteral("DAT"), today);
        results.setFieldInteger(QStringLiteral("LOG"), scores.LOG);
        results.setFieldInteger(QStringLiteral("PR"), scores.PR);
        results.setFieldInteger(QStringLiteral("KP"), scores.KP);
        results.setFieldInteger(QStringLiteral("MN"), scores.MN);
        results.setFieldInteger(QStringLiteral("Leg4"), scores.Leg4);
        results.setFieldInteger(QStringLiteral("Leg4Sten"), scores.Leg4Sten);
        results.setFieldInteger(QStringLiteral("Leg4Grup"), scores.Leg4Grup);
        results.setFieldInteger(QStringLiteral("PRSten"), scores.PRSten);
        results.setFieldInteger(QStringLiteral("KPSten"), scores.KPSten);
        results.setFieldInteger(QStringLiteral("MNSten"), scores.MNSten);
        if (results.fieldIndex(QStringLiteral("Answers")) >= 0)
            results.setFieldText(QStringLiteral("Answers"), answerProtocol);
        results.post();
    } catch (...) {
        results.cancel();
        throw;
    }
}

} // namespace ResultRecorder
