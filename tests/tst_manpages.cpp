// The manual pages agree with the programs: every line of a page's synopsis is one the program
// takes (run as written, with a value in each placeholder, it is never refused as a wrong command
// line), each command's own `--help` starts with the same synopsis and gives an example, and the
// page names every command the tool knows. The help a user reads stays free of the
// administrator's words.
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The SYNOPSIS section of a manual page, one line per synopsis (the page separates them with
// .br), its font macros undone: ".RB [ \-\-from" and ".IR ДАТА ]" become "[--from ДАТА]".
QStringList synopsisLines(const QString &page)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList result;
    QStringList words;
    bool inside = false;
    const auto flush = [&] {
        if (!words.isEmpty())
            result << words.join(QLatin1Char(' '));
        words.clear();
    };
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    for (QString line : lines) {
        if (line.startsWith(QStringLiteral(".SH"))) {
            if (inside)
                break;
            inside = line.contains(QStringLiteral("СИНТАКСИС"));
            continue;
        }
        if (!inside)
            continue;
        if (line.startsWith(QStringLiteral(".br"))) {
            flush();
            continue;
        }
        line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        static const QRegularExpression fontChange(QStringLiteral("\\\\f[RPBI]"));
        line.remove(fontChange);
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString macro = line.left(space);
        QStringList arguments;
        for (const QRegularExpressionMatch &m : quoted.globalMatch(line.mid(space + 1)))
            arguments << (m.captured(1).isNull() ? m.captured(2) : m.captured(1));
        // .B and .I join their arguments by spaces; the alternating macros join them without.
        const bool alternating = macro.size() == 3;
        const QString text = arguments.join(alternating ? QString() : QStringLiteral(" "));
        words << text.simplified();
    }
    flush();
    return result;
}

// The words of one synopsis, each alternative of "A | B" on its own.
QList<QStringList> runsOf(const QString &synopsis)
{
    QList<QStringList> runs;
    const QStringList words = synopsis.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype bar = words.indexOf(QStringLiteral("|"));
    if (bar < 0)
        return {words};
    for (const QStringList &alternative : {words.mid(0, bar), words.mid(0, 1) + words.mid(bar + 1)})
        runs << alternative;
    return runs;
}

// A value for each placeholder of a synopsis; folders that do not exist, so nothing is reached.
QString valueFor(const QString &placeholder, const QString &scratch)
{
    static const QHash<QString, QString> values = {
        {QStringLiteral("ПАПКА"), QStringLiteral("нет такой папки")},
        {QStringLiteral("ПАПКА_СЕРВЕРА"), QStringLiteral("нет папки сервера")},
        {QStringLiteral("ДРУГАЯ_ПАПКА"), QStringLiteral("нет другой папки")},
        {QStringLiteral("ФАЙЛ"), QStringLiteral("файл.csv")},
        {QStringLiteral("ФАЙЛ.pdf"), QStringLiteral("файл.pdf")},
        {QStringLiteral("ФАЙЛ.xlsx"), QStringLiteral("список.xlsx")},
        {QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("ДАТА"), QStringLiteral("01.03.2026")},
        {QStringLiteral("В/Ч"), QStringLiteral("12345")},
        {QStringLiteral("NN"), QStringLiteral("1")},
        {QStringLiteral("ИДЕНТИФИКАТОР"), QStringLiteral("неизвестна")},
        {QStringLiteral("КОМАНДА"), QStringLiteral("export")},
    };
    if (!values.contains(placeholder))
        return {};
    const QString value = values.value(placeholder);
    return value.front().isDigit() || placeholder == QStringLiteral("КОМАНДА") || placeholder == QStringLiteral("ИДЕНТИФИКАТОР")
        ? value : scratch + QLatin1Char('/') + value;
}

// The command line of a synopsis with every optional part given.
QStringList argumentsOf(const QStringList &words, const QString &scratch)
{
    QStringList arguments;
    for (QString word : words.mid(1)) {
        word.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        word = word.section(QLatin1Char('|'), 0, 0); // "ФАЙЛ.xlsx|ФАЙЛ.csv": the first of the two
        if (word.startsWith(QLatin1Char('-')) || word.front().isLower())
            arguments << word;
        else
            arguments << valueFor(word, scratch);
    }
    return arguments;
}

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// One run in a home of its own, without a display, the standard input empty.
Run run(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QString page(const char *name)
{
    return TestData::sourceDir() + QStringLiteral("/packaging/") + QString::fromUtf8(name);
}

QString toolCommandOf(const QString &synopsis)
{
    const QString command = synopsis.section(QLatin1Char(' '), 1, 1);
    return command.startsWith(QLatin1Char('-')) || command == QStringLiteral("КОМАНДА") ? QString() : command;
}

} // namespace

class ManPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void toolSynopsisIsTaken_data();
    void toolSynopsisIsTaken();
    void commandHelpStartsWithTheSynopsis_data();
    void commandHelpStartsWithTheSynopsis();
    void pageNamesEveryCommand();
    void userHelpKeepsToPlainWords();
    void programSynopsisIsTaken();
};

void ManPagesTest::toolSynopsisIsTaken_data()
{
    QTest::addColumn<QString>("synopsis");
    const QStringList lines = synopsisLines(page("ustoyan-bd.1"));
    QVERIFY2(lines.size() >= 10, qPrintable(lines.join(QLatin1Char('\n'))));
    for (const QString &line : lines)
        QTest::newRow(qPrintable(line)) << line;
}

// Run as the page writes it, every optional part given, a synopsis is never a wrong command line
// (exit 2 with the pointer to the help): it may fail for the folder that is not there, not for
// its words. The outbox's synopsis once named a folder the command does not take.
void ManPagesTest::toolSynopsisIsTaken()
{
    QFETCH(QString, synopsis);
    QTemporaryDir scratch;
    for (const QStringList &words : runsOf(synopsis)) {
        QCOMPARE(words.first(), QStringLiteral("ustoyan-bd"));
        const QStringList arguments = argumentsOf(words, scratch.path());
        const Run result = run(TestData::toolPath(), arguments, scratch.path());
        QVERIFY2(result.exitCode == 0 || result.exitCode == 1,
                 qPrintable(QStringLiteral("%1 → %2: %3").arg(arguments.join(QLatin1Char(' '))).arg(result.exitCode).arg(result.err)));
        QVERIFY2(!result.err.contains(QStringLiteral("справка:")), qPrintable(result.err));
    }
}

void ManPagesTest::commandHelpStartsWithTheSynopsis_data()
{
    QTest::addColumn<QString>("synopsis");
    for (const QString &line : synopsisLines(page("ustoyan-bd.1")))
        if (!toolCommandOf(line).isEmpty())
            QTest::newRow(qPrintable(toolCommandOf(line))) << line;
}

// `ustoyan-bd КОМАНДА --help` (and -h, and --help after other words) prints that command's help:
// the page's synopsis letter for letter, what it does, and an example the tool takes.
void ManPagesTest::commandHelpStartsWithTheSynopsis()
{
    QFETCH(QString, synopsis);
    QTemporaryDir scratch;
    const QString command = toolCommandOf(synopsis);
    for (const QStringList &arguments : {QStringList{command, QStringLiteral("--help")}, QStringList{command, QStringLiteral("-h")},
                                         QStringList{command, QStringLiteral("папка"), QStringLiteral("--help")}}) {
        const Run help = run(TestData::toolPath(), arguments, scratch.path());
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(help.err, QString());
        QCOMPARE(help.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Использование: ") + synopsis);
        const qsizetype example = help.out.indexOf(QStringLiteral("\nПример:\n  ustoyan-bd "));
        QVERIFY2(example > 0, qPrintable(help.out));
        const QString exampleLine = help.out.mid(example).section(QLatin1Char('\n'), 2, 2).trimmed();
        QVERIFY2(exampleLine.section(QLatin1Char(' '), 1, 1) == command, qPrintable(exampleLine));
    }
}

// The commands listed when none is given are exactly the commands of the page's synopsis.
void ManPagesTest::pageNamesEveryCommand()
{
    QTemporaryDir scratch;
    const Run none = run(TestData::toolPath(), {}, scratch.path());
    QCOMPARE(none.exitCode, 2);
    const QString listed = none.err.section(QStringLiteral("команды: "), 1).section(QLatin1Char(';'), 0, 0);
    QStringList known = listed.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    QVERIFY(known.size() >= 10);
    QStringList onPage;
    for (const QString &line : synopsisLines(page("ustoyan-bd.1")))
        if (!toolCommandOf(line).isEmpty())
            onPage << toolCommandOf(line);
    known.sort();
    onPage.sort();
    QCOMPARE(onPage, known);
}

// The words of the administrator's part stay out of what every user reads in the help.
void ManPagesTest::userHelpKeepsToPlainWords()
{
    QTemporaryDir scratch;
    QStringList helps{run(TestData::toolPath(), {QStringLiteral("--help")}, scratch.path()).out};
    for (const QString &line : synopsisLines(page("ustoyan-bd.1")))
        if (!toolCommandOf(line).isEmpty())
            helps << run(TestData::toolPath(), {toolCommandOf(line), QStringLiteral("--help")}, scratch.path()).out;
    for (const QString &help : helps)
        for (const char *word : {"umask", "0700", "0600", "транзакц", "pg_dump", "хэш", "Argon2"})
            QVERIFY2(!help.contains(QString::fromUtf8(word), Qt::CaseInsensitive), qPrintable(help));
}

// The program's page: each synopsis is taken (help and version print and end with 0; without a
// display the plain start says so and ends with 1), and each option is one its help names.
void ManPagesTest::programSynopsisIsTaken()
{
    QTemporaryDir scratch;
    const QStringList lines = synopsisLines(page("ustoyan.1"));
    QCOMPARE(lines.size(), 3);
    const Run help = run(TestData::programPath(), {QStringLiteral("--help")}, scratch.path());
    QCOMPARE(help.exitCode, 0);
    for (const QString &line : lines) {
        for (const QStringList &words : runsOf(line)) {
            const QStringList arguments = words.mid(1);
            const Run result = run(TestData::programPath(), arguments, scratch.path());
            if (arguments.isEmpty()) {
                QCOMPARE(result.exitCode, 1);
                QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
                continue;
            }
            QVERIFY2(result.exitCode == 0, qPrintable(line + result.err));
            QVERIFY(!result.out.isEmpty());
            for (const QString &option : arguments)
                QVERIFY2(option == QStringLiteral("-h") || help.out.contains(option), qPrintable(option));
        }
    }
}

QTEST_GUILESS_MAIN(ManPagesTest)
#include "tst_manpages.moc"
