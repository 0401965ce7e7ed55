#pragma once

#include <QString>

// The register of a data folder written to a spreadsheet file under the headers a personnel
// list is loaded by (Фамилия, Имя, Отчество, В/Ч, Примечание), one row per entry in the order
// they were added: a list goes out and comes back the same.
namespace RegisterExport {

enum class Format { Csv, Xlsx };

// The format a file name asks for by its extension (.csv or .xlsx, any letter case).
bool formatOf(const QString &file, Format &format);

// Writes the register of `folder` (its server when it has a server.ini) to `file`, which
// appears only when complete; returns how many entries were written. Raises StoreError.
qint64 write(const QString &folder, const QString &file, Format format);

// The headers, in their order.
const QStringList &headers();

} // namespace RegisterExport
