#pragma once

#include "store/sheets/Sheet.h"

#include <QString>

// A personnel list supplied as a spreadsheet file, read within the bounds of SheetLimits: only
// a regular file (a FIFO or a device is refused at once), at most SheetLimits::FileCap bytes.
// The kind is told by the content (a zip container holding a workbook or an OpenDocument
// spreadsheet), else by the name: .csv and .txt are CSV.
namespace SheetFile {

enum class Kind { Xlsx, Ods, Csv };

// Reads sheet `sheet` (from 0; a CSV file has one). Raises StoreError in Russian naming the
// file and the reason.
Sheet read(const QString &path, int sheet = 0);

// The file dialog's filter of the files read.
QString dialogFilter();

} // namespace SheetFile
