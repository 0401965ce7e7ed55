/*
 * Tells where the data folder and its database file are, putting a test override ahead of the
 * location found for the running program.
 */
#include "store/DataFolder.h"

#include "store/DataFolderLocation.h"

#include <QDir>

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

QString databaseFile(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(DatabaseFileName));
}

// An empty folder lifts the override, since path() tests for emptiness.
void overrideForTesting(const QString &folder)
{
    overridden() = folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        overridden() += QLatin1Char('/');
}

} // namespace DataFolder
