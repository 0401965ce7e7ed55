#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

#include "store/database/Schema.h"

class Database;

// The three tables on a PostgreSQL server, with the same names, fields and meanings as in the
// SQLite file, plus what a shared server needs: a key column "Id" for the register and the
// questions (no view shows it), "NN" from an identity column, the seat that stored each result
// ("StoredBy", filled by the server), a row counter, and two roles.
//
// Roles: members of OperatorRole may do everything with the three tables. Members of SeatRole may
// read the questions, read and add to the register, add results, and read back only the results
// they stored themselves; they change or delete none. The server enforces it (grants plus
// row-level security), not the program.
namespace ServerSchema {

inline constexpr int Version = Schema::Version;
inline constexpr const char *OperatorRole = "ustoyan_operator";
inline constexpr const char *SeatRole = "ustoyan_seat";
inline constexpr const char *VersionTable = "UstoyanSchema";
inline constexpr const char *CountTable = "UstoyanRowCount";
inline constexpr const char *StoredByField = "StoredBy";
inline constexpr const char *KeyField = "Id";

// True when the database already holds any of the program's tables.
bool exists(QSqlDatabase &db);

// Creates the roles (when missing), the tables, the policies and the version, and then runs
// `alsoInTheTransaction` (e.g. loading the questions), all in one transaction. Raises StoreError
// naming `serverName` (or the database), changing nothing, when the tables exist.
void create(QSqlDatabase &db, const QString &serverName = {}, const std::function<void()> &alsoInTheTransaction = {});

// The stored version, or 0 without the version table.
int version(QSqlDatabase &db);

// What a connection learns first, by one statement: the stored version (0 without the version
// table) and whether the connected user is a seat (see isSeat).
struct Facts
{
    int version = 0;
    bool seat = false;
};
Facts facts(QSqlDatabase &db);

// The usual opening of a database at the present version, by one statement: the facts, the write
// probe's answer, the server's identifier and the catalogue, the last two kept in `db`'s session.
// Nothing (and nothing kept) when the statement fails or anything is out of the usual (another
// version, no right to add, a standby): then each is asked alone and fails with its own message.
std::optional<Facts> openAtOnce(Database &db);

// Mends what an earlier version of the program left open to a seat's session (the server's own
// functions, the row counts every seat could read) and adds what it lacked (the session's progress
// table), if the connected role owns it; true when it mended something.
bool secure(QSqlDatabase &db);

// Whether the connected user is a seat (a member of SeatRole who is not an operator).
bool isSeat(QSqlDatabase &db);
// The same as an SQL expression of the session's user.
QString seatTestSql();

} // namespace ServerSchema
