// The floor of the XLSX case: a bare loop writing the same cells as the program's export with
// libxlsxwriter in the same constant-memory mode, the rows read by SQLite's own interface: every
// exported stored field (integers as numbers, the date as a date, texts as texts) and the 165
// items decoded from the answer protocol. Prints the process's peak memory in KiB when done.
//   bench-xlsx-floor DATABASE_FILE FILE
#include "PeakMemory.h"
#include "engine/AnswerProtocol.h"
#include "report/export/ExportColumns.h"

#include <QStringList>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATABASE_FILE FILE\n", argv[0]);
        return 2;
    }
    const ExportOptions options;
    const QStringList fields = ExportColumns::storedFields(options);
    const int answers = int(fields.indexOf(QStringLiteral("Answers")));
    const int date = int(fields.indexOf(QStringLiteral("DAT")));
    QStringList quoted;
    for (const QString &field : fields)
        quoted << QLatin1Char('"') + field + QLatin1Char('"');
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"Result\" ORDER BY \"NN\"").arg(quoted.join(QLatin1Char(','))).toUtf8();

    sqlite3 *db = nullptr;
    sqlite3_stmt *rows = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, sql.constData(), -1, &rows, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    lxw_workbook_options workbookOptions{};
    workbookOptions.constant_memory = LXW_TRUE;
    workbookOptions.use_zip64 = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(argv[2], &workbookOptions);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Результаты");
    lxw_format *dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_col_t column = 0;
    for (const ExportColumn &header : ExportColumns::all(options))
        worksheet_write_string(sheet, 0, column++, header.caption.toUtf8().constData(), nullptr);

    lxw_row_t row = 1;
    AnswerProtocol::ItemAnswers items;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int field = 0; field < fields.size(); ++field) {
            const auto at = static_cast<lxw_col_t>(field);
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(rows, field));
            switch (sqlite3_column_type(rows, field)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                worksheet_write_number(sheet, row, at, double(sqlite3_column_int64(rows, field)), nullptr);
                break;
            default:
                if (field == date) {
                    lxw_datetime day{};
                    std::sscanf(text, "%d-%d-%d", &day.year, &day.month, &day.day);
                    worksheet_write_datetime(sheet, row, at, &day, dateFormat);
                } else {
                    worksheet_write_string(sheet, row, at, text, nullptr);
                }
            }
        }
        items.fill(std::nullopt);
        const auto *protocol = reinterpret_cast<const char *>(sqlite3_column_text(rows, answers));
        AnswerProtocol::decodeItems(QByteArrayView(protocol ? protocol : ""), items);
        column = static_cast<lxw_col_t>(fields.size());
        for (const auto &answer : items) {
            if (answer)
                worksheet_write_number(sheet, row, column, *answer == ScoringKey::Answer::Yes ? 1 : 0, nullptr);
            ++column;
        }
        ++row;
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::fprintf(stderr, "the workbook was not written\n");
        return 1;
    }
    std::printf("%ld\n", peakMemoryKib());
    return 0;
}
