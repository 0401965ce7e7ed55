/*
 * Turns result rows into CSV text in memory and writes it in blocks of about a mebibyte on a
 * second thread. Two buffers take turns: rows are appended to m_buffer, while m_written belongs to
 * the running write until m_writing has been waited for. A failed write is therefore noticed one
 * block later, or in finish(), which has to be the last call because it alone writes a block that
 * is not full.
 */
#include "report/export/CsvWriter.h"

#include "store/base/StoreError.h"
#include "store/transfer/TargetFile.h"

#include <charconv>
#include <cstring>

namespace {

constexpr char Separator = ';';
constexpr qsizetype FlushSize = 1 << 20;

// Four searches by the C library's vectorised memchr: the answer protocol makes most of the bytes
// of a row, and a loop over them one at a time was a fifth of an export's time.
bool needsQuotes(QByteArrayView utf8)
{
    // An empty view may carry a null pointer, which memchr must not be given even for zero bytes.
    if (utf8.isEmpty())
        return false;
    const auto size = static_cast<std::size_t>(utf8.size());
    for (const char special : {Separator, '"', '\r', '\n'})
        if (std::memchr(utf8.data(), special, size))
            return true;
    return false;
}

} // namespace

CsvWriter::CsvWriter(const QString &file, const QString &shownName, const ExportOptions &options)
    : m_file(file)
    , m_shownName(shownName)
    , m_options(options)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw StoreError(TargetFile::cannotWrite(m_shownName, TargetFile::systemReason()));
    // A block is handed over only after the row that passes FlushSize, so there is spare room for
    // that row. Both strings get it because flush() swaps them.
    m_buffer.reserve(FlushSize + 64 * 1024);
    m_written.reserve(FlushSize + 64 * 1024);
}

// Waits for a write that still uses m_file and m_written. It calls wait() and not get(), so the
// outcome is dropped and nothing is thrown from here.
CsvWriter::~CsvWriter()
{
    if (m_writing.valid())
        m_writing.wait();
}

QByteArray CsvWriter::field(QByteArrayView utf8)
{
    std::string text;
    appendField(text, utf8);
    return QByteArray::fromStdString(text);
}

// The apostrophe goes inside the quotes, where it is part of the value: =A;"B" becomes
// "'=A;""B""".
void CsvWriter::appendField(std::string &buffer, QByteArrayView utf8)
{
    const bool quoted = needsQuotes(utf8);
    if (quoted)
        buffer += '"';
    // OWASP's advice against formula injection: a leading apostrophe makes the cell text.
    if (startsLikeFormula(utf8))
        buffer += '\'';
    if (!quoted) {
        buffer.append(utf8.data(), static_cast<std::size_t>(utf8.size()));
    } else {
        for (const char c : utf8) {
            if (c == '"')
                buffer += '"';
            buffer += c;
        }
        buffer += '"';
    }
}

void CsvWriter::writeHeader()
{
    m_buffer += "\xEF\xBB\xBF";
    bool first = true;
    for (const ExportColumn &column : ExportColumns::all(m_options)) {
        if (!first)
            m_buffer += Separator;
        appendField(m_buffer, column.field.toUtf8());
        first = false;
    }
    m_buffer += "\r\n";
}

void CsvWriter::appendCell(const ExportCell &cell)
{
    switch (cell.type) {
    case ExportCell::Type::Empty:
        break;
    case ExportCell::Type::Integer: {
        // The longest qint64 has 20 characters with its sign, so to_chars() cannot run out of room
        // and its error code needs no test.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
        m_buffer.append(digits, static_cast<std::size_t>(end - digits));
        break;
    }
    case ExportCell::Type::Real:
        // 17 significant digits bring back exactly the same double when read, at the price of 0.1
        // appearing as 0.10000000000000001. The decimal sign is a point whatever the locale.
        m_buffer += QByteArray::number(cell.real, 'g', 17).toStdString();
        break;
    case ExportCell::Type::Date: // as stored: yyyy-MM-dd
    case ExportCell::Type::Text:
        appendField(m_buffer, cell.text);
        break;
    }
}

void CsvWriter::writeRow(const ExportRow &row)
{
    bool first = true;
    for (const ExportCell &cell : row.stored) {
        if (!first)
            m_buffer += Separator;
        appendCell(cell);
        first = false;
    }
    // The items as one block: ";1" or ";0" per answered question, ";" per question not asked.
    char items[2 * std::tuple_size_v<AnswerProtocol::ItemAnswers>];
    // Two bytes per question is the most that can be needed. Yes, not asked, No gives ";1;;0", so
    // a skipped question keeps its column.
    char *end = items;
    for (const auto &answer : row.items) {
        *end++ = Separator;
        if (answer)
            *end++ = *answer == ScoringKey::Answer::Yes ? '1' : '0';
    }
    m_buffer.append(items, static_cast<std::size_t>(end - items));
    if (m_options.answerTimes)
        appendTimes(row.times);
    m_buffer += "\r\n";
    flushIfFull();
}

// ";milliseconds" per question answered, ";" per question without a time.
void CsvWriter::appendTimes(const AnswerTimes::ItemTimes &times)
{
    for (const int milliseconds : times) {
        m_buffer += Separator;
        if (milliseconds < 0)
            continue;
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, milliseconds).ptr;
        m_buffer.append(digits, static_cast<std::size_t>(end - digits));
    }
}

void CsvWriter::flushIfFull()
{
    if (static_cast<qsizetype>(m_buffer.size()) >= FlushSize)
        flush();
}

// Hands the buffer to the writing thread once it has written the one before.
void CsvWriter::flush()
{
    // Has to come before the swap: the thread may still be reading m_written. It also raises the
    // failure of the block before, so no further block follows a failed one.
    waitForWrite();
    std::swap(m_buffer, m_written);
    m_buffer.clear();
    m_writing = std::async(std::launch::async, [this] {
        const auto size = static_cast<qint64>(m_written.size());
        return m_file.write(m_written.data(), size) == size ? QString() : TargetFile::systemReason();
    });
}

void CsvWriter::waitForWrite()
{
    if (!m_writing.valid())
        return;
    // get() empties the future, so a failure is raised once and the next call returns at the first
    // test.
    const QString failure = m_writing.get();
    if (!failure.isEmpty())
        throw StoreError(TargetFile::cannotWrite(m_shownName, failure));
}

void CsvWriter::finish()
{
    // Sends the remainder, however small, and waits for it, because m_file may be touched here
    // only when no write is running.
    flush();
    waitForWrite();
    if (!m_file.flush())
        throw StoreError(TargetFile::cannotWrite(m_shownName, TargetFile::systemReason()));
    m_file.close();
}
