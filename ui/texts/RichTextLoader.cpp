/*
 * Carries a document from the data folder to a text view in two steps. read() fetches the bytes
 * and reports a failure itself, so show() can treat an empty optional silently. show() tries rich
 * text first and otherwise limits what decodePlainText() returns.
 */
#include "ui/texts/RichTextLoader.h"

#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"
#include "store/folder/DataFolder.h"
#include "ui/look/MessageBoxes.h"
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
    // UTF-8 goes first because it can be ruled out: the bytes 0xCF 0xF0 are invalid there and fall
    // to Windows-1251.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return Rtf::decodeWindows1251(bytes);
}

std::optional<QByteArray> read(const QString &fileName, const QString &failureMessage)
{
    const QString path = DataFolder::path() + fileName;
    // A missing document gets the window's own message alone; any other refusal adds why.
    if (BoundedFile::check(path, BoundedFile::DocumentCap).problem == BoundedFile::Problem::Missing) {
        MessageBoxes::showPlain(failureMessage);
        return std::nullopt;
    }
    // The file can change or vanish after the check above, so reading can still fail.
    try {
        return BoundedFile::read(path, BoundedFile::DocumentCap);
    } catch (const StoreError &error) {
        MessageBoxes::showPlain(failureMessage + QStringLiteral("\n\n") + error.text());
        return std::nullopt;
    }
}

void show(QTextEdit &view, const std::optional<QByteArray> &document)
{
    view.clear();
    if (!document)
        return;
    if (!Rtf::readInto(*document, *view.document()))
        view.setPlainText(Rtf::displayablePlainText(decodePlainText(*document)));
    view.moveCursor(QTextCursor::Start);
}

} // namespace RichTextLoader
