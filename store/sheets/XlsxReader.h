#pragma once

#include "store/sheets/Sheet.h"

#include <QByteArray>
#include <QString>

// The cells of one sheet of an Excel workbook (Office Open XML, as Excel 2007 and later,
// LibreOffice and openpyxl write it): shared and inline strings, numbers as text, formulas by
// their cached values, merged cells. `sheet` counts from 0; raises StoreError for a sheet the
// workbook lacks and for every file the bounds refuse.
namespace XlsxReader {
Sheet read(const QByteArray &content, const QString &path, int sheet);
}
