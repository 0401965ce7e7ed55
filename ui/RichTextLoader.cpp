#include "ui/RichTextLoader.h"

#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"
#include "store/folder/DataFolder.h"
#include "ui/MessageBoxes.h"
#include "ui/rtf/RtfCodepage.h"
#include "ui/rtf/RtfReader.h"
#include "ui/rtf/TextLimits.h"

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
    const QString path = DataFolder::path() + fileName;
    // A missing document gets the window's own message alone; any other refusal adds why.
    if (BoundedFile::check(path, BoundedFile::DocumentCap).problem == BoundedFile::Problem::Missing) {
        MessageBoxes::showPlain(failureMessage);
        return;
    }
    QByteArray bytes;
    try {
        bytes = BoundedFile::read(path, BoundedFile::DocumentCap);
    } catch (const StoreError &error) {
        MessageBoxes::showPlain(failureMessage + QStringLiteral("\n\n") + error.text());
        return;
    }
    if (!Rtf::readInto(bytes, *view.document()))
        view.setPlainText(Rtf::displayablePlainText(decodePlainText(bytes)));
    view.moveCursor(QTextCursor::Start);
}

} // namespace RichTextLoader
