#include "store/files/DatabaseFile.h"

#include <QDir>

namespace DatabaseFile {

QString in(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(Name));
}

} // namespace DatabaseFile
