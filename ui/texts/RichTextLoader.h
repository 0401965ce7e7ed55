#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QTextEdit;

// Reads a document of the data folder and shows it in a text view, the same way for every window
// that shows one: Rich Text with its formatting, anything else as plain text, with the same limits as rich
// text (long words broken, the size capped) so that no document can hang the program. Only a
// regular file of at most BoundedFile::DocumentCap bytes is read. A file that is missing, refused
// or unreadable leaves the view empty and shows the window's own failure message in a plain
// message box, followed by the reason unless the file is simply missing.
namespace RichTextLoader {

// Read at start-up, so that a failure shows then, whenever the window is made: the document's
// bytes, or nothing once the failure is shown.
std::optional<QByteArray> read(const QString &fileName, const QString &failureMessage);
// The bytes read shown in the view; nothing leaves it empty.
void show(QTextEdit &view, const std::optional<QByteArray> &document);

// Text that is not rich text: UTF-8 when it is valid UTF-8, otherwise the Windows Cyrillic code page.
QString decodePlainText(const QByteArray &bytes);

} // namespace RichTextLoader
