#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FolderConnection;

// Whether a data folder's database is sound: SQLite's own integrity check, then the tables and
// fields the program needs and the questionnaire's numbering.
namespace FolderCheck {

// How much of one table could still be read.
struct TableRead
{
    QString table;
    qint64 records = 0;
    QString failure; // why it could not be read; empty when it was
};

struct Report
{
    QStringList problems; // each one Russian sentence; empty when all is well
    QStringList remarks;  // what is worth knowing but not wrong, e.g. an upgrade still to come
    bool damaged = false; // the file itself is damaged: restore it from a backup
    QList<TableRead> readable; // the program's tables, where the database could be opened
    bool sound() const { return problems.isEmpty(); }
};

// Raises StoreError when `folder` is not a data folder at all, or its database cannot be read
// (locked by another program, unreadable). A database file that is damaged, even beyond opening,
// is reported, not raised.
Report run(const QString &folder);
// The same on a connection already open.
Report run(FolderConnection &connection);

} // namespace FolderCheck
