#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TableCursor;

// A data folder of its own for one test: a fresh database with the shipped placeholder
// questions and, when asked, the two documents. While it lives, the outbox of results that could
// not be stored is a file of its own too (outboxFile()), and so are the save points of
// examinations in progress (journalFolder()), never the user's real ones.
class TempDataFolder
{
public:
    enum Contents { Missing, Empty, DatabaseOnly, Full }; // Missing: the folder does not exist
    explicit TempDataFolder(Contents contents = Full);
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder &) = delete;
    TempDataFolder &operator=(const TempDataFolder &) = delete;

    QString path() const; // ends with '/'
    QString databaseFile() const;
    QString outboxFile() const;
    QString journalFolder() const; // the save points of examinations in progress
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    QString m_previousOutbox;
    QString m_previousJournals;
};

// A cursor over `table` of the folder's database, open.
std::unique_ptr<TableCursor> openCursor(const QString &folder, const QString &table);
std::unique_ptr<TableCursor> openCursor(const TempDataFolder &folder, const QString &table);
// The message of a failed opening of `table` in `folder`; empty when it opened.
QString openError(const QString &folder, const QString &table);

struct ScoreState;
// The scores of a questionnaire answered "no" throughout, finished.
ScoreState finishedScores();



namespace TestData {
QString sourceDir();
QString questionSource();  // data/Vopros.txt
QString toolPath();        // the built ustoyan-bd
QString programPath();     // the built ustoyan

// One run of the data tool: exit code, standard output and standard error (lines ending in LF).
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};
ToolRun runTool(const QStringList &arguments, int timeoutMs = 60000);
// The same with `input` on its standard input, a pipe (not a terminal).
ToolRun runToolWithInput(const QStringList &arguments, const QByteArray &input);
} // namespace TestData
