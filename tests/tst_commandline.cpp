// The program's own command line, run as a real process: the help and the version print in
// Russian and end without a display, and a start with no display ends with one Russian line.
#include "TestSupport.h"

#include <QProcess>
#include <QtTest>

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void printsAndEnds_data();
    void printsAndEnds();
    void noDisplayEndsWithOneRussianLine_data();
    void noDisplayEndsWithOneRussianLine();
};

namespace {

struct ProgramRun
{
    bool ended = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The built program with `arguments`, in the test's environment less the display variables, and
// with `platform` as QT_QPA_PLATFORM (unset when empty). A program still running after a few
// seconds (a window opened) is killed and counts as not ended.
ProgramRun runProgram(const QStringList &arguments, const QString &platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TestData::programPath(), arguments);
    ProgramRun run;
    if (!program.waitForStarted())
        return run;
    run.ended = program.waitForFinished(5000);
    if (!run.ended) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

} // namespace

void CommandLineTest::printsAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("expectedLines");

    const QStringList help{QStringLiteral("Использование: ustoyan [--help | --version]"),
                           QStringLiteral("  -h, --help     вывести эту справку и выйти"),
                           QStringLiteral("      --version  вывести версию программы и выйти")};
    const QStringList version{QStringLiteral("ustoyan (Устоянь) 1.0")};
    // With no display at all, and with a screenless platform that would open the program.
    QTest::newRow("--help, no display") << QStringList{"--help"} << QString() << help;
    QTest::newRow("-h, no display") << QStringList{"-h"} << QString() << help;
    QTest::newRow("--help, offscreen") << QStringList{"--help"} << QStringLiteral("offscreen") << help;
    QTest::newRow("--version, no display") << QStringList{"--version"} << QString() << version;
    QTest::newRow("--version, offscreen") << QStringList{"--version"} << QStringLiteral("offscreen") << version;
}

void CommandLineTest::printsAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QStringList, expectedLines);
    const ProgramRun run = runProgram(arguments, platform);
    QVERIFY2(run.ended, "the program did not end: it opened its windows");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    for (const QString &line : expectedLines)
        QVERIFY2(lines.contains(line), qPrintable(run.out));
}

void CommandLineTest::noDisplayEndsWithOneRussianLine_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("the desktop's platform") << QString();
    QTest::newRow("xcb chosen") << QStringLiteral("xcb");
}

void CommandLineTest::noDisplayEndsWithOneRussianLine()
{
    QFETCH(QString, platform);
    const ProgramRun run = runProgram({}, platform);
    QVERIFY2(run.ended, "the program did not end");
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    QVERIFY2(run.err.startsWith(QStringLiteral("ustoyan: нет графического дисплея")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("qt.qpa")), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
