#include "store/platform/SqlDrivers.h"

#include "store/base/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

namespace SqlDrivers {
namespace {

// A driver's parts as the system installs them.
struct Parts
{
    QString purpose;        // what it serves, after "для"
    QString plugin;         // Qt's plugin file
    QString pluginPackage;  // the Debian package that brings the plugin
    QString library;        // the library the plugin needs; empty when it has it built in
    QString libraryName;    // as QLibrary finds it
    int libraryVersion;     // its major version (POSIX), -1 for none
    QString libraryPackage; // the Debian package that brings the library
};

#ifdef Q_OS_WIN
Parts partsOf(const QString &driver)
{
    if (driver == QLatin1String("QPSQL"))
        return {QStringLiteral("сервера PostgreSQL"), QStringLiteral("sqldrivers\\qsqlpsql.dll"), {},
                QStringLiteral("libpq.dll"), QStringLiteral("libpq"), -1, {}};
    return {QStringLiteral("баз данных SQLite"), QStringLiteral("sqldrivers\\qsqlite.dll"), {}, {}, {}, -1, {}};
}

// The program brings every file it needs.
QString install(const QString &)
{
    return QStringLiteral("установите программу заново");
}

QString reinstall(const QString &)
{
    return QStringLiteral("установите программу заново");
}
#else
Parts partsOf(const QString &driver)
{
    if (driver == QLatin1String("QPSQL"))
        return {QStringLiteral("сервера PostgreSQL"), QStringLiteral("libqsqlpsql.so"), QStringLiteral("libqt6sql6-psql"),
                QStringLiteral("libpq.so.5"), QStringLiteral("pq"), 5, QStringLiteral("libpq5")};
    return {QStringLiteral("баз данных SQLite"), QStringLiteral("libqsqlite.so"), QStringLiteral("libqt6sql6-sqlite"),
            QStringLiteral("libsqlite3.so.0"), QStringLiteral("sqlite3"), 0, QStringLiteral("libsqlite3-0")};
}

QString install(const QString &package)
{
    return QStringLiteral("установите пакет %1 (sudo apt install %1)").arg(package);
}

QString reinstall(const QString &package)
{
    return QStringLiteral("установите пакет %1 заново (sudo apt install --reinstall %1)").arg(package);
}
#endif

bool libraryLoads(const Parts &parts)
{
    if (parts.library.isEmpty())
        return true;
    QLibrary library = parts.libraryVersion >= 0 ? QLibrary(parts.libraryName, parts.libraryVersion) : QLibrary(parts.libraryName);
    return library.load(); // stays loaded: the plugin needs it
}

// The plugin's file where Qt looks for it first.
QString pluginFile(const Parts &parts)
{
    for (const QString &folder : QCoreApplication::libraryPaths()) {
        const QString path = QDir(folder).filePath(QStringLiteral("sqldrivers/") + QFileInfo(parts.plugin).fileName());
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

// The library the system's loader could not find for the plugin, as its message names it (POSIX;
// Qt's own message for the failure is lost); empty when the plugin loads or fails otherwise.
QString libraryNotFound(const Parts &parts)
{
#ifdef Q_OS_WIN
    Q_UNUSED(parts);
    return {};
#else
    const QString path = pluginFile(parts);
    if (path.isEmpty())
        return {};
    if (void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {
        ::dlclose(handle);
        return {};
    }
    const char *why = ::dlerror();
    static const QRegularExpression notFound(QStringLiteral("([^\\s:()/]+\\.so[.0-9]*): cannot open shared object file"));
    return notFound.match(QString::fromLocal8Bit(why ? why : "")).captured(1);
#endif
}

} // namespace

QString missing(const QString &driver)
{
    const Parts parts = partsOf(driver);
    if (!QSqlDatabase::isDriverAvailable(driver))
        return QStringLiteral("Нет драйвера Qt для %1 (файл %2): %3.").arg(parts.purpose, parts.plugin, install(parts.pluginPackage));
    QString library = libraryNotFound(parts);
    if (library.isEmpty() && !libraryLoads(parts))
        library = parts.library;
    if (library.isEmpty())
        return QStringLiteral("Драйвер Qt для %1 (файл %2) не загружается: %3.")
            .arg(parts.purpose, parts.plugin, reinstall(parts.pluginPackage));
    // The library the driver is known to need comes with its own package; another comes with the driver's.
    const bool known = !parts.library.isEmpty() && library.section(u'.', 0, 1) == parts.library.section(u'.', 0, 1);
    return QStringLiteral("Нет библиотеки %1, без которой не работает драйвер Qt для %2: %3.")
        .arg(library, parts.purpose, known ? install(parts.libraryPackage) : reinstall(parts.pluginPackage));
}

QSqlDatabase add(const QString &driver, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
    if (db.isValid())
        return db;
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    throw StoreError(missing(driver));
}

} // namespace SqlDrivers
