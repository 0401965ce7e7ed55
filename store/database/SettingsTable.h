#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

class Database;

// Settings that belong to a database rather than to one computer (so every copy of the program
// that opens the database, and every seat of a server, shares them, and a backup keeps them):
// named texts in the table "UstoyanSettings". On a server every role of the program reads them;
// only the operators (the psychologist) add, change or delete them.
namespace SettingsTable {

inline constexpr QLatin1String Table{"UstoyanSettings"};
inline constexpr QLatin1String NameField{"Name"};
inline constexpr QLatin1String ValueField{"Value"};

// The operator's password as its hash (store/PasswordHash); absent when no password is set.
inline constexpr QLatin1String OperatorPasswordHash{"OperatorPasswordHash"};

// Creates the table when it is missing (inside the caller's transaction), with the roles' rights
// on a server.
void establish(Database &db);

// The setting's value; nullopt when it is not set or the database has no such table yet.
std::optional<QString> read(Database &db, const QString &name);
// Sets or replaces the value; raises StoreError when the database refuses (a seat on a server).
void write(Database &db, const QString &name, const QString &value);
// Removes the setting (nothing when it is not set).
void remove(Database &db, const QString &name);

} // namespace SettingsTable
