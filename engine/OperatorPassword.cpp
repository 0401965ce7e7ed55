#include "engine/OperatorPassword.h"

#include "store/base/StoreError.h"
#include "store/crypto/PasswordHash.h"
#include "store/database/Connection.h"
#include "store/database/SettingsTable.h"

#include <utility>

namespace {

// Runs `work` on the folder's database and gives the database back, whatever happens.
template <typename Work>
auto onDatabase(const QString &folder, Work &&work)
{
    Database db = Connection::acquireFolder(folder, SettingsTable::Table);
    try {
        auto outcome = work(db);
        Connection::release(db);
        return outcome;
    } catch (...) {
        Connection::release(db);
        throw;
    }
}

std::optional<QString> storedHash(const QString &folder)
{
    return onDatabase(folder, [](Database &db) { return SettingsTable::read(db, SettingsTable::OperatorPasswordHash); });
}

} // namespace

OperatorPassword::OperatorPassword(QString folder) : m_folder(std::move(folder)) {}

bool OperatorPassword::isSet() const
{
    return storedHash(m_folder).has_value();
}

bool OperatorPassword::matches(const PasswordText &password) const
{
    const std::optional<QString> hash = storedHash(m_folder);
    return hash && PasswordHash::matches(*hash, password);
}

void OperatorPassword::set(const PasswordText &password) const
{
    if (const std::optional<QString> why = refusal(password))
        throw StoreError(*why);
    const QString hash = PasswordHash::make(password);
    onDatabase(m_folder, [&](Database &db) {
        SettingsTable::write(db, SettingsTable::OperatorPasswordHash, hash);
        return true;
    });
}

void OperatorPassword::remove() const
{
    onDatabase(m_folder, [](Database &db) {
        SettingsTable::remove(db, SettingsTable::OperatorPasswordHash);
        return true;
    });
}

std::optional<QString> OperatorPassword::refusal(const PasswordText &password)
{
    if (!password.isValid())
        return password.problem();
    if (password.isBlank())
        return QStringLiteral("Пустой пароль не принимается: введите хотя бы один знак, кроме пробела.");
    return std::nullopt;
}
