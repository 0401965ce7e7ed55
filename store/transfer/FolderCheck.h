#pragma once

#include <QString>
#include <QStringList>

class FolderConnection;

// Whether a data folder's database is sound: SQLite's own integrity check, then the tables and
// fields the program needs and the questionnaire's numbering.
namespace FolderCheck {

struct Report
{
    QStringList problems; // each one Russian sentence; empty when all is well
    QStringList remarks;  // what is worth knowing but not wrong, e.g. an upgrade still to come
    bool sound() const { return problems.isEmpty(); }
};

// Raises StoreError when `folder` is not a data folder at all, or its database cannot be read
// (locked by another program, unreadable).
Report run(const QString &folder);
// The same on a connection already open.
Report run(FolderConnection &connection);

} // namespace FolderCheck
