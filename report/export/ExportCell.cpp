#include "report/export/ExportCell.h"

#include <QDate>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitsAt(QByteArrayView text, int from, int count)
{
    int number = 0;
    for (int i = from; i < from + count; ++i)
        number = number * 10 + (text[i] - '0');
    return number;
}

// yyyy-MM-dd, read by hand: a million dates through QDate::fromString cost a second.
bool readDate(QByteArrayView text, ExportCell &cell)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(text[i]))
            return false;
    cell.year = digitsAt(text, 0, 4);
    cell.month = digitsAt(text, 5, 2);
    cell.day = digitsAt(text, 8, 2);
    return QDate::isValid(cell.year, cell.month, cell.day);
}

} // namespace

ExportCell ExportCell::from(const StoredValue &value, ColumnKind kind)
{
    ExportCell cell;
    switch (value.type) {
    case StoredValue::Type::Null:
        return cell;
    case StoredValue::Type::Integer:
        cell.type = Type::Integer;
        cell.integer = value.integer;
        return cell;
    case StoredValue::Type::Real:
        cell.type = Type::Real;
        cell.real = value.real;
        return cell;
    case StoredValue::Type::Text:
        cell.text = value.text;
        cell.type = kind == ColumnKind::Date && readDate(value.text, cell) ? Type::Date : Type::Text;
        return cell;
    }
    return cell;
}

bool startsLikeFormula(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return false;
    switch (utf8.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}
