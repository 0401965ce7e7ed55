#include "report/export/XlsxWriter.h"

#include "store/base/Plural.h"
#include "store/base/StoreError.h"
#include "store/transfer/TargetFile.h"

#include <xlsxwriter.h>

namespace {

constexpr int MostCellCharacters = 32767; // the most an Excel cell holds
const char *const ResultsSheet = "Результаты";
const char *const ColumnsSheet = "Столбцы";

double columnWidth(const ExportColumn &column)
{
    switch (column.kind) {
    case ColumnKind::Item:
        return 5;
    case ColumnKind::ItemTime:
        return 7;
    case ColumnKind::Date:
        return 12;
    case ColumnKind::Integer:
        return std::max(8.0, column.caption.size() * 0.9);
    case ColumnKind::Text:
        return 16;
    }
    return 10;
}

} // namespace

XlsxWriter::XlsxWriter(const QString &file, const QString &shownName, const ExportOptions &columns)
    : m_shownName(shownName)
    , m_options(columns)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a million rows make a sheet larger than 4 GB before packing
    m_workbook = workbook_new_opt(file.toUtf8().constData(), &options);
    if (!m_workbook)
        throw StoreError(TargetFile::cannotWrite(m_shownName, QStringLiteral("не удалось начать книгу")));
    m_results = workbook_add_worksheet(m_workbook, ResultsSheet);
    m_columns = workbook_add_worksheet(m_workbook, ColumnsSheet);
    m_bold = workbook_add_format(m_workbook);
    format_set_bold(m_bold);
    m_date = workbook_add_format(m_workbook);
    format_set_num_format(m_date, "dd.mm.yyyy");
}

XlsxWriter::~XlsxWriter()
{
    // Not finished: drop the workbook without packing it (its temporary files go with it).
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

void XlsxWriter::check(int error) const
{
    if (error != LXW_NO_ERROR)
        throw StoreError(TargetFile::cannotWrite(m_shownName, QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)))));
}

void XlsxWriter::writeHeader()
{
    writeExplanation();
    const auto &columns = ExportColumns::all(m_options);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto column = static_cast<lxw_col_t>(i);
        check(worksheet_set_column(m_results, column, column, columnWidth(columns[i]), nullptr));
        check(worksheet_write_string(m_results, 0, column, columns[i].caption.toUtf8().constData(), m_bold));
    }
    worksheet_freeze_panes(m_results, 1, 0);
    m_row = 1;
}

void XlsxWriter::writeExplanation()
{
    worksheet_set_column(m_columns, 0, 0, 30, nullptr);
    worksheet_set_column(m_columns, 1, 1, 12, nullptr);
    worksheet_set_column(m_columns, 2, 2, 100, nullptr);
    check(worksheet_write_string(m_columns, 0, 0, "Столбец", m_bold));
    check(worksheet_write_string(m_columns, 0, 1, "Поле", m_bold));
    check(worksheet_write_string(m_columns, 0, 2, "Содержание", m_bold));
    lxw_row_t row = 1;
    for (const ExportColumn &column : ExportColumns::all(m_options)) {
        check(worksheet_write_string(m_columns, row, 0, column.caption.toUtf8().constData(), nullptr));
        check(worksheet_write_string(m_columns, row, 1, column.field.toUtf8().constData(), nullptr));
        check(worksheet_write_string(m_columns, row, 2, column.meaning.toUtf8().constData(), nullptr));
        ++row;
    }
    worksheet_freeze_panes(m_columns, 1, 0);
}

void XlsxWriter::writeCell(int column, const ExportCell &cell)
{
    const auto col = static_cast<lxw_col_t>(column);
    switch (cell.type) {
    case ExportCell::Type::Empty:
        return;
    case ExportCell::Type::Integer:
        check(worksheet_write_number(m_results, m_row, col, static_cast<double>(cell.integer), nullptr));
        return;
    case ExportCell::Type::Real:
        check(worksheet_write_number(m_results, m_row, col, cell.real, nullptr));
        return;
    case ExportCell::Type::Date: {
        lxw_datetime date{cell.year, cell.month, cell.day, 0, 0, 0};
        check(worksheet_write_datetime(m_results, m_row, col, &date, m_date));
        return;
    }
    case ExportCell::Type::Text:
        if (cell.text.size() > MostCellCharacters && QString::fromUtf8(cell.text).size() > MostCellCharacters)
            throw StoreError(TargetFile::cannotWrite(
                m_shownName, QStringLiteral("в строке %1 текст длиннее %2, которые вмещает ячейка")
                                 .arg(m_row + 1)
                                 .arg(Plural::counted(MostCellCharacters, {QStringLiteral("знака"), QStringLiteral("знаков"),
                                                                           QStringLiteral("знаков")}))));
        check(worksheet_write_string(m_results, m_row, col, cell.text.data(), nullptr)); // NUL-terminated by the reader
        return;
    }
}

void XlsxWriter::writeRow(const ExportRow &row)
{
    if (m_row >= LXW_ROW_MAX)
        throw StoreError(TargetFile::cannotWrite(
            m_shownName, QStringLiteral("на листе Excel помещается не больше %1; сузьте выборку или выгрузите в CSV")
                             .arg(Plural::counted(LXW_ROW_MAX - 1, {QStringLiteral("результата"), QStringLiteral("результатов"),
                                                                    QStringLiteral("результатов")}))));
    int column = 0;
    for (const ExportCell &cell : row.stored)
        writeCell(column++, cell);
    for (const auto &answer : row.items) {
        if (answer)
            check(worksheet_write_number(m_results, m_row, static_cast<lxw_col_t>(column), *answer == ScoringKey::Answer::Yes ? 1 : 0,
                                         nullptr));
        ++column;
    }
    if (m_options.answerTimes) {
        for (const int milliseconds : row.times) {
            if (milliseconds >= 0)
                check(worksheet_write_number(m_results, m_row, static_cast<lxw_col_t>(column), milliseconds, nullptr));
            ++column;
        }
    }
    ++m_row;
}

void XlsxWriter::finish()
{
    const auto lastColumn = static_cast<lxw_col_t>(ExportColumns::all(m_options).size() - 1);
    check(worksheet_autofilter(m_results, 0, 0, m_row - 1, lastColumn));
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr; // workbook_close frees it whatever it returns
    check(workbook_close(workbook));
}
