/*
 * Normalises stored numbers to display text and splits cell references into column and row.
 * Neither function raises: a text that is no number comes back untouched, and a bad reference
 * gives false.
 */
#include "store/sheets/CellText.h"

#include <cmath>

namespace CellText {
namespace {

// Digits only, without a leading zero: a whole number already written as the general format shows it.
bool isPlainWholeNumber(const QString &stored)
{
    // "007" fails here because of its leading zero and goes through the double below, coming out
    // as "7".
    if (stored.isEmpty() || stored.size() > 15 || (stored.size() > 1 && stored[0] == QLatin1Char('0')))
        return false;
    for (const QChar c : stored)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString number(const QString &stored)
{
    if (isPlainWholeNumber(stored))
        return stored;
    const QString trimmed = stored.trimmed();
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return stored;
    // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

bool parseReference(QStringView reference, qint64 &column, qint64 &row)
{
    qsizetype i = 0;
    qint64 letters = 0;
    while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
        // Letters are digits from 1 to 26: "AB" is 1 * 26 + 2 = 28, hence column 27.
        letters = letters * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        if (letters > 1'000'000)
            return false;
        ++i;
    }
    if (i == 0 || i == reference.size())
        return false;
    bool ok = false;
    row = reference.mid(i).toLongLong(&ok);
    column = letters - 1;
    return ok && row > 0;
}

} // namespace CellText
