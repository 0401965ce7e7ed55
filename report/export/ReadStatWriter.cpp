/*
 * Writes results as an SPSS .sav or a Stata .dta file through the ReadStat library. The
 * constructor opens the file and declares label sets and variables, writeHeader() fixes the row
 * count and checks the declarations, writeRow() inserts one result, and finish() completes the
 * file; they have to be called in that order. The library's bytes come back through writeData()
 * into take(), which collects them in m_buffer for flush(). A disk failure met there is kept in
 * m_failure, and check() later raises it as a StoreError. m_columns, m_variables and the cells of
 * a row share one index.
 */
#include "report/export/ReadStatWriter.h"

#include "store/base/StoreError.h"
#include "store/transfer/ResultFilter.h"
#include "store/transfer/TargetFile.h"

#include <QDate>

#include <readstat.h>

#include <algorithm>

namespace {

using StatisticsColumns::Level;
using StatisticsColumns::Words;

constexpr std::size_t FlushSize = 1 << 20;
// The size of the tables indexed by a Words value. It has to stay above the highest of them, or a
// new set of words would index past the end.
constexpr int WordKinds = 5; // StatisticsColumns::Words

// SPSS counts a date in seconds from 14 October 1582, Stata in days from 1 January 1960.
const QDate SpssEpoch(1582, 10, 14);
const QDate StataEpoch(1960, 1, 1);

// ReadStat calls this with the context given to the begin call, which is the writer itself. It
// reports a failure as -1, which the library turns into an error code, because an exception must
// not pass through C code.
ssize_t writeData(const void *data, size_t size, void *context)
{
    return static_cast<ReadStatWriter *>(context)->take(data, size) ? static_cast<ssize_t>(size) : -1;
}

readstat_measure_t measureOf(Level level)
{
    switch (level) {
    case Level::Nominal:
        return READSTAT_MEASURE_NOMINAL;
    case Level::Ordinal:
        return READSTAT_MEASURE_ORDINAL;
    case Level::Scale:
        return READSTAT_MEASURE_SCALE;
    }
    return READSTAT_MEASURE_UNKNOWN;
}

// A number as the field's text would hold it, for a text variable that meets a number.
QByteArray numberText(const ExportCell &cell)
{
    // 15 significant digits keep the short form a person would expect: 0.1 stays "0.1", where 17
    // digits would give 0.10000000000000001.
    return cell.type == ExportCell::Type::Integer ? QByteArray::number(cell.integer) : QByteArray::number(cell.real, 'g', 15);
}

} // namespace

// `shape` has to be measured beforehand on the same results: the row count and the text widths are
// declared before the first row, and writeRow() and insertText() refuse data that no longer agrees
// with them.
ReadStatWriter::ReadStatWriter(const QString &file, const QString &shownName, Type type, const ExportOptions &options,
                               const Shape &shape)
    : m_file(file)
    , m_shownName(shownName)
    , m_type(type)
    , m_flavor(type == Type::Sav ? StatisticsColumns::Flavor::Spss : StatisticsColumns::Flavor::Stata)
    , m_options(options)
    , m_rows(shape.rows)
    , m_columns(ExportColumns::all(options))
    , m_widths(shape.textBytes)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw StoreError(TargetFile::cannotWrite(m_shownName, TargetFile::systemReason()));
    m_buffer.reserve(FlushSize + 64 * 1024);
    m_writer = readstat_writer_init();
    if (!m_writer)
        throw StoreError(TargetFile::cannotWrite(m_shownName, QStringLiteral("не хватило памяти")));
    check(readstat_set_data_writer(m_writer, &writeData));
    // Label sets come first, because declareVariables() attaches them to the variables by pointer.
    declareLabelSets();
    declareVariables(shape);
    const StatisticsColumns::Limits limit = StatisticsColumns::limits(m_flavor);
    check(readstat_writer_set_file_label(
        m_writer, StatisticsColumns::shortened(QStringLiteral("Устоянь: результаты обследований"), limit.fileLabelBytes,
                                               limit.fileLabelCharacters)
                      .constData()));
    if (m_type == Type::Sav) {
        check(readstat_writer_set_compression(m_writer, READSTAT_COMPRESS_ROWS));
    } else {
        check(readstat_writer_set_file_format_version(m_writer, 118)); // the first with UTF-8 texts
    }
}

// The variables and label sets belong to the ReadStat writer and go with it; m_variables and
// m_labelSets only point to them.
ReadStatWriter::~ReadStatWriter()
{
    if (m_writer)
        readstat_writer_free(m_writer);
}

// Counted in UTF-8 bytes, not characters: a Cyrillic letter takes two, so 2045 bytes hold 1022 of
// them.
qint64 ReadStatWriter::mostTextBytes(Type type)
{
    return type == Type::Sav ? 32767 : 2045;
}

void ReadStatWriter::declareLabelSets()
{
    // A set's place is the number of its Words value; the places of sets that are not declared
    // stay null.
    m_labelSets.assign(WordKinds, nullptr);
    // Only the sets some variable uses: a file without the follow-up has no decisions' words.
    std::vector<bool> used(WordKinds, false);
    for (const StatisticsColumns::Variable &variable : StatisticsColumns::variables(m_options, m_flavor))
        used[static_cast<std::size_t>(variable.words)] = true;
    for (const Words words : {Words::YesNo, Words::Group, Words::Resumed, Words::Decision}) {
        if (!used[static_cast<std::size_t>(words)])
            continue;
        readstat_label_set_t *set = readstat_add_label_set(m_writer, READSTAT_TYPE_INT32, StatisticsColumns::labelSetName(words).constData());
        for (const auto &[value, label] : StatisticsColumns::valueLabels(words, m_flavor))
            readstat_label_int32_value(set, value, label.constData());
        m_labelSets[static_cast<std::size_t>(words)] = set;
    }
}

void ReadStatWriter::declareVariables(const Shape &shape)
{
    // Has to give the same columns in the same order as m_columns, since variables[i] describes
    // m_columns[i] below.
    const std::vector<StatisticsColumns::Variable> variables = StatisticsColumns::variables(m_options, m_flavor);
    const bool sav = m_type == Type::Sav;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const ExportColumn &column = m_columns[i];
        const StatisticsColumns::Variable &described = variables[i];
        // Double is the type for integer and date columns alike. It has to match the insert
        // functions used later, as ReadStat refuses a value whose type differs from the
        // variable's.
        readstat_type_t type = READSTAT_TYPE_DOUBLE;
        std::size_t width = 0;
        const char *format = sav ? "F8.0" : "%9.0g";
        switch (column.kind) {
        case ColumnKind::Text: {
            const qint64 longest = i < shape.textBytes.size() ? shape.textBytes[i] : 0;
            // Refused before any row is written. For Stata a text of 2045 bytes still passes and
            // one of 2046 stops the export with the field's label in the message.
            if (longest > mostTextBytes(m_type))
                throw StoreError(TargetFile::cannotWrite(
                    m_shownName, QStringLiteral("в поле «%1» есть текст длиннее %2 байт, больше, чем вмещает строка %3; "
                                                "выгрузите результаты в .sav, CSV или XLSX")
                                     .arg(QString::fromUtf8(described.label))
                                     .arg(mostTextBytes(m_type))
                                     .arg(sav ? QStringLiteral("SPSS") : QStringLiteral("Stata"))));
            type = READSTAT_TYPE_STRING;
            // A column whose texts are all empty has a longest text of 0 but is still declared one
            // byte wide.
            width = static_cast<std::size_t>(std::max<qint64>(1, longest));
            format = nullptr;
            break;
        }
        case ColumnKind::Date:
            // The value stays a plain number of seconds or days; this format is what makes the
            // program show it as a date.
            format = sav ? "EDATE10" : "%td";
            break;
        case ColumnKind::Item:
            type = READSTAT_TYPE_INT8;
            format = sav ? "F1.0" : "%8.0g";
            break;
        case ColumnKind::ItemTime:
            type = READSTAT_TYPE_INT32;
            format = sav ? "F10.0" : "%12.0g";
            break;
        case ColumnKind::Integer:
            if (column.field == QLatin1String("NN"))
                format = sav ? "F10.0" : "%12.0g";
            break;
        }
        readstat_variable_t *variable = readstat_add_variable(m_writer, described.name.constData(), type, width);
        readstat_variable_set_label(variable, described.label.constData());
        if (format)
            readstat_variable_set_format(variable, format);
        readstat_variable_set_measure(variable, measureOf(described.level));
        readstat_variable_set_alignment(variable, type == READSTAT_TYPE_STRING ? READSTAT_ALIGNMENT_LEFT : READSTAT_ALIGNMENT_RIGHT);
        if (described.words != Words::None)
            readstat_variable_set_label_set(variable, m_labelSets[static_cast<std::size_t>(described.words)]);
        // The pointers are kept in column order, so that writeRow() can find a variable by
        // counting.
        m_variables.push_back(variable);
    }
}

// After a failure all further bytes are refused, so m_failure keeps the first reason. The data is
// copied, because the library's pointer is good only during the call.
bool ReadStatWriter::take(const void *data, std::size_t size)
{
    if (!m_failure.isEmpty())
        return false;
    m_buffer.append(static_cast<const char *>(data), size);
    return m_buffer.size() < FlushSize || flush();
}

// Returns false instead of throwing, because it also runs inside the library's callback. An empty
// buffer counts as success.
bool ReadStatWriter::flush()
{
    const auto size = static_cast<qint64>(m_buffer.size());
    if (size > 0 && m_file.write(m_buffer.data(), size) != size) {
        m_failure = TargetFile::systemReason();
        return false;
    }
    m_buffer.clear();
    return true;
}

void ReadStatWriter::check(int error) const
{
    if (error == READSTAT_OK)
        return;
    // The most telling reason wins: the system's own words for a failed write, then the changed
    // row count, and only then the library's general message.
    QString reason = m_failure;
    if (reason.isEmpty() && error == READSTAT_ERROR_ROW_COUNT_MISMATCH)
        reason = QStringLiteral("пока файл записывался, результаты в базе данных изменились; выгрузите их ещё раз");
    if (reason.isEmpty())
        reason = QStringLiteral("ошибка библиотеки ReadStat: %1").arg(QString::fromUtf8(readstat_error_message(static_cast<readstat_error_t>(error))));
    throw StoreError(TargetFile::cannotWrite(m_shownName, reason));
}

void ReadStatWriter::writeHeader()
{
    const long rows = static_cast<long>(m_rows);
    // `this` becomes the context that writeData() receives. The validations follow because the
    // rules they apply depend on the file format, which the begin call sets.
    check(m_type == Type::Sav ? readstat_begin_writing_sav(m_writer, this, rows) : readstat_begin_writing_dta(m_writer, this, rows));
    check(readstat_validate_metadata(m_writer));
    for (const readstat_variable_t *variable : m_variables)
        check(readstat_validate_variable(m_writer, variable));
}

void ReadStatWriter::refuseValue(std::size_t index, const QString &why) const
{
    // m_row counts the finished rows, so the one being written is m_row + 1: a fault in the very
    // first result is reported as number 1.
    throw StoreError(TargetFile::cannotWrite(
        m_shownName, QStringLiteral("в %1-м результате поле «%2» %3").arg(m_row + 1).arg(m_columns[index].field, why)));
}

void ReadStatWriter::insertNumber(readstat_variable_s *variable, std::size_t index, const ExportCell &cell)
{
    switch (cell.type) {
    // Missing is not zero: statistics leave such a case out, while a 0 would be counted in the
    // averages.
    case ExportCell::Type::Empty:
        check(readstat_insert_missing_value(m_writer, variable));
        return;
    case ExportCell::Type::Integer:
        check(readstat_insert_double_value(m_writer, variable, static_cast<double>(cell.integer)));
        return;
    case ExportCell::Type::Real:
        check(readstat_insert_double_value(m_writer, variable, cell.real));
        return;
    case ExportCell::Type::Date:
    case ExportCell::Type::Text:
        break;
    }
    // A number kept as text (an older program's database): its number, or nothing when blank.
    const QString text = QString::fromUtf8(cell.text).trimmed();
    if (text.isEmpty()) {
        check(readstat_insert_missing_value(m_writer, variable));
        return;
    }
    bool number = false;
    const double value = text.toDouble(&number);
    if (!number)
        refuseValue(index, QStringLiteral("хранит не число («%1»); такой результат можно выгрузить в CSV или XLSX").arg(text));
    check(readstat_insert_double_value(m_writer, variable, value));
}

void ReadStatWriter::insertDate(readstat_variable_s *variable, std::size_t index, const ExportCell &cell)
{
    QDate date;
    // Leaves `date` invalid for an empty cell, a blank text and a text that cannot be parsed. The
    // test below tells them apart: the first two become missing values, the last is refused. A
    // number in a date column is refused at once.
    if (cell.type == ExportCell::Type::Date)
        date = QDate(cell.year, cell.month, cell.day);
    else if (cell.type == ExportCell::Type::Text && !cell.text.trimmed().isEmpty())
        date = ResultFilter::parseDate(QString::fromUtf8(cell.text).trimmed());
    else if (cell.type != ExportCell::Type::Empty && cell.type != ExportCell::Type::Text)
        refuseValue(index, QStringLiteral("хранит число вместо даты; такой результат можно выгрузить в CSV или XLSX"));
    if (!date.isValid()) {
        if (cell.type == ExportCell::Type::Text && !cell.text.trimmed().isEmpty())
            refuseValue(index, QStringLiteral("хранит не дату («%1»); такой результат можно выгрузить в CSV или XLSX")
                                   .arg(QString::fromUtf8(cell.text)));
        check(readstat_insert_missing_value(m_writer, variable));
        return;
    }
    // 1 January 1970 is 3653 days for Stata, and for SPSS 141428 days times 86400, that is
    // 12219379200 seconds: too much for 32 bits but exact in a double. Days before the epoch come
    // out negative.
    const double value = m_type == Type::Sav ? static_cast<double>(SpssEpoch.daysTo(date)) * 86400.0
                                             : static_cast<double>(StataEpoch.daysTo(date));
    check(readstat_insert_double_value(m_writer, variable, value));
}

void ReadStatWriter::insertText(readstat_variable_s *variable, std::size_t index, const ExportCell &cell)
{
    // Declared outside the branch that fills it, because `text` is only a view and the bytes have
    // to live until the insert call.
    QByteArray converted;
    QByteArrayView text = cell.text;
    if (cell.type == ExportCell::Type::Empty) {
        check(readstat_insert_missing_value(m_writer, variable));
        return;
    }
    if (cell.type == ExportCell::Type::Integer || cell.type == ExportCell::Type::Real) {
        converted = numberText(cell);
        text = converted;
    }
    // The width was declared from the measured shape and cannot grow once rows are being written,
    // so a text that has become longer since then stops the export.
    if (text.size() > m_widths[index])
        refuseValue(index, QStringLiteral("стало длиннее, пока файл записывался; выгрузите результаты ещё раз"));
    check(readstat_insert_string_value(m_writer, variable, text.data())); // NUL-terminated (reader or QByteArray)
}

void ReadStatWriter::insertStored(std::size_t index, const ExportCell &cell)
{
    readstat_variable_s *variable = m_variables[index];
    switch (m_columns[index].kind) {
    case ColumnKind::Text:
        insertText(variable, index, cell);
        return;
    case ColumnKind::Date:
        insertDate(variable, index, cell);
        return;
    // Takes the integer columns. The item kinds do not come this way, as writeRow() inserts them
    // itself.
    default:
        insertNumber(variable, index, cell);
        return;
    }
}

void ReadStatWriter::writeRow(const ExportRow &row)
{
    // Stops before a row beyond the declared count is begun; check() with an error code does not
    // return.
    if (m_row >= m_rows)
        check(READSTAT_ERROR_ROW_COUNT_MISMATCH);
    check(readstat_begin_row(m_writer));
    std::size_t column = 0;
    // `column` runs on through all three parts, in the order the variables were declared. With
    // both options there are 30 stored cells, so Q1 is variable 30 and T1 is variable 195.
    for (; column < row.stored.size(); ++column)
        insertStored(column, row.stored[column]);
    for (const auto &answer : row.items) {
        readstat_variable_t *variable = m_variables[column++];
        // A question that was not asked has to be missing, since 0 already means No.
        if (answer)
            check(readstat_insert_int8_value(m_writer, variable, *answer == ScoringKey::Answer::Yes ? 1 : 0));
        else
            check(readstat_insert_missing_value(m_writer, variable));
    }
    if (m_options.answerTimes) {
        for (const int milliseconds : row.times) {
            readstat_variable_t *variable = m_variables[column++];
            check(milliseconds >= 0 ? readstat_insert_int32_value(m_writer, variable, milliseconds)
                                    : readstat_insert_missing_value(m_writer, variable));
        }
    }
    check(readstat_end_row(m_writer));
    ++m_row;
}

void ReadStatWriter::finish()
{
    // Catches the opposite case, fewer rows than declared, for example when results were deleted
    // during the export.
    if (m_row != m_rows)
        check(READSTAT_ERROR_ROW_COUNT_MISMATCH);
    // The library may still hand over bytes while it ends the file, so the buffer is flushed after
    // this call and not before.
    check(readstat_end_writing(m_writer));
    // The code passed here only makes check() throw; the message is the reason flush() has left in
    // m_failure.
    if (!flush())
        check(READSTAT_ERROR_WRITE);
    if (!m_file.flush())
        throw StoreError(TargetFile::cannotWrite(m_shownName, TargetFile::systemReason()));
    m_file.close();
}
