#include "RichTextLoader.h"

#include "DataFolder.h"
#include "MessageBoxes.h"
#include "RtfCodepage.h"
#include "RtfReader.h"
#include "TextLimits.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextEdit>

namespace RichTextLoader {
QString decodePlainText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return Rtf::decodeWindows1251(bytes);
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
        view.setPlainText(Rtf::displayablePlainText(decodePlainText(bytes)));
    view.moveCursor(QTextCursor::Start);
}

} // namespace RichTextLoader
