#pragma once

#include "store/database/DatabaseIdentity.h"
#include "store/keeping/PendingResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TableCursor;

// A result in the outbox: the record, the database it was meant for, and, when it can never be
// stored as it is, why it was set aside (it stays kept, and holds up no other result).
struct KeptResult
{
    PendingResult result;
    DatabaseIdentity database; // an empty id: kept by an earlier version, database not recorded;
                               // an empty place: kept by a version that recorded the name only
    QString setAside;          // empty while it waits for its database
};

// Results that could not be stored, kept in a small SQLite file of the user's own folder until
// their own database takes them. Each is delivered exactly once and only into the database it
// was meant for, at the place it was meant for (see DatabaseIdentity: a copy of that database
// takes nothing by itself): it is inserted unless a result with its identifier is already there,
// and only then removed from the outbox, so a crash between the two steps cannot duplicate it.
//
// A damaged or unwritable outbox file is renamed aside ("outbox.sqlite.damaged-<time>"), never
// deleted, and a new one is made; what happened is told through the `notices` lists.
class ResultOutbox
{
public:
    explicit ResultOutbox(QString filePath);

    // The outbox of the user's own folder ("outbox.sqlite"), unless tests redirect it. The first
    // call moves an outbox of the program's earlier place into it.
    static ResultOutbox standard();
    static QString standardPath();
    static void overridePathForTesting(const QString &filePath); // empty: the real one again

    QString filePath() const { return m_filePath; }

    // Keeps `result` for `database`. Raises StoreError when neither this file nor a new one in
    // its place can be written.
    void keep(const PendingResult &result, const DatabaseIdentity &database, QStringList *notices = nullptr) const;

    // Every kept result, oldest first; empty when there is no outbox file.
    QList<KeptResult> entries(QStringList *notices = nullptr) const;
    // The results waiting for a database (not set aside), oldest first.
    QList<PendingResult> pending() const;
    // Whether a result with the identifier `uuid` is kept (set aside or not).
    bool holds(const QString &uuid) const;

    // Stores the kept results meant for the database of the open `results`, at its place, and
    // removes them from the outbox; returns how many left it. A result that can never be stored is set aside and
    // reported once (in `notices`), and the others go on. A fault of the database stops the
    // delivery (raised), keeping that result and those after it.
    int deliverTo(TableCursor &results, QStringList *notices = nullptr) const;
    // The same for a timer or the start-up: a fault of the database leaves the rest kept for the
    // next try and raises nothing; a closed cursor is left alone.
    int tryDeliverTo(TableCursor &results, QStringList *notices = nullptr) const noexcept;

    // Stores every kept result meant for `intended` at its place (an empty id: those whose
    // database was not recorded) into the database of `results`, whatever it is: the operator's
    // decision when that database is gone for good or moved. Set-aside results are left alone.
    int deliverInstead(const DatabaseIdentity &intended, TableCursor &results, QStringList *notices = nullptr) const;

    // One line for each other database (or the same one at another place) that has results
    // waiting for it, for telling at start-up: "3 результата ожидают записи в базу данных «…»";
    // when `here` looks like a copy of it, the line says so and how to store them here.
    QStringList waitingElsewhere(const DatabaseIdentity &here) const;

    // Moves the outbox `oldPath` to `newPath`; when both exist, the old one's results join the
    // new one's (none dropped) and the old file is removed. Raises StoreError when it fails.
    static void adopt(const QString &oldPath, const QString &newPath);

    // What tells the kept results of one database at one place from the others: its identifier
    // and its place (or, when not even the name leads to a place, the name); empty for those whose
    // database was not recorded.
    static QString databaseKey(const DatabaseIdentity &database);

private:
    using Intended = std::function<bool(const DatabaseIdentity &meant)>;
    int deliver(const Intended &intended, TableCursor &results, QStringList *notices, bool raise) const;

    QString m_filePath;
};
