#include "store/cursor/FieldValues.h"

#include "store/base/StoreError.h"

namespace FieldValues {

FieldKind kindFromDeclaredType(const QString &type)
{
    const QString upper = type.toUpper();
    if (upper.contains(QLatin1String("INT")))
        return FieldKind::Integer;
    if (upper.contains(QLatin1String("DATE")))
        return FieldKind::Date;
    return FieldKind::Text;
}

QVariant fromText(FieldKind kind, const QString &text, const QString &field)
{
    switch (kind) {
    case FieldKind::Integer: {
        bool ok = false;
        const qint64 number = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw StoreError(QStringLiteral("Значение «%1» не является целым числом (поле «%2»).").arg(text, field));
        return number;
    }
    case FieldKind::Date: {
        QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        if (!date.isValid())
            date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            throw StoreError(QStringLiteral("Значение «%1» не является датой (поле «%2»).").arg(text, field));
        return fromDate(kind, date, field);
    }
    case FieldKind::Text:
        break;
    }
    return text;
}

QVariant fromInteger(FieldKind kind, qint64 value, const QString &field)
{
    if (kind == FieldKind::Date)
        throw StoreError(QStringLiteral("Поле «%1» не может принять число.").arg(field));
    return kind == FieldKind::Text ? QVariant(QString::number(value)) : QVariant(value);
}

QVariant fromDate(FieldKind kind, const QDate &value, const QString &field)
{
    if (kind == FieldKind::Integer)
        throw StoreError(QStringLiteral("Поле «%1» не может принять дату.").arg(field));
    if (!value.isValid())
        throw StoreError(QStringLiteral("Неверная дата для поля «%1».").arg(field));
    return value.toString(Qt::ISODate);
}

QVariant fromVariant(FieldKind kind, const QVariant &value, const QString &field)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return fromDate(kind, value.toDate(), field);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return fromInteger(kind, value.toLongLong(), field);
    default:
        break;
    }
    return fromText(kind, value.toString(), field);
}

QString displayText(FieldKind kind, const QVariant &value)
{
    if (value.isNull())
        return {};
    if (kind == FieldKind::Date) {
        const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
        if (date.isValid())
            return date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return value.toString();
}

qint64 toInteger(const QVariant &value, const QString &field, const QString &table)
{
    if (value.isNull())
        throw StoreError(QStringLiteral("Поле «%1» таблицы «%2» пусто: ожидалось целое число.").arg(field, table));
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw StoreError(QStringLiteral("Значение «%1» поля «%2» таблицы «%3» не является целым числом.")
                             .arg(value.toString(), field, table));
    return number;
}

} // namespace FieldValues
