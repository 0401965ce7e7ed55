// The floor of the SPSS case: a bare loop writing the same cells as the program's .sav export
// with ReadStat, compressed the same way, the rows read by SQLite's own interface. Like the
// export it first asks how many rows there are and how long each text field's longest value is
// (a .sav declares both before its first case), then writes every exported stored field (numbers
// as numbers, the date as a date, texts as texts) and the 165 items decoded from the protocol.
// Prints the process's peak memory in KiB when done.
//   bench-sav-floor DATABASE_FILE FILE
#include "PeakMemory.h"
#include "engine/AnswerProtocol.h"
#include "report/export/ExportColumns.h"

#include <QDate>
#include <QStringList>

#include <readstat.h>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// ReadStat hands over each finished piece through this callback; `file` is the stream given to
// readstat_begin_writing_sav. With an item size of 1, fwrite returns bytes, so a short write
// reaches ReadStat as a smaller count and becomes its write error.
ssize_t writeBytes(const void *data, size_t size, void *file)
{
    return static_cast<ssize_t>(std::fwrite(data, 1, size, static_cast<FILE *>(file)));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATABASE_FILE FILE\n", argv[0]);
        return 2;
    }
    const ExportOptions options;
    // The loops below index `columns`, `fields` and the SELECT's result by the same number, so the
    // stored fields must come first in `columns`, in this order, with the items after them.
    const std::vector<ExportColumn> &columns = ExportColumns::all(options);
    const QStringList fields = ExportColumns::storedFields(options);
    const int answers = int(fields.indexOf(QStringLiteral("Answers")));
    QStringList quoted, measures{QStringLiteral("count(*)")};
    for (int i = 0; i < fields.size(); ++i) {
        quoted << QLatin1Char('"') + fields[i] + QLatin1Char('"');
        // The cast makes length() count bytes, the unit of a .sav string width, instead of
        // characters: "Имя" is 3 characters but 6 bytes in UTF-8.
        if (columns[size_t(i)].kind == ColumnKind::Text)
            measures << QStringLiteral("max(length(CAST(\"%1\" AS BLOB)))").arg(fields[i]);
    }
    const QByteArray rowsSql = QStringLiteral("SELECT %1 FROM \"Result\" ORDER BY \"NN\"").arg(quoted.join(QLatin1Char(','))).toUtf8();
    const QByteArray extentSql = QStringLiteral("SELECT %1 FROM \"Result\"").arg(measures.join(QLatin1Char(','))).toUtf8();

    sqlite3 *db = nullptr;
    sqlite3_stmt *extent = nullptr;
    sqlite3_stmt *rows = nullptr;
    // An aggregate without GROUP BY yields one row even for an empty table, so anything but
    // SQLITE_ROW from this step is a failure. The row stays current until `extent` is finalized.
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, extentSql.constData(), -1, &extent, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, rowsSql.constData(), -1, &rows, nullptr) != SQLITE_OK || sqlite3_step(extent) != SQLITE_ROW) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    const long rowCount = long(sqlite3_column_int64(extent, 0));

    FILE *out = std::fopen(argv[2], "wb");
    // setvbuf has to come before the first write to the stream.
    std::setvbuf(out, nullptr, _IOFBF, 1 << 20); // the export's buffer size
    readstat_writer_t *writer = readstat_writer_init();
    readstat_set_data_writer(writer, &writeBytes);
    readstat_writer_set_compression(writer, READSTAT_COMPRESS_ROWS);
    std::vector<readstat_variable_t *> variables;
    // Column 0 of `extent` is the row count; the text lengths follow from 1 in the order of the
    // text columns.
    int measured = 1;
    for (const ExportColumn &column : columns) {
        readstat_type_t type = READSTAT_TYPE_DOUBLE;
        size_t width = 0;
        if (column.kind == ColumnKind::Text) {
            type = READSTAT_TYPE_STRING;
            // With no rows, or only NULLs, max() is NULL and reads as 0; the width is then raised
            // to 1.
            width = size_t(std::max<sqlite3_int64>(1, sqlite3_column_int64(extent, measured++)));
        } else if (column.kind == ColumnKind::Item) {
            type = READSTAT_TYPE_INT8;
        }
        variables.push_back(readstat_add_variable(writer, column.field.toUtf8().constData(), type, width));
        // A .sav date is stored as a plain number of seconds; only this format makes it display as
        // a day.
        if (column.kind == ColumnKind::Date)
            readstat_variable_set_format(variables.back(), "EDATE10");
    }
    sqlite3_finalize(extent);
    // The dictionary is written ahead of the cases, so every variable must have been added by now.
    readstat_begin_writing_sav(writer, out, rowCount);

    // SPSS counts seconds from this day: 1970-01-01 is 141428 days later, stored as 141428 * 86400
    // = 12219379200.
    const QDate epoch(1582, 10, 14);
    AnswerProtocol::ItemAnswers items;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        readstat_begin_row(writer);
        for (int field = 0; field < fields.size(); ++field) {
            readstat_variable_t *variable = variables[size_t(field)];
            // SQLite types each value, not the column, so the type is asked per cell, and before
            // sqlite3_column_text, which may convert the value.
            switch (sqlite3_column_type(rows, field)) {
            case SQLITE_NULL:
                readstat_insert_missing_value(writer, variable);
                break;
            case SQLITE_INTEGER:
                readstat_insert_double_value(writer, variable, double(sqlite3_column_int64(rows, field)));
                break;
            default: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(rows, field));
                if (columns[size_t(field)].kind == ColumnKind::Date) {
                    int year = 0, month = 0, day = 0;
                    std::sscanf(text, "%d-%d-%d", &year, &month, &day);
                    readstat_insert_double_value(writer, variable, double(epoch.daysTo(QDate(year, month, day))) * 86400.0);
                } else {
                    readstat_insert_string_value(writer, variable, text);
                }
            }
            }
        }
        // The array is reused between rows; without the reset an item left undecoded could keep
        // the previous person's answer.
        items.fill(std::nullopt);
        const auto *protocol = reinterpret_cast<const char *>(sqlite3_column_text(rows, answers));
        AnswerProtocol::decodeItems(QByteArrayView(protocol ? protocol : ""), items);
        // Items start right after the stored fields: with 12 fields, the first item goes to
        // variables[12].
        size_t column = size_t(fields.size());
        for (const auto &answer : items) {
            // An unanswered item becomes a missing value, keeping it distinct from a No, which is
            // 0.
            if (answer)
                readstat_insert_int8_value(writer, variables[column], *answer == ScoringKey::Answer::Yes ? 1 : 0);
            else
                readstat_insert_missing_value(writer, variables[column]);
            ++column;
        }
        readstat_end_row(writer);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // This also reports an error if the rows written differ from the declared `rowCount`. It may
    // still write through `out`, so it precedes fclose.
    const readstat_error_t ended = readstat_end_writing(writer);
    readstat_writer_free(writer);
    // Up to 1 MiB may still sit in the stream's buffer, so a full disk may show only when fclose
    // flushes it.
    if (ended != READSTAT_OK || std::fclose(out) != 0) {
        std::fprintf(stderr, "the file was not written: %s\n", readstat_error_message(ended));
        return 1;
    }
    std::printf("%ld\n", peakMemoryKib());
    return 0;
}
