#include "TestSupport.h"

#include "engine/ScoreState.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "store/folder/DataFolderSetup.h"
#include "store/keeping/ExamJournal.h"
#include "store/keeping/ResultOutbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>

TempDataFolder::TempDataFolder(Contents contents)
    : m_previousOutbox(ResultOutbox::standardPath())
    , m_previousJournals(ExamJournal::folder())
{
    ResultOutbox::overridePathForTesting(outboxFile());
    ExamJournal::overrideFolderForTesting(journalFolder());
    if (contents == Missing)
        return;
    QDir().mkpath(path());
    if (contents == Empty)
        return;
    DataFolderSetup::init(path(), TestData::questionSource());
    if (contents == Full)
        for (const QString &name : {QStringLiteral("TextIn.rtf"), QStringLiteral("TextIn2.rtf")})
            QFile::copy(TestData::sourceDir() + QStringLiteral("/data/") + name, path() + name);
}

TempDataFolder::~TempDataFolder()
{
    ResultOutbox::overridePathForTesting(m_previousOutbox);
    ExamJournal::overrideFolderForTesting(m_previousJournals);
}

QString TempDataFolder::journalFolder() const
{
    return m_dir.path() + QStringLiteral("/outbox");
}

QString TempDataFolder::outboxFile() const
{
    return m_dir.path() + QStringLiteral("/outbox/outbox.sqlite");
}

QString TempDataFolder::path() const
{
    return m_dir.path() + QStringLiteral("/Bd/");
}

QString TempDataFolder::databaseFile() const
{
    return path() + QStringLiteral("ustoyan.sqlite");
}

std::unique_ptr<TableCursor> openCursor(const QString &folder, const QString &table)
{
    auto cursor = std::make_unique<TableCursor>(table);
    cursor->setLocation(folder);
    cursor->open();
    return cursor;
}

std::unique_ptr<TableCursor> openCursor(const TempDataFolder &folder, const QString &table)
{
    return openCursor(folder.path(), table);
}

QString openError(const QString &folder, const QString &table)
{
    TableCursor cursor(table);
    cursor.setLocation(folder);
    try {
        cursor.open();
    } catch (const StoreError &error) {
        return cursor.isOpen() ? QStringLiteral("open after error") : error.text();
    }
    return QString();
}

ScoreState finishedScores()
{
    ScoreState scores;
    for (int n = 1; n <= 165; ++n)
        scores.scoreAnswer(n, ScoringKey::Answer::No);
    scores.finish();
    return scores;
}


namespace TestData {

QString sourceDir()
{
    return QStringLiteral(USTOYAN_SOURCE_DIR);
}

QString questionSource()
{
    return sourceDir() + QStringLiteral("/data/Vopros.txt");
}

QString toolPath()
{
    return QStringLiteral(USTOYAN_BINARY_DIR) + QStringLiteral("/ustoyan-bd");
}

QString programPath()
{
    return QStringLiteral(USTOYAN_BINARY_DIR) + QStringLiteral("/ustoyan");
}


// A Windows console program ends its lines with CR LF; the tests read them as lines.
static QString linesOf(const QByteArray &output)
{
    return QString::fromUtf8(output).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

ToolRun runTool(const QStringList &arguments, int timeoutMs)
{
    QProcess tool;
    tool.start(TestData::toolPath(), arguments);
    if (!tool.waitForFinished(timeoutMs))
        qFatal("the tool did not finish");
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, linesOf(tool.readAllStandardOutput()),
            linesOf(tool.readAllStandardError())};
}

ToolRun runToolWithInput(const QStringList &arguments, const QByteArray &input)
{
    QProcess tool;
    tool.start(toolPath(), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000))
        qFatal("the tool did not finish");
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

} // namespace TestData
