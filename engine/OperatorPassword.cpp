#include "engine/OperatorPassword.h"

#include "store/base/StoreError.h"
#include "store/crypto/PasswordHash.h"
#include "store/database/Connection.h"
#include "store/database/DatabaseIdentity.h"
#include "store/database/SettingsTable.h"

#include <utility>

namespace {

// The lock looks at the password at every way into the operator's part: a database another
// program holds longer than this is one that cannot be read now.
constexpr int LookMilliseconds = 1000;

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

bool OperatorPassword::Stored::matches(const PasswordText &password) const
{
    return hash && PasswordHash::matches(*hash, password);
}

OperatorPassword::Stored OperatorPassword::read() const
{
    return onDatabase(m_folder, [](Database &db) {
        const Connection::BriefWait brief(db, LookMilliseconds);
        return Stored{SettingsTable::read(db, SettingsTable::OperatorPasswordHash), DatabaseIdentity::of(db).id};
    });
}

void OperatorPassword::requireWritable() const
{
    onDatabase(m_folder, [](Database &db) {
        db.requireWritable(SettingsTable::Table);
        return true;
    });
}

bool OperatorPassword::isSet() const
{
    return storedHash(m_folder).has_value();
}

bool OperatorPassword::matches(const PasswordText &password) const
{
    return Stored{storedHash(m_folder), {}}.matches(password);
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
