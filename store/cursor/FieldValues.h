#pragma once

#include "store/database/Schema.h"

#include <QDate>
#include <QString>
#include <QVariant>

// Field values and their conversions: what a field of each kind stores, how it is shown, how a
// value given as text, number or date becomes the stored one. Raises StoreError naming the field.
namespace FieldValues {

FieldKind kindFromDeclaredType(const QString &type);

QVariant fromText(FieldKind kind, const QString &text, const QString &field);
QVariant fromInteger(FieldKind kind, qint64 value, const QString &field);
QVariant fromDate(FieldKind kind, const QDate &value, const QString &field);
// A value given as QString, an integer type or QDate, converted as the three above.
QVariant fromVariant(FieldKind kind, const QVariant &value, const QString &field);

// Dates as dd.MM.yyyy, everything else as its text; empty for null.
QString displayText(FieldKind kind, const QVariant &value);

// A stored value read as a whole number; raises when null or not a whole number.
qint64 toInteger(const QVariant &value, const QString &field, const QString &table);

} // namespace FieldValues
