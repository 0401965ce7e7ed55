#include "ExportCell.h"

ExportCell ExportCell::from(const QVariant &value, ColumnKind kind)
{
    ExportCell cell;
    if (value.isNull())
        return cell;
    const int type = value.typeId();
    const bool isInteger = type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong
                           || type == QMetaType::UInt;
    if (kind == ColumnKind::Integer && isInteger) {
        cell.type = Type::Integer;
        cell.integer = value.toLongLong();
        return cell;
    }
    if (kind == ColumnKind::Integer && type == QMetaType::Double) {
        cell.type = Type::Real;
        cell.real = value.toDouble();
        return cell;
    }
    cell.text = value.toString();
    if (kind == ColumnKind::Date) {
        cell.date = QDate::fromString(cell.text, Qt::ISODate);
        if (cell.date.isValid() && cell.text.size() == 10) {
            cell.type = Type::Date;
            return cell;
        }
    }
    cell.type = Type::Text;
    return cell;
}

bool startsLikeFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}
