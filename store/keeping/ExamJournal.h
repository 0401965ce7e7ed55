#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class LocalSqliteFile;

// What a save point of an examination in progress holds besides its answers: who is examined,
// the database the result belongs to, when it began, the identifier its result will be stored
// under, and how many times it was continued after an interruption.
struct JournalHead
{
    QStringList card; // surname, first name, patronymic, unit, note
    QString databaseId;
    QString databaseName; // readable: a folder path or a server's host, port and database
    QString databasePlace; // the data folder's canonical path or the server's; empty in older journals
    QDateTime startedAt;
    QString resultUuid;
    int resumed = 0;
};

// One answer as it was given.
struct JournalAnswer
{
    int question = 0;
    bool yes = false;
    qint64 milliseconds = 0; // from the question being shown to the click

    bool operator==(const JournalAnswer &) const = default;
};

// A journal found on disk, read whole.
struct JournalContents
{
    QString filePath;
    JournalHead head;
    QList<JournalAnswer> answers;
};

// The save points of one examination: a small SQLite file in the user's data location, one per
// examination, written durably (full synchronisation, like the result table) after every answer,
// so that an interrupted examination can be continued at the next start. While an examination
// runs its journal is held exclusively, so a second copy of the program does not offer it.
class ExamJournal
{
public:
    ~ExamJournal();
    ExamJournal(const ExamJournal &) = delete;
    ExamJournal &operator=(const ExamJournal &) = delete;

    // The folder the journals live in (the user's data location), unless tests redirect it.
    static QString folder();
    static void overrideFolderForTesting(const QString &folder); // empty: the real one again

    // A new journal for an examination that begins now. Raises StoreError.
    static std::unique_ptr<ExamJournal> begin(const JournalHead &head);
    // Takes over a journal found on disk to continue it; its resumption count grows by one.
    static std::unique_ptr<ExamJournal> resume(const QString &filePath);

    // Written and synchronised to disk before returning. Raises StoreError, adding nothing.
    void saveAnswer(const JournalAnswer &answer);
    // The examination is over (stored, kept, deliberately abandoned or declined): the file goes.
    void discard();

    QString filePath() const { return m_filePath; }
    JournalHead head() const { return m_head; }

    // Every journal in the folder not held by a running examination. A damaged one is renamed
    // aside; the texts of `setAside` name what was set aside and why.
    struct Found
    {
        QList<JournalContents> journals; // oldest first
        QStringList setAside;
    };
    static Found findAll();
    // Reads one journal. Raises StoreError when it is not a readable journal.
    static JournalContents read(const QString &filePath);
    // Removes a journal found on disk (declined at start-up).
    static void remove(const QString &filePath);

private:
    ExamJournal(QString filePath, JournalHead head);
    void open();
    void run(const QString &sql, const QVariantList &values = {});
    void close();

    QString m_filePath;
    JournalHead m_head;
    std::unique_ptr<LocalSqliteFile> m_file; // held for the whole examination
};
