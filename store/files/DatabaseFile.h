#pragma once

#include <QString>

// The database of a data folder is one SQLite file of a fixed name in it.
namespace DatabaseFile {

inline constexpr const char *Name = "ustoyan.sqlite";

// The database file of `folder`.
QString in(const QString &folder);

} // namespace DatabaseFile
