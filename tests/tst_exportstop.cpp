// An export of the real tool ended from outside: SIGTERM, SIGINT and SIGHUP in the middle of a
// large export end it as a cancel does (no unfinished file left, an older file of that name kept,
// the status 128 + the signal); after a SIGKILL the next export to the same place removes the
// unfinished file the killed one left, but never one a running export holds, nor another user's.
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Enough results that writing them takes a good part of a second (CSV) or seconds (XLSX).
constexpr int ResultCount = 60'000;

QString wholeProtocol()
{
    QStringList items;
    for (int question = 1; question <= 165; ++question)
        items << QStringLiteral("%1%2").arg(question).arg(question % 3 == 0 ? QStringLiteral("Д") : QStringLiteral("Н"));
    return items.join(u' ');
}

// The unfinished files beside `target` (".NAME.<digits>.part").
QStringList unfinished(const QString &target)
{
    const QFileInfo file(target);
    return file.dir().entryList({QLatin1Char('.') + file.fileName() + QStringLiteral(".*.part")},
                                QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `ustoyan-bd export FOLDER TARGET`, started, and stopped (SIGSTOP) while it writes.
class RunningExport
{
public:
    RunningExport(const QString &folder, const QString &target)
        : m_target(target)
    {
        m_process.start(TestData::toolPath(), {QStringLiteral("export"), folder, target});
        m_process.waitForStarted();
    }
    ~RunningExport()
    {
        if (m_process.state() != QProcess::NotRunning) {
            signal(SIGKILL);
            m_process.waitForFinished();
        }
    }
    // Waits for its unfinished file, lets it write for `writing` ms, then stops it there; false
    // when it ended first.
    bool stoppedWhileWriting(int writing)
    {
        QElapsedTimer waited;
        waited.start();
        while (unfinished(m_target).isEmpty() && !m_process.waitForFinished(0) && waited.elapsed() < 30'000)
            QThread::usleep(500);
        if (writing > 0)
            QThread::msleep(writing);
        signal(SIGSTOP);
        return !m_process.waitForFinished(0) && unfinished(m_target).size() == 1;
    }
    void signal(int number) const { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    void resume() const { signal(SIGCONT); }
    bool finished() { return m_process.waitForFinished(60'000); }
    QProcess &process() { return m_process; }

private:
    QString m_target;
    QProcess m_process;
};

} // namespace

class ExportStopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void signalEndsTheExportAsACancel_data();
    void signalEndsTheExportAsACancel();
    void theNextExportRemovesWhatAKilledOneLeft_data();
    void theNextExportRemovesWhatAKilledOneLeft();
    void aRunningExportsFileIsLeftAlone();
    void anotherUsersFileIsNamedAndLeftAlone();

private:
    std::unique_ptr<TempDataFolder> m_folder;
    QTemporaryDir m_out;
};

void ExportStopTest::initTestCase()
{
    m_folder = std::make_unique<TempDataFolder>();
    SqlHelpers::fillResults(m_folder->databaseFile(), ResultCount);
    SqlHelpers::exec(m_folder->databaseFile(), QStringLiteral("UPDATE Result SET Answers = ?"), {wholeProtocol()});
    QVERIFY(m_out.isValid());
}

void ExportStopTest::signalEndsTheExportAsACancel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("writing"); // ms after the unfinished file appears
    for (const auto &[format, writing] : {std::pair{"csv", 0}, std::pair{"xlsx", 500}})
        for (const auto &[name, number] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGINT", SIGINT}, std::pair{"SIGHUP", SIGHUP}})
            QTest::addRow("%s, %s", format, name) << QStringLiteral("results-%1.%2").arg(QLatin1String(name), QLatin1String(format))
                                                  << number << writing;
}

void ExportStopTest::signalEndsTheExportAsACancel()
{
    QFETCH(QString, name);
    QFETCH(int, signal);
    QFETCH(int, writing);
    const QString target = m_out.filePath(name);
    const QByteArray older("the file of an earlier export\n");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    RunningExport running(m_folder->path(), target);
    QVERIFY2(running.stoppedWhileWriting(writing), "the export ended before it could be stopped: too few results");
    QCOMPARE(contentOf(target), older);
    running.signal(signal);
    running.resume();
    QVERIFY(running.finished());
    QCOMPARE(running.process().exitStatus(), QProcess::NormalExit); // ended by itself, not by the signal
    QCOMPARE(running.process().exitCode(), 128 + signal);
    const QString said = QString::fromUtf8(running.process().readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("не записан")) && said.count(u'\n') == 1, qPrintable(said));
    QCOMPARE(unfinished(target), QStringList());
    QCOMPARE(contentOf(target), older);
}

void ExportStopTest::theNextExportRemovesWhatAKilledOneLeft_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << "killed.csv"; // the writer makes no difference here: one format is enough
}

void ExportStopTest::theNextExportRemovesWhatAKilledOneLeft()
{
    QFETCH(QString, name);
    const QString target = m_out.filePath(name);
    {
        RunningExport running(m_folder->path(), target);
        QVERIFY(running.stoppedWhileWriting(0));
        running.signal(SIGKILL);
        QVERIFY(running.finished());
        QCOMPARE(running.process().exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(unfinished(target).size(), 1); // nothing can clean up after a SIGKILL
    const TestData::ToolRun next = TestData::runTool({"export", m_folder->path(), target});
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(next.out, QStringLiteral("Выгружено результатов: %1, файл %2\n").arg(ResultCount).arg(target));
    QCOMPARE(unfinished(target), QStringList());
    QVERIFY(QFileInfo(target).size() > 0);
}

// Two exports to one place at once: neither removes the other's unfinished file.
void ExportStopTest::aRunningExportsFileIsLeftAlone()
{
    const QString target = m_out.filePath(QStringLiteral("both.csv"));
    RunningExport first(m_folder->path(), target);
    QVERIFY(first.stoppedWhileWriting(0));
    const QString held = unfinished(target).value(0);
    const TestData::ToolRun second = TestData::runTool({"export", m_folder->path(), target});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(unfinished(target), QStringList{held});
    first.resume();
    QVERIFY(first.finished());
    QCOMPARE(first.process().exitCode(), 0);
    QCOMPARE(unfinished(target), QStringList());
}

// A file of our name pattern that belongs to another user, and files of other names: kept, and
// the one that looks like ours is named.
void ExportStopTest::anotherUsersFileIsNamedAndLeftAlone()
{
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    const QString target = m_out.filePath(QStringLiteral("shared.csv"));
    const QString foreign = m_out.filePath(QStringLiteral(".shared.csv.0123456789ab.part"));
    const QStringList others{m_out.filePath(QStringLiteral(".shared.csv.part")),
                             m_out.filePath(QStringLiteral(".shared.csv.notours12345.part")),
                             m_out.filePath(QStringLiteral(".other.csv.0123456789ab.part"))};
    const QStringList all = QStringList(others) << foreign;
    for (const QString &path : all) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone's\n");
    }
    QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    const TestData::ToolRun run = TestData::runTool({"export", m_folder->path(), target});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(foreign) && run.out.contains(QStringLiteral("не удаляет")), qPrintable(run.out));
    for (const QString &path : all)
        QCOMPARE(contentOf(path), QByteArray("someone's\n"));
    for (const QString &path : others)
        QVERIFY2(!run.out.contains(path), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(ExportStopTest)
#include "tst_exportstop.moc"
