/*
 * Finds which columns of a spreadsheet list hold the surname, name, patronymic, unit and note, and
 * where the data begins. It first picks a header row, with merged cells spread over the columns
 * they cover, then matches each header to a field after normalising its text. A full name may
 * stand in one column or be split over three. Columns left unused are listed in `ignored`, and a
 * list without the required columns is refused with StoreError.
 */
#include "store/transfer/RegisterColumns.h"

#include "store/base/StoreError.h"

#include <QDir>

namespace {

// How many of the sheet's first rows may come before the header.
constexpr int HeaderSearchRows = 30;

enum class Field { None, Surname, Name, Patronymic, Unit, Note, FullName };

Field fieldOf(const QString &header)
{
    const QString text = RegisterColumns::normalised(header);
    if (text == u"фамилия")
        return Field::Surname;
    if (text == u"имя")
        return Field::Name;
    if (text == u"отчество")
        return Field::Patronymic;
    static const QStringList units{QStringLiteral("в/ч"), QStringLiteral("№ в/ч"), QStringLiteral("№в/ч"),
                                   QStringLiteral("воинская часть"), QStringLiteral("подразделение")};
    if (units.contains(text))
        return Field::Unit;
    if (text == u"примечание" || text == u"примечания")
        return Field::Note;
    // Dropping dots, commas and spaces lets «Ф.И.О.», «Ф. И. О.» and «Фамилия, имя, отчество» all
    // count as a full name.
    QString letters = text;
    letters.remove(QLatin1Char('.')).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (letters == u"фио" || letters == u"фамилияимяотчество")
        return Field::FullName;
    return Field::None;
}

// The header of each column of row `row`: its own text, or the text of a merged cell covering it.
QStringList headersOf(const Sheet &sheet, int row)
{
    // A row may have no cells of its own and still get headers from a merge that reaches into it
    // from above.
    const int index = sheet.indexOf(row);
    QStringList headers = index < 0 ? QStringList() : sheet.rows[index].cells;
    for (const MergedCells &merge : sheet.merges) {
        // A merge over more than 1001 columns is passed over, since the list below would otherwise
        // grow to its whole width.
        if (row < merge.top || row > merge.bottom || merge.right - merge.left > 1000)
            continue;
        const QString text = sheet.text(merge.top, merge.left);
        while (headers.size() <= merge.right)
            headers.append(QString());
        // Only empty places are filled, so a cell's own text wins over that of the merge.
        for (int column = merge.left; column <= merge.right; ++column)
            if (headers[column].isEmpty())
                headers[column] = text;
    }
    return headers;
}

// The header row: the first of the first rows that has a «Фамилия» column, else the first with «ФИО».
int headerRowOf(const Sheet &sheet)
{
    // Zero stands for no header found, which find() turns into a refusal.
    int fullName = 0;
    // The limit counts the rows the sheet holds, not row numbers, which are taken from each row.
    for (int i = 0; i < sheet.rows.size() && i < HeaderSearchRows; ++i) {
        const int row = sheet.rows[i].number;
        for (const QString &header : headersOf(sheet, row)) {
            const Field field = fieldOf(header);
            if (field == Field::Surname)
                return row;
            // The search goes on after «ФИО». With «ФИО» in row 2 and «Фамилия» below it in row 3,
            // row 3 is the header.
            if (field == Field::FullName && fullName == 0)
                fullName = row;
        }
    }
    return fullName;
}

// How many columns the merged header cell starting at (`row`, `column`) spans, 1 when none.
int spanOf(const Sheet &sheet, int row, int column)
{
    // The merge may start above `row`, as long as it covers it. One from column 2 to column 4
    // gives 3.
    for (const MergedCells &merge : sheet.merges)
        if (merge.left == column && merge.top <= row && row <= merge.bottom)
            return merge.right - merge.left + 1;
    return 1;
}

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw StoreError(QStringLiteral("Список «%1» не загружен: %2.").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

QString RegisterColumns::normalised(const QString &header)
{
    QString text = header.simplified().toLower();
    text.replace(QChar(0x0451), QChar(0x0435)); // ё
    // Trailing marks go one by one, so «Фамилия:*» and «Фамилия» come out the same.
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('*')))
        text.chop(1);
    return text.trimmed();
}

QString RegisterColumns::columnLetters(int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the n - 1. Column 25 gives n = 26 and "Z";
    // column 26 gives n = 27, first "A", then n = 1 and another "A", so "AA".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters;
}

RegisterColumns RegisterColumns::find(const Sheet &sheet, const QString &path)
{
    RegisterColumns found;
    found.headerRow = headerRowOf(sheet);
    if (found.headerRow == 0)
        refuse(path, QStringLiteral("в первых строках листа нет заголовка столбца «Фамилия» или «ФИО»"));
    found.firstDataRow = found.headerRow + 1;
    // A header cell merged downwards pushes the data below it: with the header in row 3 and a
    // merge over rows 3 to 4, data starts in row 5.
    for (const MergedCells &merge : sheet.merges)
        if (merge.top <= found.headerRow && found.headerRow <= merge.bottom)
            found.firstDataRow = std::max(found.firstDataRow, merge.bottom + 1);
    const QStringList headers = headersOf(sheet, found.headerRow);
    int fullNameSpan = 1;
    for (int column = 0; column < headers.size(); ++column) {
        if (headers[column].trimmed().isEmpty())
            continue;
        int *place = nullptr;
        switch (fieldOf(headers[column])) {
        case Field::Surname: place = &found.surname; break;
        case Field::Name: place = &found.name; break;
        case Field::Patronymic: place = &found.patronymic; break;
        case Field::Unit: place = &found.unit; break;
        case Field::Note: place = &found.note; break;
        case Field::FullName:
            if (found.fullName < 0) {
                found.fullName = column;
                fullNameSpan = spanOf(sheet, found.headerRow, column);
                // The loop adds one more itself. A span of 3 at column 1 moves to 3 here, and the
                // next column looked at is 4.
                column += std::max(0, fullNameSpan - 1); // the rest of its merged cell
                continue;
            }
            break;
        case Field::None: break;
        }
        // The first column for a field wins; a repeated one is listed as ignored, together with
        // headers that match no field.
        if (place && *place < 0) {
            *place = column;
            continue;
        }
        found.ignored << QStringLiteral("«%1» (столбец %2)").arg(headers[column].simplified(), columnLetters(column));
    }
    // Separate columns take precedence over «ФИО», even when they are incomplete. With «ФИО» and
    // «Фамилия» alone, the full name is dropped and the list is refused for want of «Имя» and
    // «Отчество».
    if (found.fullName >= 0 && (found.surname >= 0 || found.name >= 0 || found.patronymic >= 0)) {
        found.ignored.prepend(QStringLiteral("«%1» (столбец %2)").arg(headers[found.fullName].simplified(), columnLetters(found.fullName)));
        found.fullName = -1;
    } else if (found.fullName >= 0 && fullNameSpan == 3) {
        // «ФИО» over three columns: surname, name and patronymic side by side under it.
        found.surname = found.fullName;
        found.name = found.fullName + 1;
        found.patronymic = found.fullName + 2;
        found.fullName = -1;
    }
    QStringList missing;
    // Past this point either fullName is set or all three separate columns must be. The unit is
    // required in both cases, while the note may be absent.
    if (found.fullName < 0) {
        if (found.surname < 0)
            missing << QStringLiteral("«Фамилия»");
        if (found.name < 0)
            missing << QStringLiteral("«Имя»");
        if (found.patronymic < 0)
            missing << QStringLiteral("«Отчество»");
    }
    if (found.unit < 0)
        missing << QStringLiteral("«В/Ч»");
    if (!missing.isEmpty())
        refuse(path, QStringLiteral("в строке заголовка (строка %1) нет столбцов %2; нужны столбцы Фамилия, Имя, Отчество и В/Ч "
                                    "(или ФИО и В/Ч)")
                         .arg(found.headerRow)
                         .arg(missing.join(QStringLiteral(", "))));
    return found;
}
