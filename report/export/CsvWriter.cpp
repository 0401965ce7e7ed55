#include "CsvWriter.h"

#include "StoreError.h"
#include "TargetFile.h"

namespace {

constexpr char Separator = ';';
constexpr qsizetype FlushSize = 1 << 20;

bool needsQuotes(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char(Separator) || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

} // namespace

CsvWriter::CsvWriter(const QString &file, const QString &shownName)
    : m_file(file)
    , m_shownName(shownName)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StoreError(TargetFile::cannotWrite(m_shownName, TargetFile::systemReason()));
    m_buffer.reserve(FlushSize + 64 * 1024);
}

QByteArray CsvWriter::field(const QString &text)
{
    // OWASP's advice against formula injection: a leading apostrophe makes the cell text.
    const QString guarded = startsLikeFormula(text) ? QLatin1Char('\'') + text : text;
    if (!needsQuotes(guarded))
        return guarded.toUtf8();
    QString quoted = guarded;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

void CsvWriter::writeHeader()
{
    m_buffer += "\xEF\xBB\xBF";
    bool first = true;
    for (const ExportColumn &column : ExportColumns::all()) {
        if (!first)
            m_buffer += Separator;
        m_buffer += field(column.field);
        first = false;
    }
    m_buffer += "\r\n";
}

void CsvWriter::appendCell(const ExportCell &cell)
{
    switch (cell.type) {
    case ExportCell::Type::Empty:
        break;
    case ExportCell::Type::Integer:
        m_buffer += QByteArray::number(cell.integer);
        break;
    case ExportCell::Type::Real:
        m_buffer += QByteArray::number(cell.real, 'g', 17);
        break;
    case ExportCell::Type::Date:
        m_buffer += cell.date.toString(Qt::ISODate).toLatin1();
        break;
    case ExportCell::Type::Text:
        m_buffer += field(cell.text);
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
    for (const auto &answer : row.items) {
        m_buffer += Separator;
        if (answer)
            m_buffer += *answer == ScoringKey::Answer::Yes ? '1' : '0';
    }
    m_buffer += "\r\n";
    flushIfFull();
}

void CsvWriter::flushIfFull()
{
    if (m_buffer.size() >= FlushSize)
        flush();
}

void CsvWriter::flush()
{
    if (m_file.write(m_buffer) != m_buffer.size())
        throw StoreError(TargetFile::cannotWrite(m_shownName, TargetFile::systemReason()));
    m_buffer.clear();
}

void CsvWriter::finish()
{
    flush();
    if (!m_file.flush())
        throw StoreError(TargetFile::cannotWrite(m_shownName, TargetFile::systemReason()));
    m_file.close();
}
