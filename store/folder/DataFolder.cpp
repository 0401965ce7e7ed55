#include "store/folder/DataFolder.h"

#include "store/folder/DataFolderLocation.h"


namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}
} // namespace

namespace DataFolder {

QString path()
{
    if (!overridden().isEmpty())
        return overridden();
    return DataFolderLocation::resolve(DataFolderLocation::forRunningProgram());
}

void overrideForTesting(const QString &folder)
{
    overridden() = folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        overridden() += QLatin1Char('/');
}

} // namespace DataFolder
