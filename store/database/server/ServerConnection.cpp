#include "store/database/server/ServerConnection.h"

#include "store/base/StoreError.h"
#include "store/platform/SqlDrivers.h"

#include <QDir>
#include <QSqlError>

ServerConnection::ServerConnection(const QString &dataFolder, const QString &name)
    : m_settings(required(dataFolder))
    , m_name(name)
{
    m_db = SqlDrivers::add(QStringLiteral("QPSQL"), m_name);
    m_settings.configure(m_db);
    QString settingsAfterOpening; // the tool's connection is never opened again
    if (const QString text = m_settings.open(m_db, settingsAfterOpening); !text.isEmpty()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw StoreError(text);
    }
}

ServerConnection::~ServerConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

ServerSettings ServerConnection::required(const QString &dataFolder)
{
    const std::optional<ServerSettings> settings = ServerSettings::read(dataFolder);
    if (!settings)
        throw StoreError(QStringLiteral("В папке «%1» нет файла настроек сервера «%2».")
                             .arg(QDir::toNativeSeparators(dataFolder), ServerSettings::fileName()));
    return *settings;
}
