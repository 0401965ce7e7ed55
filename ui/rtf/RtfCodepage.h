#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QStringDecoder;

namespace Rtf {

// Windows-1251 (Cyrillic) bytes as text; also used for documents that are not rich text.
QString decodeWindows1251(const QByteArray &bytes);

} // namespace Rtf

namespace Rtf::detail {

// Pseudo code pages for the two common picture fonts; their bytes are mapped to
// ordinary Unicode symbols so that the text renders with any font.
inline constexpr int kSymbolCodepage = -2;
inline constexpr int kWingdingsCodepage = -3;

// Windows code page for a \fcharset value; `documentCodepage` for ANSI/default charsets.
int codepageForCharset(int charset, int documentCodepage);

// Decodes byte runs of Windows code pages. Windows-1251 and Windows-1252 use built-in
// tables; other code pages go through QStringDecoder when the platform provides them and
// fall back to Windows-1252 otherwise.
class TextDecoder
{
public:
    TextDecoder();
    ~TextDecoder();
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    QString decode(int codepage, const QByteArray &bytes);

private:
    QStringDecoder *decoderFor(int codepage);

    struct Entry
    {
        int codepage;
        std::unique_ptr<QStringDecoder> decoder; // null when the code page is unavailable
    };
    std::vector<Entry> m_cache;
};

} // namespace Rtf::detail
