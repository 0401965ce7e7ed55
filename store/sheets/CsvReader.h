#pragma once

#include "store/sheets/Sheet.h"

#include <QByteArray>
#include <QString>

// A CSV file as one sheet: UTF-8 with or without a byte-order mark, UTF-16 with one, and
// Windows-1251 (what Excel writes on a Russian Windows) when the bytes are not UTF-8; the
// separator «;», «,» or a tab, whichever the first record holds most of; quotes as RFC 4180
// says. A text that our own export guarded with a leading apostrophe (=, +, -, @, a tab or a
// carriage return after it) reads back without it. Raises StoreError beyond the bounds.
namespace CsvReader {
Sheet read(const QByteArray &content, const QString &path);

// The text of `bytes` in whichever of the encodings above they are in.
QString decode(const QByteArray &bytes);
// The separator the first record of `text` uses.
QChar separatorOf(QStringView text);
} // namespace CsvReader
