#include "store/database/server/ServerSettings.h"

#include "store/base/StoreError.h"
#include "store/database/PostgresDialect.h"
#include "store/database/server/ServerFailure.h"
#include "store/database/server/ServerStatement.h"
#include "store/files/BoundedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The file libpq reads a password from when none is given, by its own name on each system.
#ifdef Q_OS_WIN
constexpr char PasswordFile[] = "%APPDATA%\\postgresql\\pgpass.conf";
#else
constexpr char PasswordFile[] = "~/.pgpass";
#endif

const QStringList SslModes{QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                           QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

[[noreturn]] void refuse(const QString &file, const QString &why)
{
    throw StoreError(QStringLiteral("Файл настроек сервера «%1» не принят: %2").arg(QDir::toNativeSeparators(file), why));
}

// Keeps one libpq option value safe inside "key=value;key=value": no separators, no quotes.
bool isPlainValue(const QString &value)
{
    for (const QChar c : value)
        if (c == QLatin1Char(';') || c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

std::optional<ServerSettings> ServerSettings::read(const QString &dataFolder)
{
    const QString file = QDir(dataFolder).filePath(fileName());
    if (!QFileInfo::exists(file))
        return std::nullopt;
    BoundedFile::require(file, BoundedFile::SettingsCap);
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        refuse(file, QStringLiteral("его не удалось прочитать."));
    ini.beginGroup(QStringLiteral("server"));
    for (const QString &key : ini.childKeys())
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            refuse(file, QStringLiteral("пароль в нём не хранится; укажите его в файле %1.").arg(QLatin1String(PasswordFile)));
    ServerSettings settings;
    settings.host = ini.value(QStringLiteral("host")).toString().trimmed();
    settings.database = ini.value(QStringLiteral("database")).toString().trimmed();
    settings.user = ini.value(QStringLiteral("user")).toString().trimmed();
    settings.sslMode = ini.value(QStringLiteral("sslmode"), settings.sslMode).toString().trimmed();
    bool ok = true;
    if (ini.contains(QStringLiteral("port")))
        settings.port = ini.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || settings.port <= 0 || settings.port > 65535)
        refuse(file, QStringLiteral("номер порта должен быть числом от 1 до 65535."));
    if (ini.contains(QStringLiteral("connect_timeout")))
        settings.connectTimeout = ini.value(QStringLiteral("connect_timeout")).toInt(&ok);
    if (!ok || settings.connectTimeout < 1)
        refuse(file, QStringLiteral("время ожидания подключения должно быть целым числом секунд."));
    if (settings.database.isEmpty())
        refuse(file, QStringLiteral("не указано имя базы данных (database)."));
    if (!SslModes.contains(settings.sslMode))
        refuse(file, QStringLiteral("неизвестный режим sslmode «%1».").arg(settings.sslMode));
    if (!isPlainValue(settings.sslMode))
        refuse(file, QStringLiteral("недопустимые знаки в параметрах."));
    return settings;
}

QString ServerSettings::displayName() const
{
    const QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    return QStringLiteral("%1:%2/%3").arg(where).arg(port).arg(database);
}

void ServerSettings::configure(QSqlDatabase &db) const
{
    if (!host.isEmpty())
        db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(database);
    if (!user.isEmpty())
        db.setUserName(user);
    db.setConnectOptions(connectOptions() + QStringLiteral(";options='%1'").arg(PostgresDialect::sessionOptions()));
}

QString ServerSettings::connectOptions() const
{
    return QStringLiteral("sslmode=%1;connect_timeout=%2;application_name=%3").arg(sslMode).arg(connectTimeout).arg(applicationName);
}

QString ServerSettings::open(QSqlDatabase &db, QString &settingsAfterOpening) const
{
    if (db.open())
        return {};
    // pgbouncer's refusal names the parameter (older versions) or the setting inside it.
    if (!db.lastError().text().contains(QLatin1String("unsupported startup parameter")))
        return connectionFailure(db.lastError().text());
    db.setConnectOptions(connectOptions());
    if (!db.open())
        return connectionFailure(db.lastError().text());
    QSqlQuery rows;
    QSqlError error;
    if (!ServerStatement::run(db, PostgresDialect::sessionSettingsSql(), {}, rows, error)) {
        db.close();
        return connectionFailure(error.text());
    }
    settingsAfterOpening = PostgresDialect::sessionSettingsSql();
    return {};
}

QString ServerSettings::connectionFailure(const QString &driverText) const
{
    const ServerFailure::Names names{host.isEmpty() ? QStringLiteral("localhost") : host, database, user, connectTimeout};
    return QStringLiteral("Не удалось подключиться к серверу «%1»: %2.")
        .arg(displayName(), ServerFailure::explain(QString(), driverText, names));
}
