#include "ui/rtf/RtfCodepage.h"

#include <QList>
#include <QStringDecoder>

namespace Rtf::detail {

namespace {

// Bytes 0x80..0xFF of Windows-1251 (Cyrillic).
constexpr char16_t kCp1251[128] = {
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

// Bytes 0x80..0x9F of Windows-1252 (Western); 0xA0..0xFF equal Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

char16_t cp1252(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kCp1252High[b - 0x80];
    return char16_t(b);
}

// The few Symbol font glyphs that documents use as list markers and arrows.
char16_t symbolFont(unsigned char b)
{
    switch (b) {
    case 0xB7: return 0x2022; // bullet
    case 0xA7: return 0x2663;
    case 0xA8: return 0x2666;
    case 0xA9: return 0x2665;
    case 0xAA: return 0x2660;
    case 0xAE: return 0x2192;
    case 0xDE: return 0x21D2;
    case 0xD7: return 0x22C5;
    case 0x2D: return 0x2212;
    default: return cp1252(b);
    }
}

char16_t wingdingsFont(unsigned char b)
{
    switch (b) {
    case 0x20: return 0x0020;
    case 0x6C: return 0x25CF;
    case 0x6E: return 0x25A0;
    case 0x71: return 0x2751;
    case 0x75: return 0x25C6;
    case 0x76: return 0x2756;
    case 0x9F: return 0x2022;
    case 0xA7: return 0x25AA;
    case 0xD8: return 0x27A2;
    case 0xFB: return 0x2717;
    case 0xFC: return 0x2713;
    default: return b < 0x20 ? char16_t(b) : char16_t(0x2022);
    }
}

QString decodeWithTable(const QByteArray &bytes, char16_t (*map)(unsigned char))
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = map(static_cast<unsigned char>(bytes[i]));
    return out;
}

char16_t cp1251(unsigned char b)
{
    return b < 0x80 ? char16_t(b) : kCp1251[b - 0x80];
}

constexpr std::size_t kMaxCachedDecoders = 8;

} // namespace

int codepageForCharset(int charset, int documentCodepage)
{
    switch (charset) {
    case 2: return kSymbolCodepage;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return documentCodepage; // 0 (ANSI), 1 (default) and anything unknown
    }
}

TextDecoder::TextDecoder() = default;
TextDecoder::~TextDecoder() = default;

QStringDecoder *TextDecoder::decoderFor(int codepage)
{
    for (const Entry &e : m_cache) {
        if (e.codepage == codepage)
            return e.decoder.get();
    }
    if (m_cache.size() >= kMaxCachedDecoders)
        return nullptr;

    QList<QByteArray> names;
    switch (codepage) {
    case 10000: names << "macintosh"; break;
    case 20866: names << "KOI8-R"; break;
    case 21866: names << "KOI8-U"; break;
    case 65001: names << "UTF-8"; break;
    case 932: names << "Shift_JIS"; break;
    case 936: names << "GBK"; break;
    case 949: names << "windows-949" << "EUC-KR"; break;
    case 950: names << "Big5"; break;
    default: break;
    }
    if (codepage >= 28591 && codepage <= 28599)
        names << "ISO-8859-" + QByteArray::number(codepage - 28590);
    names << "windows-" + QByteArray::number(codepage) << "cp" + QByteArray::number(codepage)
          << "ibm-" + QByteArray::number(codepage);

    std::unique_ptr<QStringDecoder> decoder;
    if (codepage > 0 && codepage < 100000) {
        for (const QByteArray &name : std::as_const(names)) {
            auto candidate = std::make_unique<QStringDecoder>(name.constData(),
                                                              QStringConverter::Flag::Stateless);
            if (candidate->isValid()) {
                decoder = std::move(candidate);
                break;
            }
        }
    }
    QStringDecoder *raw = decoder.get();
    m_cache.push_back(Entry{codepage, std::move(decoder)});
    return raw;
}

QString TextDecoder::decode(int codepage, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    switch (codepage) {
    case 1251: return decodeWithTable(bytes, cp1251);
    case 1252: return decodeWithTable(bytes, cp1252);
    case kSymbolCodepage: return decodeWithTable(bytes, symbolFont);
    case kWingdingsCodepage: return decodeWithTable(bytes, wingdingsFont);
    default: break;
    }
    if (QStringDecoder *decoder = decoderFor(codepage)) {
        decoder->resetState();
        QString out = decoder->decode(bytes);
        decoder->resetState();
        return out;
    }
    return decodeWithTable(bytes, cp1252);
}

} // namespace Rtf::detail

QString Rtf::decodeWindows1251(const QByteArray &bytes)
{
    return detail::TextDecoder().decode(1251, bytes);
}
