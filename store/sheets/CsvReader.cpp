/*
 * Decodes the bytes to text, picks the separator from the first record, then walks the text once
 * and hands each field to a SheetBuilder. The walk keeps a single position, m_at, which each field
 * leaves just past the separator or line end that closed it. Row order and size bounds are the
 * builder's concern, and its refusals pass through to the caller.
 */
#include "store/sheets/CsvReader.h"

#include "store/base/Windows1251.h"
#include "store/sheets/SheetBuilder.h"

#include <QStringDecoder>

#include <array>

namespace CsvReader {
namespace {


bool startsWith(const QByteArray &bytes, const char *mark)
{
    return bytes.startsWith(QByteArrayView(mark));
}

bool guardedFormula(QStringView field)
{
    // The apostrophe goes only when one of these characters follows it, so a lone apostrophe or a
    // word such as 'tis keeps its own.
    if (field.size() < 2 || field[0] != QLatin1Char('\''))
        return false;
    const QChar next = field[1];
    return next == QLatin1Char('=') || next == QLatin1Char('+') || next == QLatin1Char('-') || next == QLatin1Char('@')
           || next == QLatin1Char('\t') || next == QLatin1Char('\r');
}

class Records
{
public:
    Records(QStringView text, QChar separator, SheetBuilder &builder)
        : m_text(text), m_separator(separator), m_builder(builder)
    {
    }

    void read()
    {
        qint64 record = 0;
        while (m_at < m_text.size()) {
            // Blank lines count as records too, so the numbers match the file's records; a line
            // break inside quotes starts no new one.
            m_builder.beginRow(++record);
            readRecord();
            m_builder.endRow();
        }
    }

private:
    void readRecord()
    {
        qint64 column = 0;
        for (;;) {
            const bool last = readField(column++);
            if (last)
                return;
        }
    }

    // Reads one field; true when it ended its record (or the text).
    bool readField(qint64 column)
    {
        QString field;
        // A quote opens a quoted field only as its first character; further on it is ordinary
        // text.
        if (m_at < m_text.size() && m_text[m_at] == QLatin1Char('"')) {
            ++m_at;
            for (;;) {
                const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_at);
                if (quote < 0) { // an unclosed quote runs to the end, as spreadsheet programs read it
                    field += m_text.mid(m_at);
                    m_at = m_text.size();
                    break;
                }
                field += m_text.mid(m_at, quote - m_at);
                m_at = quote + 1;
                // A doubled quote stands for one: "a""b" reads as a"b. Any other character after a
                // quote ends the quoted part.
                if (m_at < m_text.size() && m_text[m_at] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++m_at;
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or what follows a closing quote up to the separator, is taken as it is.
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (c == m_separator || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                break;
            field += c;
            ++m_at;
        }
        // Checked after unquoting, so a guarded field is recognised with or without quotes around
        // it.
        if (guardedFormula(field))
            field.remove(0, 1);
        m_builder.addCell(column, field);
        // A text ending in a separator still gets its last, empty field: after "a;" the next call
        // starts at the end of the text and returns here.
        if (m_at >= m_text.size())
            return true;
        const QChar ended = m_text[m_at++];
        if (ended == m_separator)
            return false;
        // CR LF is taken as one line end; otherwise the LF would add an empty record after each
        // line.
        if (ended == QLatin1Char('\r') && m_at < m_text.size() && m_text[m_at] == QLatin1Char('\n'))
            ++m_at;
        return true;
    }

    QStringView m_text;
    QChar m_separator;
    SheetBuilder &m_builder;
    qsizetype m_at = 0;
};

} // namespace

QString decode(const QByteArray &bytes)
{
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
        QStringDecoder utf16(startsWith(bytes, "\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16(bytes.mid(2));
    }
    // One invalid sequence anywhere sends the whole content to Windows-1251; the two encodings are
    // never mixed.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return Windows1251::decode(bytes);
}

QChar separatorOf(QStringView text)
{
    const std::array<QChar, 3> candidates{QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so leaves it unchanged.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        for (size_t i = 0; i < candidates.size(); ++i)
            counts[i] += c == candidates[i];
    }
    // On a tie the earlier candidate stays: "a;b,c" counts one each and gives the semicolon, as
    // does a record with no separator at all.
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (counts[i] > counts[best])
            best = i;
    return candidates[best];
}

Sheet read(const QByteArray &content, const QString &path)
{
    SheetBuilder builder(path);
    const QString text = decode(content);
    Records(text, separatorOf(text), builder).read();
    return builder.take({QString()}, 0);
}

} // namespace CsvReader
