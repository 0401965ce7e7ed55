/*
 * Reads the whole register of a data folder into memory and writes it out as semicolon-separated
 * CSV or as an XLSX sheet. The read is finished and its connection released before the target is
 * touched. Both writers put headers() first and then one line per entry, so the query's column
 * order, the width of Entry and headers() have to agree. They write to the temporary path of a
 * TargetFile, which write() commits only after the writer has returned; a failure in either raises
 * StoreError before that.
 */
#include "report/export/RegisterExport.h"

#include "report/export/CsvWriter.h"
#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Connection.h"
#include "store/database/Database.h"
#include "store/database/Schema.h"
#include "store/transfer/TargetFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <array>

#include <xlsxwriter.h>

namespace RegisterExport {
namespace {

using Entry = std::array<QString, 5>;

QList<Entry> readRegister(const QString &folder)
{
    // Every acquire here is matched by exactly one release, on the normal path and in the catch
    // block alike. The entries are copied out as strings, so nothing returned depends on the
    // connection.
    Database db = Connection::acquireFolder(folder, Tables::Register);
    QList<Entry> entries;
    try {
        // Identifiers cannot be bound as query values, so they are put into the text through the
        // dialect's quoting. Sorting by the key column keeps the order stable from one export to
        // the next.
        const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY %7")
                                .arg(Dialect::quoted(RegisterField::F), Dialect::quoted(RegisterField::I),
                                     Dialect::quoted(RegisterField::O), Dialect::quoted(RegisterField::CH),
                                     Dialect::quoted(RegisterField::Prim), Dialect::quoted(Tables::Register),
                                     Dialect::quoted(db.dialect().keyColumn(*Schema::table(Tables::Register))));
        QSqlQuery rows = db.runRepeatable(sql, {}, Tables::Register);
        while (rows.next()) {
            // A NULL field reads as an empty string, so the writers need no separate case for it.
            Entry entry;
            for (int i = 0; i < 5; ++i)
                entry[i] = rows.value(i).toString();
            entries.append(entry);
        }
    } catch (...) {
        Connection::release(db);
        throw;
    }
    Connection::release(db);
    return entries;
}

void writeCsv(const QString &temporary, const QString &shown, const QList<Entry> &entries)
{
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding; without it
    // Cyrillic text may be read in a local code page.
    QByteArray content("\xEF\xBB\xBF");
    const auto appendRow = [&content](const auto &cells) {
        bool first = true;
        for (const QString &cell : cells) {
            if (!first)
                content += ';';
            content += CsvWriter::field(cell.toUtf8());
            first = false;
        }
        content += "\r\n";
    };
    // The lambda is generic because the headers are a QStringList and an entry is an array; both
    // pass through the same escaping and separators.
    appendRow(headers());
    for (const Entry &entry : entries)
        appendRow(entry);
    QFile file(temporary);
    // QFile buffers its writes, so a full disk may show only at the flush; a write that took fewer
    // bytes than asked counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() || !file.flush())
        throw StoreError(TargetFile::cannotWrite(shown, file.errorString()));
}

void check(lxw_error error, const QString &shown)
{
    if (error != LXW_NO_ERROR)
        throw StoreError(TargetFile::cannotWrite(shown, QString::fromUtf8(lxw_strerror(error))));
}

void writeXlsx(const QString &temporary, const QString &shown, const QList<Entry> &entries)
{
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory, so cells must be written in
    // ascending row order: the headers in row 0, then the entries from row 1.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(temporary.toUtf8().constData(), &options);
    if (!workbook)
        throw StoreError(TargetFile::cannotWrite(shown, QStringLiteral("не удалось начать книгу")));
    try {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Обследуемые");
        lxw_format *bold = workbook_add_format(workbook);
        format_set_bold(bold);
        check(worksheet_set_column(sheet, 0, 3, 18, nullptr), shown);
        check(worksheet_set_column(sheet, 4, 4, 30, nullptr), shown);
        for (int column = 0; column < headers().size(); ++column)
            check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), headers()[column].toUtf8().constData(), bold), shown);
        lxw_row_t row = 1;
        for (const Entry &entry : entries) {
            for (int column = 0; column < 5; ++column)
                if (!entry[column].isEmpty()) // always a string, never a formula or a number
                    check(worksheet_write_string(sheet, row, static_cast<lxw_col_t>(column), entry[column].toUtf8().constData(), nullptr),
                          shown);
            // Advances even when all five cells were empty and skipped, so such an entry still
            // holds a blank row.
            ++row;
        }
    } catch (...) {
        lxw_workbook_free(workbook);
        throw;
    }
    // Stays outside the try block: workbook_close frees the workbook even when it fails, and the
    // catch block would then free it a second time.
    check(workbook_close(workbook), shown);
}

} // namespace

const QStringList &headers()
{
    static const QStringList names{QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                   QStringLiteral("В/Ч"), QStringLiteral("Примечание")};
    return names;
}

bool formatOf(const QString &file, Format &format)
{
    // Only the part after the last dot counts, so "list.old.CSV" is CSV. For another extension
    // `format` keeps its value.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        format = Format::Csv;
    else if (suffix == QLatin1String("xlsx"))
        format = Format::Xlsx;
    else
        return false;
    return true;
}

qint64 write(const QString &folder, const QString &file, Format format)
{
    const QList<Entry> entries = readRegister(folder);
    TargetFile target(file);
    if (format == Format::Csv)
        writeCsv(target.temporaryPath(), file, entries);
    else
        writeXlsx(target.temporaryPath(), file, entries);
    target.commit();
    return entries.size();
}

} // namespace RegisterExport
