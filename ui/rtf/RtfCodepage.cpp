#include "ui/rtf/RtfCodepage.h"

#include "store/base/Windows1251.h"

#include <QList>
#include <QStringDecoder>

namespace Rtf::detail {

namespace {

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
    return Windows1251::character(b);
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
