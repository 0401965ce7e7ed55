/*
 * Chooses a reader for a list by its bytes first and its suffix second, then passes the content on
 * in memory. read() loads the file once under the size cap; a zip goes to the ODS or XLSX reader
 * even when its name says .csv, and other content needs a .csv or .txt name to be read. What fits
 * no reader ends in a StoreError.
 */
#include "store/sheets/SheetFile.h"

#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"
#include "store/sheets/CsvReader.h"
#include "store/sheets/OdsReader.h"
#include "store/sheets/XlsxReader.h"
#include "store/sheets/ZipArchive.h"

#include <QFileInfo>

namespace SheetFile {
namespace {

// An OpenDocument file names its kind in its first part, stored unpacked.
bool isOpenDocument(const QByteArray &content)
{
    // A zip entry's local header takes 30 bytes and its name follows: the 8 letters of "mimetype"
    // end at 38, where the 46 characters of the stored type begin, provided the entry has no extra
    // field.
    return content.size() > 38 + 46 && content.mid(30, 8) == "mimetype"
           && content.mid(38, 46).startsWith("application/vnd.oasis.opendocument.spreadsheet");
}

} // namespace

Sheet read(const QString &path, int sheet)
{
    const QByteArray content = BoundedFile::read(path, SheetLimits::FileCap);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (ZipArchive::looksLikeZip(content)) {
        if (isOpenDocument(content) || suffix == QLatin1String("ods"))
            return OdsReader::read(content, path, sheet);
        return XlsxReader::read(content, path, sheet);
    }
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) {
        // `sheet` counts from 0 and the message from 1: asking for 2 is refused as sheet 3.
        if (sheet != 0)
            throw StoreError(BoundedFile::refusal(path, QStringLiteral("в файле CSV только один лист, листа %1 в нём нет").arg(sheet + 1)));
        return CsvReader::read(content, path);
    }
    if (content.startsWith("\xD0\xCF\x11\xE0"))
        throw StoreError(BoundedFile::refusal(
            path, QStringLiteral("это книга старого формата Excel 97–2003 (.xls); сохраните её в Excel или LibreOffice как .xlsx")));
    throw StoreError(BoundedFile::refusal(path, QStringLiteral("это не книга XLSX или ODS и не файл CSV")));
}

QString dialogFilter()
{
    return QStringLiteral("Списки (*.xlsx *.ods *.csv *.txt);;Все файлы (*)");
}

} // namespace SheetFile
