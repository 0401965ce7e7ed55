#include "store/crypto/PasswordText.h"

#include <sodium.h>

#include <optional>

namespace {

bool continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that starts at bytes[at] and its code point, or nullopt when
// the bytes there are no UTF-8 (a stray continuation byte, an overlong form, a surrogate, beyond
// U+10FFFF, cut off at the end).
struct Sequence
{
    std::size_t length;
    char32_t codePoint;
};

std::optional<Sequence> sequenceAt(const unsigned char *bytes, std::size_t size, std::size_t at)
{
    const unsigned char lead = bytes[at];
    if (lead < 0x80)
        return Sequence{1, lead};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return std::nullopt;
    }
    if (size - at < length || bytes[at + 1] < low || bytes[at + 1] > high)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(bytes[at + i]))
            return std::nullopt;
        codePoint = (codePoint << 6) | (bytes[at + i] & 0x3F);
    }
    return Sequence{length, codePoint};
}

bool highSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool lowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes `codePoint` as UTF-8 at `out`; returns the bytes written.
std::size_t putUtf8(char32_t codePoint, char *out)
{
    if (codePoint < 0x80) {
        out[0] = char(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = char(0xC0 | (codePoint >> 6));
        out[1] = char(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = char(0xE0 | (codePoint >> 12));
        out[1] = char(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = char(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (codePoint >> 18));
    out[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = char(0x80 | (codePoint & 0x3F));
    return 4;
}

} // namespace

PasswordText::PasswordText() : m_bytes(1) {}

PasswordText PasswordText::refused(QString problem)
{
    PasswordText text;
    text.m_problem = std::move(problem);
    return text;
}

QString PasswordText::tooLong()
{
    return QStringLiteral("Пароль длиннее %1 знаков не принимается: введите не больше %1.").arg(MaxLength);
}

QString PasswordText::notUtf8(unsigned char byte, std::size_t position)
{
    return QStringLiteral("Пароль не в кодировке UTF-8: байт 0x%1 на позиции %2.")
        .arg(QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0')))
        .arg(position);
}

QString PasswordText::loneSurrogate(char16_t unit, std::size_t position)
{
    return QStringLiteral("Пароль содержит половину суррогатной пары без второй: 0x%1 на позиции %2.")
        .arg(QString::number(unit, 16).toUpper())
        .arg(position);
}

PasswordText PasswordText::fromUtf8(const char *bytes, std::size_t size)
{
    // Far more bytes than MaxLength characters can take, even decomposed: refused unread.
    if (size > std::size_t(MaxLength) * 16)
        return refused(tooLong());
    const auto *input = reinterpret_cast<const unsigned char *>(bytes);
    SecretMemory units((size + 1) * sizeof(char16_t)); // never more UTF-16 units than bytes
    std::size_t count = 0;
    for (std::size_t at = 0; at < size;) {
        const std::optional<Sequence> sequence = sequenceAt(input, size, at);
        if (!sequence)
            return refused(notUtf8(input[at], at + 1));
        if (sequence->codePoint >= 0x10000) {
            units.units()[count++] = char16_t(0xD800 + ((sequence->codePoint - 0x10000) >> 10));
            units.units()[count++] = char16_t(0xDC00 + ((sequence->codePoint - 0x10000) & 0x3FF));
        } else {
            units.units()[count++] = char16_t(sequence->codePoint);
        }
        at += sequence->length;
    }
    return fromUtf16(units.units(), count);
}

PasswordText PasswordText::fromText(const QString &text)
{
    return fromUtf16(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
}

PasswordText PasswordText::fromUtf16(const char16_t *units, std::size_t size)
{
    if (size > std::size_t(MaxLength) * 16)
        return refused(tooLong());
    for (std::size_t i = 0; i < size; ++i) {
        if (highSurrogate(units[i]) && i + 1 < size && lowSurrogate(units[i + 1]))
            ++i;
        else if (highSurrogate(units[i]) || lowSurrogate(units[i]))
            return refused(loneSurrogate(units[i], i + 1));
    }
    // The characters stay where they are (no copy) until normalisation makes its own, wiped below.
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar *>(units), qsizetype(size));
    QString normal = raw.normalized(QString::NormalizationForm_C);

    PasswordText text;
    text.m_bytes = SecretMemory(std::size_t(normal.size()) * 3 + 1);
    qsizetype characters = 0;
    for (qsizetype i = 0; i < normal.size(); ++i, ++characters) {
        char32_t codePoint = normal.at(i).unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < normal.size()) {
            codePoint = QChar::surrogateToUcs4(normal.at(i).unicode(), normal.at(i + 1).unicode());
            ++i;
        }
        if (!QChar::isSpace(codePoint))
            text.m_blank = false;
        text.m_size += putUtf8(codePoint, text.m_bytes.bytes() + text.m_size);
    }
    SecretMemory::wipe(normal);
    if (characters > MaxLength)
        return refused(tooLong());
    return text;
}

bool PasswordText::sameAs(const PasswordText &other) const
{
    return isValid() && other.isValid() && m_size == other.m_size
           && sodium_memcmp(m_bytes.bytes(), other.m_bytes.bytes(), m_size) == 0;
}
