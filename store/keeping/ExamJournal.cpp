/*
 * Keeps the answers of a running examination in an SQLite file of its own, so that they outlive a
 * crash. begin or resume hands out an object that holds the file open, and saveAnswer appends
 * through it. The end is either discard, which deletes the file, or mere destruction, which leaves
 * it for a later findAll. Reading goes through readFile on a short connection, where a file held
 * by another program is told apart from a damaged one, because findAll renames the damaged ones.
 */
#include "store/keeping/ExamJournal.h"

#include "store/base/StoreError.h"
#include "store/files/LocalSqliteFile.h"
#include "store/files/PrivateFiles.h"
#include "store/files/UserDataFolder.h"
#include "store/platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

namespace {

// Written into Head by begin and compared for equality by readFile, so raising it makes findAll
// set aside the journals already on disk.
constexpr int FormatVersion = 1;
const QString FilePrefix = QStringLiteral("exam-");
const QString FileSuffix = QStringLiteral(".sqlite");
const QString NewSuffix = QStringLiteral(".new");
const QString DamagedSuffix = QStringLiteral(".damaged");
const QString TimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

QString &overriddenFolder()
{
    static QString folder;
    return folder;
}

// begin fills Head by position, so the column order here and the value order there must change
// together. A column added later is absent from journals already on disk, and readFile then sees
// it as empty.
const QStringList CreateStatements{
    QStringLiteral("CREATE TABLE Head (Version INTEGER NOT NULL, Surname TEXT, FirstName TEXT, Patronymic TEXT, "
                   "Unit TEXT, Note TEXT, DatabaseId TEXT NOT NULL, DatabaseName TEXT, StartedAt TEXT NOT NULL, "
                   "ResultUuid TEXT NOT NULL, Resumed INTEGER NOT NULL, DatabasePlace TEXT)"),
    QStringLiteral("CREATE TABLE Answer (Seq INTEGER PRIMARY KEY, Question INTEGER NOT NULL, "
                   "Yes INTEGER NOT NULL, Ms INTEGER NOT NULL)")};

[[noreturn]] void fail(const QString &filePath, const QString &detail)
{
    throw StoreError(QStringLiteral("Не удалось сохранить ход обследования в файл «%1»: %2")
                         .arg(QDir::toNativeSeparators(filePath), detail));
}

void makePrivateFolder(const QString &folder)
{
    if (!PrivateFiles::makeFolder(folder))
        fail(folder, QStringLiteral("не удалось создать папку"));
}

// A journal held by a running examination: not damaged, only not ours to read now.
struct HeldElsewhere
{
};

// The journal file for the length of one reading or writing outside a running examination.
std::unique_ptr<LocalSqliteFile> openBriefly(const QString &filePath)
{
    return std::make_unique<LocalSqliteFile>(filePath, QStringLiteral("ustoyan-journal-read:") + filePath,
                                             LocalSqliteFile::Options{.busyMilliseconds = 100, .create = false});
}

// Reading a journal: one another copy holds is not ours to read now; any other fault is damage.
template <typename Work>
auto reading(Work &&work)
{
    try {
        return work();
    } catch (const LocalSqliteFile::Fault &fault) {
        if (fault.held)
            throw HeldElsewhere{};
        throw StoreError(fault.detail);
    }
}

JournalContents readFile(const QString &filePath)
{
    return reading([&] {
        // Declared before the queries, so it is destroyed after them: a query must not outlive its
        // connection.
        const std::unique_ptr<LocalSqliteFile> file = openBriefly(filePath);
        JournalContents contents{filePath, {}, {}};
        // Read by name: journals of earlier versions lack the database's place.
        QSqlQuery head = file->run(QStringLiteral("SELECT * FROM Head"));
        if (!head.next())
            throw StoreError(QStringLiteral("нет заголовка"));
        const QSqlRecord columns = head.record();
        // An absent column gives an empty value, not an error. A Head without Version therefore
        // yields 0, which differs from 1 and is refused below.
        const auto field = [&](const char *name) {
            const int column = columns.indexOf(QLatin1String(name));
            return column < 0 ? QVariant() : head.value(column);
        };
        if (field("Version").toInt() != FormatVersion)
            throw StoreError(QStringLiteral("неизвестная версия %1").arg(field("Version").toString()));
        JournalHead &h = contents.head;
        for (const char *name : {"Surname", "FirstName", "Patronymic", "Unit", "Note"})
            h.card << field(name).toString();
        h.databaseId = field("DatabaseId").toString();
        h.databaseName = field("DatabaseName").toString();
        h.databasePlace = field("DatabasePlace").toString();
        h.startedAt = QDateTime::fromString(field("StartedAt").toString(), TimeFormat);
        h.resultUuid = field("ResultUuid").toString();
        h.resumed = field("Resumed").toInt();
        // Without these three the examination could not be continued under its own result and
        // database; empty name fields are accepted.
        if (!h.startedAt.isValid() || h.resultUuid.isEmpty() || h.databaseId.isEmpty())
            throw StoreError(QStringLiteral("неполный заголовок"));
        QSqlQuery answers = file->run(QStringLiteral("SELECT Question, Yes, Ms FROM Answer ORDER BY Seq"));
        while (answers.next())
            contents.answers.append({answers.value(0).toInt(), answers.value(1).toInt() != 0, answers.value(2).toLongLong()});
        return contents;
    });
}

// Renames a damaged journal (and its write-ahead log) out of the way; the new name.
QString setAside(const QString &filePath)
{
    // The first free name is taken so that an earlier damaged file is not overwritten:
    // x.sqlite.damaged, then x.sqlite.damaged2, then x.sqlite.damaged3. None of them ends in
    // .sqlite, so findAll does not pick them up again.
    QString target = filePath + DamagedSuffix;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = filePath + DamagedSuffix + QString::number(n);
    LocalSqliteFile::setAside(filePath, target);
    return target;
}

} // namespace

ExamJournal::ExamJournal(QString filePath, JournalHead head)
    : m_filePath(std::move(filePath))
    , m_head(std::move(head))
{
}

// Lets go of the file but leaves it on disk, which is what allows an examination to be continued
// after the program ends early.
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
    // A leftover of a failed attempt with the same identifier would stand in the way of the new
    // file.
    QFile::remove(newPath);
    if (!PrivateFiles::createFile(newPath))
        fail(filePath, QStringLiteral("не удалось создать файл"));
    try {
        const std::unique_ptr<LocalSqliteFile> file = openBriefly(newPath);
        file->run(QStringLiteral("BEGIN"));
        for (const QString &statement : CreateStatements)
            file->run(statement);
        QVariantList values{FormatVersion};
        // value() gives an empty text past the end, so a card of three entries still fills all
        // five columns. With the version before them and the six values below, this makes the
        // twelve placeholders.
        for (int field = 0; field < 5; ++field)
            values << head.card.value(field);
        values << head.databaseId << head.databaseName << head.startedAt.toString(TimeFormat) << head.resultUuid
               << head.resumed << head.databasePlace;
        file->run(QStringLiteral("INSERT INTO Head VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), values);
        file->run(QStringLiteral("COMMIT"));
    } catch (const LocalSqliteFile::Fault &fault) {
        fail(filePath, fault.detail);
    }
    // An open file cannot be renamed on Windows, so the connection is confined to the block above.
    if (!QFile::rename(newPath, filePath))
        fail(filePath, QStringLiteral("не удалось переименовать файл"));
    FileSystem::syncFolder(dir); // the renamed file's entry reaches the disk
    std::unique_ptr<ExamJournal> journal(new ExamJournal(filePath, head));
    journal->open();
    return journal;
}

std::unique_ptr<ExamJournal> ExamJournal::resume(const QString &filePath)
{
    // The reading connection is closed when readFile returns, which must happen before open()
    // takes its exclusive hold.
    JournalHead head = readFile(filePath).head;
    ++head.resumed;
    std::unique_ptr<ExamJournal> journal(new ExamJournal(filePath, head));
    journal->open();
    // Stored only once the file is held; on the first continuation 0 becomes 1, in memory and on
    // disk alike.
    journal->run(QStringLiteral("UPDATE Head SET Resumed = ?"), {head.resumed});
    return journal;
}

// Held exclusively for the whole examination, with a write-ahead log: one synchronised append
// per answer.
void ExamJournal::open()
{
    try {
        m_file = std::make_unique<LocalSqliteFile>(
            m_filePath, QStringLiteral("ustoyan-journal:") + m_filePath,
            LocalSqliteFile::Options{.busyMilliseconds = 2000, .create = false, .exclusive = true});
    } catch (const LocalSqliteFile::Fault &fault) {
        fail(m_filePath, fault.detail);
    }
}

void ExamJournal::run(const QString &sql, const QVariantList &values)
{
    try {
        m_file->run(sql, values);
    } catch (const LocalSqliteFile::Fault &fault) {
        fail(m_filePath, fault.detail);
    }
}

void ExamJournal::saveAnswer(const JournalAnswer &answer)
{
    // run() uses m_file unchecked, so a journal already closed by discard is caught here.
    if (!m_file)
        fail(m_filePath, QStringLiteral("файл закрыт"));
    // Seq is left out: SQLite numbers the rows upwards, and readFile sorts by it to restore the
    // order of the answers.
    run(QStringLiteral("INSERT INTO Answer (Question, Yes, Ms) VALUES (?, ?, ?)"),
        {answer.question, answer.yes ? 1 : 0, answer.milliseconds});
}

void ExamJournal::close()
{
    m_file.reset();
}

void ExamJournal::discard()
{
    close();
    remove(m_filePath);
}

void ExamJournal::remove(const QString &filePath)
{
    LocalSqliteFile::remove(filePath);
    // Without this a power failure could bring the deleted journal back, and a finished
    // examination would be offered again.
    FileSystem::syncFolder(QFileInfo(filePath).absolutePath());
}

JournalContents ExamJournal::read(const QString &filePath)
{
    // A held file is an error here, with its own text, whereas findAll passes over it. A damaged
    // file is reported but not renamed.
    try {
        return readFile(filePath);
    } catch (const HeldElsewhere &) {
        throw StoreError(QStringLiteral("файл занят другой копией программы"));
    }
}

ExamJournal::Found ExamJournal::findAll()
{
    Found found;
    const QDir dir(folder());
    // QDir::Time puts the newest first, so Reversed gives the oldest first, by time of last
    // change.
    const QFileInfoList files = dir.entryInfoList({FilePrefix + QLatin1Char('*') + FileSuffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        // Each file has its own try block, so one bad journal does not keep the others from being
        // found.
        try {
            found.journals.append(readFile(file.absoluteFilePath()));
        } catch (const HeldElsewhere &) {
            // an examination running in another copy of the program
        } catch (const StoreError &error) {
            const QString target = setAside(file.absoluteFilePath());
            found.setAside << QStringLiteral("Файл прерванного обследования «%1» повреждён (%2) и отложен под именем «%3».")
                                  .arg(QDir::toNativeSeparators(file.absoluteFilePath()), QString::fromUtf8(error.what()),
                                       QDir::toNativeSeparators(target));
        }
    }
    return found;
}
