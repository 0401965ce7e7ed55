#pragma once

#include <QByteArray>

class QTextDocument;

namespace Rtf {

// True when `bytes` opens as Rich Text ("{\rtf" after optional whitespace/BOM); the document is then
// replaced by the formatted content. False (document untouched) when it is not rich text.
bool readInto(const QByteArray &bytes, QTextDocument &document);

} // namespace Rtf
