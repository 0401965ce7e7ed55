#pragma once

#include <QString>

class QTextEdit;

// Loads a document of the data folder into a text view, the same way for every window that shows
// one: Rich Text with its formatting, anything else as plain text, with the same limits as rich
// text (long words broken, the size capped) so that no document can hang the program. Only a
// regular file of at most BoundedFile::DocumentCap bytes is read. A file that is missing, refused
// or unreadable leaves the view empty and shows the window's own failure message in a plain
// message box, followed by the reason unless the file is simply missing.
namespace RichTextLoader {

void load(QTextEdit &view, const QString &fileName, const QString &failureMessage);

// Text that is not rich text: UTF-8 when it is valid UTF-8, otherwise the Windows Cyrillic code page.
QString decodePlainText(const QByteArray &bytes);

} // namespace RichTextLoader
