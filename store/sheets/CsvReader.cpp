#include "store/sheets/CsvReader.h"

#include "store/sheets/SheetBuilder.h"

#include <QStringDecoder>

#include <array>

namespace CsvReader {
namespace {

// Windows-1251 from 0x80 to 0xFF (0x98 is unassigned).
constexpr std::array<char16_t, 128> Cp1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

QString fromCp1251(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        text.append(code < 0x80 ? QChar(code) : QChar(Cp1251High[code - 0x80]));
    }
    return text;
}

bool startsWith(const QByteArray &bytes, const char *mark)
{
    return bytes.startsWith(QByteArrayView(mark));
}

bool guardedFormula(QStringView field)
{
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
        if (guardedFormula(field))
            field.remove(0, 1);
        m_builder.addCell(column, field);
        if (m_at >= m_text.size())
            return true;
        const QChar ended = m_text[m_at++];
        if (ended == m_separator)
            return false;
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
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1251(bytes);
}

QChar separatorOf(QStringView text)
{
    const std::array<QChar, 3> candidates{QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        for (size_t i = 0; i < candidates.size(); ++i)
            counts[i] += c == candidates[i];
    }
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
