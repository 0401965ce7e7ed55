#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// One follow-up of a result as recorded: never changed afterwards; a correction is a new record.
struct FollowUpRecord
{
    qint64 id = 0;      // given by the database
    QString uuid;       // unique; made when recorded
    QString resultUuid; // the result's "Uuid"
    QDate talkDate;
    int decision = 0;
    QDate dueDate;      // null when no date is due
    QString note;
    QString recordedBy;
    QDateTime recordedAt;
};

// The psychologist's follow-up records in the table "FollowUp", beside the results. On a server
// only the operators read or write them: a seat has no right on the table at all.
namespace FollowUpTable {

// Creates the table when it is missing (inside the caller's transaction), with the roles' rights
// on a server.
void establish(Database &db);

// Adds the record unless one with its identifier is there already (then false). Raises StoreError.
bool add(Database &db, const FollowUpRecord &record);
// The records of one result, in the order they were recorded.
QList<FollowUpRecord> forResult(Database &db, const QString &resultUuid);
// Every record, in the order recorded (copies, merges, exports).
QList<FollowUpRecord> all(Database &db);

} // namespace FollowUpTable
