// Folders the program and its tool make are their user's alone (0700), and so are the files that
// hold personal data (0600), under the common umask 022 that would leave them readable by all;
// exports follow the umask. The tool runs as a real process and inherits the test's umask.
#include "engine/ResultRecorder.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/database/DatabaseIdentity.h"
#include "store/folder/DataFolderLocation.h"
#include "store/keeping/ExamJournal.h"
#include "store/keeping/LastResortFile.h"
#include "store/keeping/ResultOutbox.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/stat.h>

namespace {

// Compares the permissions of everything the program and its tool create with a table of expected
// modes. Each row pairs a function that makes files under an empty root with the paths and modes
// to find there afterwards. Some makers run the tool as a process, others call the storage classes
// in the test itself, and both work under the umask set once before the first row. That umask
// belongs to the whole process, so it is put back at the end.
const QDate Day(2026, 12, 15);

PendingResult someResult()
{
    return ResultRecorder::compose({"Иванов", "Иван", "Иванович", "12345", ""}, finishedScores(), "1Н 2Д", Day);
}

// Makes something under the root folder the row's test gets, as the program or the tool would.
using Making = std::function<void(const QString &root)>;
// The mode each path (relative to the root) is to have.
using Modes = QList<QPair<QString, int>>;

// Uses lstat, so a symbolic link would be judged by itself and not by its target. A missing path
// gives -1, which equals no expected mode, so absence fails the row as well.
int modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Drops the file type and keeps the permissions with the set-id and sticky bits, so an
    // unexpected special bit also shows.
    return int(status.st_mode & 07777);
}

// A failure ends this helper, not the row's maker, which goes on to its next step; the test
// function looks for the failure afterwards. The tool's error output becomes the message.
void tool(const QStringList &arguments)
{
    const TestData::ToolRun run = TestData::runTool(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
}

// A data folder made by the tool, its database holding the result kept for it in `outbox`.
void keepResultFor(const QString &folder, const ResultOutbox &outbox)
{
    TableCursor results(QStringLiteral("Result"));
    results.setLocation(folder + QLatin1Char('/'));
    results.open();
    // Read while the table is open and held as a value, so it can still be used after the close.
    const DatabaseIdentity identity = CursorIdentity::of(results);
    results.close();
    outbox.keep(someResult(), identity);
}

} // namespace

// Needed for the table column that holds a maker; Modes is built of Qt containers, which Qt
// registers by itself.
Q_DECLARE_METATYPE(Making)

class PrivateFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void madePrivateWhateverTheUmask_data();
    void madePrivateWhateverTheUmask();

private:
    mode_t m_umask = 0;
};

void PrivateFilesTest::initTestCase()
{
    // umask returns the mask it replaces, so a single call sets the common value and saves the old
    // one. Under 022 a folder asked for with 0777 gets 0755 and a file asked for with 0666 gets
    // 0644.
    m_umask = ::umask(022);
}

void PrivateFilesTest::cleanupTestCase()
{
    ::umask(m_umask);
}

void PrivateFilesTest::madePrivateWhateverTheUmask_data()
{
    QTest::addColumn<Making>("making");
    QTest::addColumn<Modes>("modes");

    QTest::newRow("init: a new folder, its missing parent, the database and the documents")
        << Making([](const QString &root) { tool({"init", root + "/new/Bd"}); })
        << Modes{{"new", 0700}, {"new/Bd", 0700}, {"new/Bd/ustoyan.sqlite", 0600},
                 {"new/Bd/TextIn.rtf", 0600}, {"new/Bd/TextIn2.rtf", 0600}};
    QTest::newRow("init: a folder that exists keeps its mode, the database is private")
        << Making([](const QString &root) {
               // Made with the umask alone, so it is 0755 before the tool comes; the row expects
               // that mode to stay.
               QVERIFY(QDir(root).mkdir("Bd"));
               tool({"init", root + "/Bd"});
           })
        << Modes{{"Bd", 0755}, {"Bd/ustoyan.sqlite", 0600}};
    QTest::newRow("backup: a new file")
        << Making([](const QString &root) {
               tool({"init", root + "/Bd"});
               tool({"backup", root + "/Bd", root + "/copy.sqlite"});
           })
        << Modes{{"copy.sqlite", 0600}};
    QTest::newRow("backup: replacing a file readable by all")
        << Making([](const QString &root) {
               tool({"init", root + "/Bd"});
               QFile old(root + "/copy.sqlite");
               // Opening creates the file as 0644. The backup must end as 0600, so it may not take
               // over the mode of the file it replaces.
               QVERIFY(old.open(QIODevice::WriteOnly));
               old.close();
               tool({"backup", root + "/Bd", root + "/copy.sqlite"});
           })
        << Modes{{"copy.sqlite", 0600}};
    QTest::newRow("export: follows the umask, the user chose where to share it")
        << Making([](const QString &root) {
               tool({"init", root + "/Bd"});
               tool({"export", root + "/Bd", root + "/all.csv"});
           })
        << Modes{{"all.csv", 0644}};
    // Neither home nor the folder in it exists yet, so both have to be made, and made private,
    // when the result is kept.
    QTest::newRow("the outbox, with the user's folder it is made in")
        << Making([](const QString &root) {
               tool({"init", root + "/Bd"});
               keepResultFor(root + "/Bd", ResultOutbox(root + "/home/ustoyan/outbox.sqlite"));
           })
        << Modes{{"home", 0700}, {"home/ustoyan", 0700}, {"home/ustoyan/outbox.sqlite", 0600}};
    QTest::newRow("the tool's log of deliveries")
        << Making([](const QString &root) {
               tool({"init", root + "/Bd"});
               // The result is kept for Bd but delivered to this second database, so the delivery
               // is one the user directed.
               tool({"init", root + "/Other"});
               keepResultFor(root + "/Bd", ResultOutbox(root + "/home/ustoyan/outbox.sqlite"));
               const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
               // The tool inherits this environment and looks for the outbox under the home made
               // above, not in the real user's folder.
               qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/home"));
               // Restores the variable when the maker ends, so the rows that follow do not see
               // this temporary home.
               const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previousHome); });
               tool({"outbox", "--deliver-to", root + "/Other"});
           })
        << Modes{{"home/ustoyan/outbox-deliveries.log", 0600}};
    QTest::newRow("a journal, with its folder")
        << Making([](const QString &root) {
               ExamJournal::overrideFolderForTesting(root + "/home/journal");
               // Declared before the journal and so destroyed after it: the journal closes first,
               // and only then is the folder setting cleared.
               const auto restore = qScopeGuard([] { ExamJournal::overrideFolderForTesting({}); });
               const std::unique_ptr<ExamJournal> journal = ExamJournal::begin(
                   {{"Иванов", "Иван", "Иванович", "12345", ""}, "id", "Bd", "/Bd", QDateTime::currentDateTime(), "uuid", 0});
               // Writing an answer makes sure that the write-ahead log exists when its mode is
               // checked. The log has to be checked in here, because the journal is closed by the
               // time the test function compares the other paths.
               journal->saveAnswer({1, true, 900});
               // Held while the examination runs, with its write-ahead log beside it.
               QCOMPARE(modeOf(journal->filePath() + "-wal"), 0600);
           })
        << Modes{{"home", 0700}, {"home/journal", 0700}, {"home/journal/exam-uuid.sqlite", 0600}};
    QTest::newRow("the last-resort file, with its folder")
        << Making([](const QString &root) {
               // Its name holds the time; renaming keeps its mode.
               const QString written = LastResortFile::write(someResult(), "проверка", root + "/home/ustoyan");
               QVERIFY(QFile::rename(written, root + "/home/ustoyan/last-resort.txt"));
           })
        << Modes{{"home", 0700}, {"home/ustoyan", 0700}, {"home/ustoyan/last-resort.txt", 0600}};
    QTest::newRow("the user's data folder of an installed program")
        << Making([](const QString &root) {
               tool({"init", root + "/template/Bd"});
               // The template is the source only; the three levels below the root are all missing,
               // so each is listed with its own mode.
               DataFolderLocation::createFromTemplate(root + "/template/Bd", root + "/home/ustoyan/Bd");
           })
        << Modes{{"home", 0700}, {"home/ustoyan", 0700}, {"home/ustoyan/Bd", 0700},
                 {"home/ustoyan/Bd/ustoyan.sqlite", 0600}, {"home/ustoyan/Bd/TextIn.rtf", 0600}};
}

void PrivateFilesTest::madePrivateWhateverTheUmask()
{
    QFETCH(Making, making);
    QFETCH(Modes, modes);
    // A new folder for each row, so no file of an earlier row can satisfy a later one.
    QTemporaryDir dir;
    const QString root = dir.path();
    making(root);
    // Checks inside the maker return only from the maker, so a failure has to be asked for here.
    // Without this the modes of files never made would be reported on top of the real cause.
    if (QTest::currentTestFailed())
        return;
    for (const auto &[path, mode] : modes)
        QVERIFY2(modeOf(root + "/" + path) == mode,
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(path).arg(modeOf(root + "/" + path), 0, 8).arg(mode, 0, 8)));
}

QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "tst_privatefiles.moc"
