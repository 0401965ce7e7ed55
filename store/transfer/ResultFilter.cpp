/*
 * Reads a typed date by two fixed patterns, trying day first.
 */
#include "store/transfer/ResultFilter.h"

QDate ResultFilter::parseDate(const QString &text)
{
    const QDate russian = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return russian.isValid() ? russian : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}
