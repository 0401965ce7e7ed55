#include "RichTextLoader.h"

#include "DataFolder.h"
#include "MessageBoxes.h"
#include "RtfReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextEdit>

namespace RichTextLoader {
namespace {

// Windows-1251, bytes 0x80 to 0xBF; from 0xC0 on the letters А..я follow in order.
constexpr char16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

QString fromCp1251(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80)
            text.append(QChar(code));
        else if (code < 0xC0)
            text.append(QChar(Cp1251High[code - 0x80]));
        else
            text.append(QChar(char16_t(0x0410 + (code - 0xC0))));
    }
    return text;
}

} // namespace

QString decodePlainText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return fromCp1251(bytes);
}

void load(QTextEdit &view, const QString &fileName, const QString &failureMessage)
{
    view.clear();
    QFile file(DataFolder::path() + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBoxes::showPlain(failureMessage);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        MessageBoxes::showPlain(failureMessage);
        return;
    }
    if (!Rtf::readInto(bytes, *view.document()))
        view.setPlainText(decodePlainText(bytes));
    view.moveCursor(QTextCursor::Start);
}

} // namespace RichTextLoader
