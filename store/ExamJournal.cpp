/*
 * Keeps the progress of an examination in an SQLite file of its own, so that an interrupted one
 * can be found and continued. Starting builds a file complete with its head, while resuming reads
 * an existing one and raises its resumption count; both hand back an object that holds the file
 * exclusively and appends answers until it is closed or discarded. Reading and searching need no
 * such object: they use short-lived connections and tell a file that is merely locked from one
 * that is damaged.
 */
#include "store/ExamJournal.h"

#include "store/UserDataFolder.h"

#include "store/StoreError.h"
#include "store/platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

// Written to Head and compared on reading. readFile refuses any other number, and findAll then
// sets the file aside, so raising it affects journals already on disk.
constexpr int FormatVersion = 1;
const QString FilePrefix = QStringLiteral("exam-");
const QString FileSuffix = QStringLiteral(".sqlite");
// Added after FileSuffix, so neither unfinished nor damaged files match the exam-*.sqlite pattern
// of findAll.
const QString NewSuffix = QStringLiteral(".new");
const QString DamagedSuffix = QStringLiteral(".damaged");
const QString TimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// SQLite's result codes for a file another connection holds.
const QString Busy = QStringLiteral("5");
const QString Locked = QStringLiteral("6");

QString &overriddenFolder()
{
    static QString folder;
    return folder;
}

// The order of the Head columns matters, because begin() inserts its values by position. Seq is an
// INTEGER PRIMARY KEY, which SQLite numbers itself when an insert leaves it out.
const QStringList CreateStatements{
    QStringLiteral("CREATE TABLE Head (Version INTEGER NOT NULL, Surname TEXT, FirstName TEXT, Patronymic TEXT, "
                   "Unit TEXT, Note TEXT, DatabaseId TEXT NOT NULL, DatabaseName TEXT, StartedAt TEXT NOT NULL, "
                   "ResultUuid TEXT NOT NULL, Resumed INTEGER NOT NULL)"),
    QStringLiteral("CREATE TABLE Answer (Seq INTEGER PRIMARY KEY, Question INTEGER NOT NULL, "
                   "Yes INTEGER NOT NULL, Ms INTEGER NOT NULL)")};

[[noreturn]] void fail(const QString &filePath, const QString &detail)
{
    throw StoreError(QStringLiteral("Не удалось сохранить ход обследования в файл «%1»: %2")
                         .arg(QDir::toNativeSeparators(filePath), detail));
}

void makePrivateFolder(const QString &folder)
{
    if (!UserDataFolder::makePrivateFolder(folder))
        fail(folder, QStringLiteral("не удалось создать папку"));
}

// A connection of its own for the length of one reading or writing outside a running examination.
class FileConnection
{
public:
    explicit FileConnection(const QString &filePath)
        : m_name(QStringLiteral("ustoyan-journal-read:") + filePath)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(filePath);
        // A short wait, so that a search through the folder is not held up long by a journal in
        // use.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
    }
    ~FileConnection()
    {
        m_db.close();
        // The member handle must be emptied before removeDatabase, or Qt still counts the
        // connection as in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// A journal held by a running examination: not damaged, only not ours to read now.
struct HeldElsewhere
{
};

// Throws HeldElsewhere for a locked file and StoreError for everything else. The two types are
// unrelated, which keeps findAll from renaming a journal that is in use.
QSqlQuery readQuery(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        const QString code = query.lastError().nativeErrorCode();
        if (code == Busy || code == Locked)
            throw HeldElsewhere{};
        throw StoreError(query.lastError().text());
    }
    return query;
}

JournalContents readFile(const QString &filePath)
{
    FileConnection connection(filePath);
    QSqlDatabase &db = connection.db();
    // The file test comes first because SQLite would create a missing file on opening.
    if (!QFileInfo(filePath).isFile() || !db.open())
        throw StoreError(db.lastError().text());
    JournalContents contents{filePath, {}, {}};
    // SQLite looks at the content of a file only when it is first queried, so a file that is not a
    // database usually fails here and not at open().
    QSqlQuery head = readQuery(db, QStringLiteral("SELECT Version, Surname, FirstName, Patronymic, Unit, Note, DatabaseId, "
                                                  "DatabaseName, StartedAt, ResultUuid, Resumed FROM Head"));
    if (!head.next())
        throw StoreError(QStringLiteral("нет заголовка"));
    if (head.value(0).toInt() != FormatVersion)
        throw StoreError(QStringLiteral("неизвестная версия %1").arg(head.value(0).toString()));
    JournalHead &h = contents.head;
    for (int column = 1; column <= 5; ++column)
        h.card << head.value(column).toString();
    h.databaseId = head.value(6).toString();
    h.databaseName = head.value(7).toString();
    h.startedAt = QDateTime::fromString(head.value(8).toString(), TimeFormat);
    h.resultUuid = head.value(9).toString();
    h.resumed = head.value(10).toInt();
    // Without these three the journal cannot be used. Empty card fields and an empty database name
    // are let through.
    if (!h.startedAt.isValid() || h.resultUuid.isEmpty() || h.databaseId.isEmpty())
        throw StoreError(QStringLiteral("неполный заголовок"));
    QSqlQuery answers = readQuery(db, QStringLiteral("SELECT Question, Yes, Ms FROM Answer ORDER BY Seq"));
    while (answers.next())
        contents.answers.append({answers.value(0).toInt(), answers.value(1).toInt() != 0, answers.value(2).toLongLong()});
    return contents;
}

// Renames a damaged journal (and its write-ahead log) out of the way; the new name.
QString setAside(const QString &filePath)
{
    // Finds a free name: first exam-x.sqlite.damaged, then exam-x.sqlite.damaged2, damaged3 and so
    // on, so earlier damaged files are kept.
    QString target = filePath + DamagedSuffix;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = filePath + DamagedSuffix + QString::number(n);
    QFile::rename(filePath, target);
    // SQLite finds these files by the database name plus the suffix, so they take the new name
    // too; answers still in the log stay with their database.
    for (const QString &part : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (QFileInfo::exists(filePath + part))
            QFile::rename(filePath + part, target + part);
    return target;
}

} // namespace

// Opens nothing yet; begin() and resume() call open(). The connection name is built from
// m_filePath because the parameter has been moved from, so m_filePath must be declared before
// m_connection.
ExamJournal::ExamJournal(QString filePath, JournalHead head)
    : m_filePath(std::move(filePath))
    , m_head(std::move(head))
    , m_connection(QStringLiteral("ustoyan-journal:") + m_filePath)
{
}

// Closes but does not delete: the file stays on disk for a later resume unless discard() was
// called.
ExamJournal::~ExamJournal()
{
    close();
}

QString ExamJournal::folder()
{
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    return UserDataFolder::path() + QStringLiteral("/journal");
}

void ExamJournal::overrideFolderForTesting(const QString &folder)
{
    overriddenFolder() = folder;
}

// The file is made complete under a temporary name and then renamed, so that a journal on disk
// always has its head.
std::unique_ptr<ExamJournal> ExamJournal::begin(const JournalHead &head)
{
    const QString dir = folder();
    makePrivateFolder(dir);
    const QString filePath = QDir(dir).filePath(FilePrefix + head.resultUuid + FileSuffix);
    const QString newPath = filePath + NewSuffix;
    QFile::remove(newPath);
    {
        // The block ends the connection before the file is renamed. The query is declared after
        // the connection, so it is destroyed first, also when an exception leaves the block.
        FileConnection connection(newPath);
        QSqlDatabase &db = connection.db();
        if (!db.open())
            fail(filePath, db.lastError().text());
        QSqlQuery query(db);
        const auto run = [&](const QString &sql) {
            if (!query.exec(sql))
                fail(filePath, query.lastError().text());
        };
        run(QStringLiteral("PRAGMA synchronous = FULL"));
        // The tables and the head are committed together, with full synchronisation, before the
        // file gets its real name.
        run(QStringLiteral("BEGIN"));
        for (const QString &statement : CreateStatements)
            run(statement);
        query.prepare(QStringLiteral("INSERT INTO Head VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(FormatVersion);
        // value() gives an empty string past the end, so a card with fewer than five fields still
        // fills all the places.
        for (int field = 0; field < 5; ++field)
            query.addBindValue(head.card.value(field));
        for (const QVariant &value : {QVariant(head.databaseId), QVariant(head.databaseName),
                                      QVariant(head.startedAt.toString(TimeFormat)), QVariant(head.resultUuid),
                                      QVariant(head.resumed)})
            query.addBindValue(value);
        if (!query.exec())
            fail(filePath, query.lastError().text());
        run(QStringLiteral("COMMIT"));
    }
    // Done before the rename, while the file still has its temporary name.
    QFile::setPermissions(newPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename does not overwrite, so an existing journal with the same result identifier
    // makes this fail instead of being replaced.
    if (!QFile::rename(newPath, filePath))
        fail(filePath, QStringLiteral("не удалось переименовать файл"));
    FileSystem::syncFolder(dir); // the renamed file's entry reaches the disk
    std::unique_ptr<ExamJournal> journal(new ExamJournal(filePath, head));
    journal->open();
    return journal;
}

std::unique_ptr<ExamJournal> ExamJournal::resume(const QString &filePath)
{
    JournalHead head = readFile(filePath).head;
    ++head.resumed;
    std::unique_ptr<ExamJournal> journal(new ExamJournal(filePath, head));
    // The file is held before the count is written. A journal with Resumed = 0 is stored with 1
    // after its first resumption.
    journal->open();
    journal->run(QStringLiteral("UPDATE Head SET Resumed = ?"), {head.resumed});
    return journal;
}

// Held exclusively for the whole examination, with a write-ahead log: one synchronised append
// per answer.
void ExamJournal::open()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_filePath);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!m_db.open())
        fail(m_filePath, m_db.lastError().text());
    // Set before the switch to WAL: SQLite then keeps the log's index in its own memory and needs
    // no shared-memory file.
    run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    run(QStringLiteral("PRAGMA journal_mode = WAL"));
    run(QStringLiteral("PRAGMA synchronous = FULL"));
    // Exclusive mode takes its locks only when the file is used, and then keeps them. This empty
    // transaction takes them now, so a journal held by another connection is refused here after
    // the two-second wait, not at the first answer.
    run(QStringLiteral("BEGIN EXCLUSIVE"));
    run(QStringLiteral("COMMIT"));
}

// The query is local, so no statement is left on the connection when close() removes it.
void ExamJournal::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        fail(m_filePath, query.lastError().text());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(m_filePath, query.lastError().text());
}

void ExamJournal::saveAnswer(const JournalAnswer &answer)
{
    if (!m_db.isOpen())
        fail(m_filePath, QStringLiteral("файл закрыт"));
    // Runs outside any transaction, so each answer is committed by itself before the call returns.
    // Seq continues from the highest one: after 12 answers, a resumed journal goes on with 13.
    run(QStringLiteral("INSERT INTO Answer (Question, Yes, Ms) VALUES (?, ?, ?)"),
        {answer.question, answer.yes ? 1 : 0, answer.milliseconds});
}

void ExamJournal::close()
{
    // Makes a second call harmless, as after discard() followed by the destructor. A connection
    // whose opening failed is still valid here, so it is removed too.
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void ExamJournal::discard()
{
    // The connection must be gone first, since Windows does not delete an open file.
    close();
    remove(m_filePath);
}

void ExamJournal::remove(const QString &filePath)
{
    for (const QString &part : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(filePath + part);
    // Syncs the folder so that the deletion itself reaches the disk and a discarded journal does
    // not come back after a power failure.
    FileSystem::syncFolder(QFileInfo(filePath).absolutePath());
}

JournalContents ExamJournal::read(const QString &filePath)
{
    try {
        return readFile(filePath);
    } catch (const HeldElsewhere &) {
        // HeldElsewhere is private to this file, so callers get a StoreError in its place.
        throw StoreError(QStringLiteral("файл занят другой копией программы"));
    }
}

ExamJournal::Found ExamJournal::findAll()
{
    Found found;
    const QDir dir(folder());
    // Time alone puts the newest first; Reversed makes it the oldest first, by time of
    // modification.
    const QFileInfoList files = dir.entryInfoList({FilePrefix + QLatin1Char('*') + FileSuffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        try {
            found.journals.append(readFile(file.absoluteFilePath()));
        } catch (const HeldElsewhere &) {
            // an examination running in another copy of the program
        } catch (const StoreError &error) {
            // readFile's connection was closed as the exception left it, so the file can be
            // renamed. The loop then goes on with the other journals.
            const QString target = setAside(file.absoluteFilePath());
            found.setAside << QStringLiteral("Файл прерванного обследования «%1» повреждён (%2) и отложен под именем «%3».")
                                  .arg(QDir::toNativeSeparators(file.absoluteFilePath()), QString::fromUtf8(error.what()),
                                       QDir::toNativeSeparators(target));
        }
    }
    return found;
}
