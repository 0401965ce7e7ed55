/*
 * Keeps unsaved examination results as rows of a local SQLite file and later moves them into a
 * result table. Each operation opens the file through withOutbox, which brings the table up to
 * date, runs the work and deals with a damaged file by renaming it. Records are encoded to JSON on
 * the way in and decoded on the way out. Delivery reads the rows first, picks those whose recorded
 * database matches, writes each through ResultWriter and only then deletes its row. A record the
 * table refuses is marked with the reason and stays in the file.
 */
#include "store/keeping/ResultOutbox.h"

#include "store/base/Fields.h"
#include "store/base/Plural.h"
#include "store/base/StoreError.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/files/LocalSqliteFile.h"
#include "store/files/PrivateFiles.h"
#include "store/files/UserDataFolder.h"
#include "store/keeping/ResultWriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The static sits inside a function and is handed out by reference, so it exists before its first
// use and the override can assign to it. Empty means no override.
QString &overriddenPath()
{
    static QString path;
    return path;
}

// These words are stored inside the kept records, so changing one would make rows already on disk
// decode as text. encode and decode pick them by index: 0 text, 1 integer, 2 date.
const QString Kind[] = {QStringLiteral("text"), QStringLiteral("integer"), QStringLiteral("date")};

// Turns the fields into an array of [name, kind, text] triples, which keeps the recording order. A
// date of 5 March 2024 in a field D becomes ["D","date","2024-03-05"], and the integer 12 becomes
// "12" with the kind "integer". Writing numbers as text keeps every digit of a 64-bit value, which
// a JSON double could not. A value of another type is kept as its text.
QByteArray encode(const PendingResult &result)
{
    QJsonArray fields;
    for (const auto &[name, value] : result.fields) {
        const int type = value.typeId();
        const bool isDate = type == QMetaType::QDate;
        const bool isNumber = type == QMetaType::Int || type == QMetaType::LongLong;
        fields.append(QJsonArray{name, isDate ? Kind[2] : isNumber ? Kind[1] : Kind[0],
                                 isDate ? value.toDate().toString(Qt::ISODate) : value.toString()});
    }
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

// Reverses encode, with integers coming back as 64-bit whatever their width was. A record that is
// not a valid JSON array gives a result with no fields rather than an error; ResultWriter then
// refuses it as incomplete, and delivery sets it aside.
PendingResult decode(const QString &uuid, const QByteArray &record)
{
    PendingResult result{uuid, {}};
    for (const QJsonValue &entry : QJsonDocument::fromJson(record).array()) {
        const QJsonArray field = entry.toArray();
        const QString kind = field.at(1).toString();
        const QString text = field.at(2).toString();
        const QVariant value = kind == Kind[2] ? QVariant(QDate::fromString(text, Qt::ISODate))
                               : kind == Kind[1] ? QVariant(text.toLongLong())
                                                 : QVariant(text);
        result.fields.append({field.at(0).toString(), value});
    }
    return result;
}

// "1 результат обследования ожидает", "3 результата обследования ожидают".
QString resultsWaiting(int count)
{
    return QStringLiteral("%1 обследования %2")
        .arg(Plural::counted(count, {QStringLiteral("результат"), QStringLiteral("результата"), QStringLiteral("результатов")}),
             Plural::agreeing(count, QStringLiteral("ожидает"), QStringLiteral("ожидают")));
}

// The outbox file cannot be used: `damaged` when it is no database, is corrupt or cannot be
// written (it is then set aside), else a passing fault such as another program holding it.
using OutboxFault = LocalSqliteFile::Fault;

// The outbox file for the length of one operation, its table brought up to date.
class OutboxConnection
{
public:
    // The file is opened in the initializer, before the table is touched. The CREATE does nothing
    // to a table that exists already, so a table with fewer columns gets the missing ones from
    // addColumns.
    OutboxConnection(const QString &filePath, bool create)
        : m_file(open(filePath, create))
    {
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS Kept (Seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "Uuid TEXT NOT NULL UNIQUE, Record TEXT NOT NULL)"));
        addColumns();
    }

    QSqlQuery run(const QString &sql, const QVariantList &values = {}) { return m_file->run(sql, values); }

private:
    static std::unique_ptr<LocalSqliteFile> open(const QString &filePath, bool create)
    {
        const QString folder = QFileInfo(filePath).absolutePath();
        if (create && !PrivateFiles::makeFolder(folder))
            throw OutboxFault{QStringLiteral("не удалось создать папку «%1»").arg(QDir::toNativeSeparators(folder))};
        // The connection name contains the path, so connections to different outbox files get
        // different names. The wait of 5000 milliseconds gives another program holding the file
        // time to let go.
        return std::make_unique<LocalSqliteFile>(filePath, QStringLiteral("ustoyan-outbox:") + filePath,
                                                 LocalSqliteFile::Options{.busyMilliseconds = 5000});
    }

    // Outboxes of earlier versions hold the records only.
    void addColumns()
    {
        // Only columns that are absent are added, so opening the file repeatedly changes nothing.
        // Rows already there get NULL in a new column, which entries reads as empty text: database
        // not recorded, or not set aside.
        QStringList present;
        QSqlQuery columns = run(QStringLiteral("SELECT name FROM pragma_table_info('Kept')"));
        while (columns.next())
            present << columns.value(0).toString();
        for (const QString &column : {QStringLiteral("DatabaseId"), QStringLiteral("DatabaseName"), QStringLiteral("SetAside"),
                                      QStringLiteral("DatabasePlace")})
            if (!present.contains(column))
                run(QStringLiteral("ALTER TABLE Kept ADD COLUMN %1 TEXT").arg(column));
    }

    std::unique_ptr<LocalSqliteFile> m_file;
};

// Moves a damaged outbox file aside under a name of its own; the text tells the user where.
QString setAsideDamaged(const QString &filePath, const QString &detail)
{
    // Milliseconds in the name keep two files set aside within one second apart: outbox.sqlite
    // becomes, for example, outbox.sqlite.damaged-20240305-140709-123.
    const QString aside = filePath + QStringLiteral(".damaged-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // An empty text tells withOutbox that the rename failed; it then raises the original fault
    // instead of carrying on.
    if (!LocalSqliteFile::setAside(filePath, aside))
        return {};
    return QStringLiteral("Файл отложенных результатов «%1» повреждён или недоступен для записи (%2). "
                          "Он переименован в «%3» и сохранён без изменений; создан новый файл.")
        .arg(QDir::toNativeSeparators(filePath), detail, QDir::toNativeSeparators(aside));
}

StoreError outboxError(const QString &detail)
{
    return StoreError(QStringLiteral("Не удалось сохранить результат обследования для последующей записи: %1").arg(detail));
}

// Runs `work` on the outbox; a damaged file is set aside (told in `notices`) and, when
// `again` is true, `work` runs once more on a new one. A fault that remains is raised.
template <typename Work>
void withOutbox(const QString &filePath, bool create, bool again, QStringList *notices, Work &&work)
{
    try {
        OutboxConnection outbox(filePath, create);
        work(outbox);
        return;
    } catch (const OutboxFault &fault) {
        // A passing fault must not cost the user the outbox, so the file is left in place and the
        // fault is raised. The same goes when there is no file to move.
        if (!fault.damaged || !QFileInfo::exists(filePath))
            throw outboxError(fault.detail);
        const QString notice = setAsideDamaged(filePath, fault.detail);
        if (notice.isEmpty())
            throw outboxError(fault.detail);
        if (notices)
            notices->append(notice);
        // Readers and delivery pass false: a new file would hold none of the rows they want. They
        // return normally with whatever the work gathered before the fault, and the notice is the
        // only sign of it.
        if (!again)
            return;
    }
    // The file has just been moved away, so this attempt must be allowed to create one. A second
    // fault is raised whatever its kind, which prevents an endless round of renaming.
    try {
        OutboxConnection outbox(filePath, true);
        work(outbox);
    } catch (const OutboxFault &fault) {
        throw outboxError(fault.detail);
    }
}

} // namespace

ResultOutbox::ResultOutbox(QString filePath)
    : m_filePath(std::move(filePath))
{
}

ResultOutbox ResultOutbox::standard()
{
    if (overriddenPath().isEmpty()) {
        // Initializing a local static runs the move once per process, even with several threads
        // calling. It yields true after a failure too, so a failed move is not tried again until
        // the program restarts. With an overridden path the block is skipped, and tests leave the
        // user's real files alone.
        static const bool adopted = [] {
            try {
                adopt(UserDataFolder::earlierOutboxPath(), standardPath());
            } catch (const StoreError &) {
                // The old outbox stays where it was, for the next start.
            }
            return true;
        }();
        Q_UNUSED(adopted);
    }
    return ResultOutbox(standardPath());
}

QString ResultOutbox::standardPath()
{
    if (!overriddenPath().isEmpty())
        return overriddenPath();
    return QDir(UserDataFolder::path()).filePath(QStringLiteral("outbox.sqlite"));
}

void ResultOutbox::overridePathForTesting(const QString &filePath)
{
    overriddenPath() = filePath;
}

void ResultOutbox::keep(const PendingResult &result, const DatabaseIdentity &database, QStringList *notices) const
{
    // Uuid is unique in the table, so keeping the same result again is ignored and the first row
    // stays as it was. That also makes the insert fit to be repeated after a damaged file is
    // replaced.
    withOutbox(m_filePath, true, true, notices, [&](OutboxConnection &outbox) {
        outbox.run(QStringLiteral("INSERT OR IGNORE INTO Kept (Uuid, Record, DatabaseId, DatabaseName, DatabasePlace) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {result.uuid, encode(result), database.id, database.name, database.place});
    });
}

QList<KeptResult> ResultOutbox::entries(QStringList *notices) const
{
    QList<KeptResult> kept;
    // Checked first so that merely looking for kept results does not create an outbox file.
    if (!QFileInfo::exists(m_filePath))
        return kept;
    withOutbox(m_filePath, false, false, notices, [&](OutboxConnection &outbox) {
        QSqlQuery query = outbox.run(
            QStringLiteral("SELECT Uuid, Record, DatabaseId, DatabaseName, SetAside, DatabasePlace FROM Kept ORDER BY Seq"));
        // The columns are read by position: 4 is the set-aside reason and 5 the place, so the
        // identity takes 2, 3 and 5. A change to the SELECT list must be matched here.
        while (query.next())
            kept.append({decode(query.value(0).toString(), query.value(1).toByteArray()),
                         {query.value(2).toString(), query.value(3).toString(), query.value(5).toString()},
                         query.value(4).toString()});
    });
    return kept;
}

QList<PendingResult> ResultOutbox::pending() const
{
    QList<PendingResult> results;
    for (const KeptResult &entry : entries())
        if (entry.setAside.isEmpty())
            results.append(entry.result);
    return results;
}

bool ResultOutbox::holds(const QString &uuid) const
{
    // Set-aside results count too, since their rows are still in the file.
    const QList<KeptResult> kept = entries();
    return std::any_of(kept.begin(), kept.end(), [&](const KeptResult &entry) { return entry.result.uuid == uuid; });
}

QString ResultOutbox::databaseKey(const DatabaseIdentity &database)
{
    // The line break keeps identifier and place apart, so "ab" with "c" and "a" with "bc" give
    // different keys. The name stands in only when no place is known.
    if (!database.isKnown())
        return QString(); // one group: the database was not recorded
    const QString place = database.knownPlace();
    return database.id + QLatin1Char('\n') + (place.isEmpty() ? database.name : place);
}

// Does the work of the three public delivery methods, which differ in how they choose results and
// in whether a database fault is raised. The count covers rows removed from the outbox, including
// results the table held already, because the answer of ResultWriter::write is not consulted.
int ResultOutbox::deliver(const Intended &intended, TableCursor &results, QStringList *notices, bool raise) const
{
    // The rows are collected before any is changed, so the updates and deletes below do not run
    // under an open SELECT, and the outbox is not opened a second time when nothing matches.
    QList<KeptResult> waiting;
    for (const KeptResult &entry : entries(notices))
        if (entry.setAside.isEmpty() && intended(entry.database))
            waiting.append(entry);
    if (waiting.isEmpty())
        return 0;
    int delivered = 0;
    withOutbox(m_filePath, false, false, notices, [&](OutboxConnection &outbox) {
        for (const KeptResult &entry : waiting) {
            try {
                // The cursor is asked to stay where it stood, because the user may be looking at
                // another result during delivery.
                ResultWriter::write(results, entry.result, ResultWriter::Placement::WhereItStood);
            } catch (const ResultWriter::RefusedRecord &refused) {
                // RefusedRecord derives from StoreError, so its handler has to come first;
                // otherwise one unstorable record would stop the whole delivery. The stored reason
                // makes later deliveries skip this row, so it is reported once.
                outbox.run(QStringLiteral("UPDATE Kept SET SetAside = ? WHERE Uuid = ?"), {refused.text(), entry.result.uuid});
                if (notices)
                    notices->append(QStringLiteral("Результат обследования «%1» из отложенных нельзя записать в базу данных «%2»: %3. "
                                                   "Он оставлен в файле «%4»; остальные результаты записываются.")
                                        .arg(entry.result.value(ResultField::F).toString(), entry.database.name,
                                             refused.text(), QDir::toNativeSeparators(m_filePath)));
                continue;
            } catch (const StoreError &) {
                // A database fault would probably meet the next results as well, so the loop ends
                // here. Rows delivered before it are already deleted, while this one and those
                // after it stay kept. Without `raise`, the caller still gets the count so far.
                if (raise)
                    throw;
                return;
            }
            // The row goes only after the write has returned. If the program stops in between, the
            // row is still there and the next delivery offers the same identifier again.
            outbox.run(QStringLiteral("DELETE FROM Kept WHERE Uuid = ?"), {entry.result.uuid});
            ++delivered;
        }
    });
    return delivered;
}

int ResultOutbox::deliverTo(TableCursor &results, QStringList *notices) const
{
    if (!QFileInfo::exists(m_filePath))
        return 0;
    // An open database without a known identity matches nothing, so results are not handed to a
    // database that cannot be told apart from others.
    const DatabaseIdentity here = CursorIdentity::of(results);
    if (!here.isKnown())
        return 0;
    return deliver([&](const DatabaseIdentity &meant) { return meant.sameAs(here); }, results, notices, true);
}

int ResultOutbox::tryDeliverTo(TableCursor &results, QStringList *notices) const noexcept
{
    if (!results.isOpen() || !QFileInfo::exists(m_filePath))
        return 0;
    // The identity lookup is inside the try as well, since an exception leaving a noexcept
    // function would end the program.
    try {
        const DatabaseIdentity here = CursorIdentity::of(results);
        if (!here.isKnown())
            return 0;
        return deliver([&](const DatabaseIdentity &meant) { return meant.sameAs(here); }, results, notices, false);
    } catch (...) {
        return 0;
    }
}

int ResultOutbox::deliverInstead(const DatabaseIdentity &intended, TableCursor &results, QStringList *notices) const
{
    // Comparing keys rather than identities lets an unknown `intended` work: its key is empty and
    // matches exactly the results whose database was not recorded.
    const QString key = databaseKey(intended);
    return deliver([&](const DatabaseIdentity &meant) { return databaseKey(meant) == key; }, results, notices, true);
}

QStringList ResultOutbox::waitingElsewhere(const DatabaseIdentity &here) const
{
    struct Waiting
    {
        DatabaseIdentity database;
        int count = 0;
    };
    // The map finds a group by key but sorts by it, so `order` remembers the keys as they first
    // appear. With results for databases B, A, B the lines come out as B with 2, then A with 1.
    std::map<QString, Waiting> waiting; // by database and place
    QStringList order;
    for (const KeptResult &entry : entries()) {
        if (!entry.setAside.isEmpty() || entry.database.sameAs(here))
            continue;
        const QString key = databaseKey(entry.database);
        Waiting &group = waiting[key];
        // The count is zero only for a group just created by the lookup, so its database and
        // position are recorded once.
        if (group.count++ == 0) {
            group.database = entry.database;
            order.append(key);
        }
    }
    QStringList lines;
    for (const QString &key : order) {
        const Waiting &group = waiting[key];
        // The unknown database is tested first, because the other two messages need a name to
        // show.
        if (!group.database.isKnown())
            lines << QStringLiteral("%1 записи в базу данных, которую прежняя версия программы не запомнила; "
                                    "%2 можно записать командой «ustoyan-bd outbox --deliver-to ПАПКА».")
                         .arg(resultsWaiting(group.count), Plural::agreeing(group.count, QStringLiteral("его"), QStringLiteral("их")));
        else if (group.database.looksLikeCopyOf(here))
            lines << QStringLiteral("%1 записи в базу данных «%2». Открытая база данных «%3» похожа на её копию "
                                    "(скопированная или перенесённая папка, восстановленная резервная копия), "
                                    "поэтому сюда ничего не записано. Если эти результаты должны быть здесь, "
                                    "запишите их командой «ustoyan-bd outbox --deliver-to ПАПКА».")
                         .arg(resultsWaiting(group.count), group.database.name, here.name);
        else
            lines << QStringLiteral("%1 записи в базу данных «%2»; %3, когда программа откроет эту базу данных.")
                         .arg(resultsWaiting(group.count), group.database.name,
                              Plural::agreeing(group.count, QStringLiteral("он будет записан"), QStringLiteral("они будут записаны")));
    }
    return lines;
}

void ResultOutbox::adopt(const QString &oldPath, const QString &newPath)
{
    // Nothing to move, or both paths lead to the same file. The second test matters: without it
    // the file would be merged into itself and then removed at the end.
    if (!QFileInfo::exists(oldPath) || QFileInfo(oldPath) == QFileInfo(newPath))
        return;
    if (!PrivateFiles::makeFolder(QFileInfo(newPath).absolutePath()))
        throw outboxError(QStringLiteral("не удалось создать папку «%1»").arg(QFileInfo(newPath).absolutePath()));
    if (!QFileInfo::exists(newPath)) {
        // With no file at the new path a rename is enough and keeps the rows as they are. The file
        // then gets private permissions, as it may come from a folder with different ones.
        if (!QFile::rename(oldPath, newPath))
            throw outboxError(QStringLiteral("не удалось перенести «%1»").arg(oldPath));
        PrivateFiles::makePrivate(newPath);
        return;
    }
    // Both exist: every result of the old one joins the new one, then the old one goes.
    try {
        // The connection closes at the end of the try block, before the file is attached below. It
        // is needed because the copy names columns that an older table may not have yet.
        OutboxConnection old(oldPath, false); // brings its columns up to date
    } catch (const OutboxFault &fault) {
        throw outboxError(fault.detail);
    }
    withOutbox(newPath, true, true, nullptr, [&](OutboxConnection &outbox) {
        outbox.run(QStringLiteral("ATTACH DATABASE ? AS earlier"), {oldPath});
        // Rows whose identifier is already in the new outbox are ignored. The others get new Seq
        // values in their old order, so they follow the rows already there and remain oldest first
        // among themselves.
        outbox.run(QStringLiteral("INSERT OR IGNORE INTO Kept (Uuid, Record, DatabaseId, DatabaseName, SetAside) "
                                  "SELECT Uuid, Record, DatabaseId, DatabaseName, SetAside FROM earlier.Kept ORDER BY Seq"));
        outbox.run(QStringLiteral("DETACH DATABASE earlier"));
    });
    // Reached only when the copy raised nothing; after a failure the old file still holds its
    // rows.
    QFile::remove(oldPath);
}
