#pragma once

#include "store/sheets/Sheet.h"

#include <QByteArray>
#include <QString>

// The cells of one sheet of an OpenDocument spreadsheet (LibreOffice's .ods): rows and cells
// repeated (an empty row repeated to the sheet's end costs nothing), merged cells, numbers by
// their stored value. `sheet` counts from 0; raises StoreError for a sheet the file lacks and
// for every file the bounds refuse.
namespace OdsReader {
Sheet read(const QByteArray &content, const QString &path, int sheet);
}
