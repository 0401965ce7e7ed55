// The data folder tool: creating a data folder and loading the question texts.
#include "SqlHelpers.h"
#include "store/database/Schema.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {



QByteArray digest(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QByteArray goodQuestionFile()
{
    QByteArray content = "\xEF\xBB\xBF# тексты\r\n";
    for (int n = 165; n >= 1; --n) // any order of lines
        content += QByteArray::number(n) + "\tНастоящий текст " + QByteArray::number(n) + "\r\n";
    return content;
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath("questions.txt");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

// The data folder's database file as the tool names it in messages.
QString canonical(const QString &file)
{
    return QFileInfo(file).canonicalFilePath();
}

// Overwrites the header of the result table's root page: the file still opens, but the
// table's tree is broken.
void damageResultTable(const QString &file)
{
    SqlHelpers::fillResults(file, 300);
    const qint64 page = SqlHelpers::scalar(file, "PRAGMA page_size").toLongLong();
    const qint64 root = SqlHelpers::scalar(file, "SELECT rootpage FROM sqlite_master WHERE name = 'Result'").toLongLong();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek((root - 1) * page + 8));
    f.write(QByteArray(192, '\xff'));
}

} // namespace

class DataToolTest : public QObject
{
    Q_OBJECT

private slots:
    void initCreatesDataFolder();
    void initLeavesExistingDatabaseAlone();
    void importReplacesQuestionTexts();
    void importRefusesBadFiles_data();
    void importRefusesBadFiles();
    void importTakesTextsUpToTheLimit();
    void importNeedsExistingDatabase();
    void importNamesTheRealCause_data();
    void importNamesTheRealCause();
    void helpIsRussian();
    void commandLineProblems_data();
    void commandLineProblems();
    void lockedDatabaseNamedAsLocked_data();
    void lockedDatabaseNamedAsLocked();
    void mergeRefusesWhatTheProgramWouldNotOpen_data();
    void mergeRefusesWhatTheProgramWouldNotOpen();
    void importRefusesUnreadableFiles_data();
    void importRefusesUnreadableFiles();
};

void DataToolTest::initCreatesDataFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Bd");
    const TestData::ToolRun run = TestData::runTool({"init", folder});
    QCOMPARE(run.exitCode, 0);
    const QString file = folder + "/ustoyan.sqlite";
    QCOMPARE(SqlHelpers::scalar(file, "SELECT count(*) FROM FIO").toInt(), 0);
    QCOMPARE(SqlHelpers::scalar(file, "SELECT count(*) FROM Result").toInt(), 0);
    QCOMPARE(SqlHelpers::scalar(file, "SELECT group_concat(NumVopros) = (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                      "SELECT i + 1 FROM n WHERE i < 165) SELECT group_concat(i) FROM n) "
                                      "FROM (SELECT NumVopros FROM Vopros ORDER BY rowid)").toInt(), 1);
    QCOMPARE(SqlHelpers::scalar(file, "SELECT Vopros FROM Vopros WHERE NumVopros = 7").toString(),
             QStringLiteral("Вопрос 7. Текст вопроса поставляется вместе с методикой."));
    QCOMPARE(SqlHelpers::scalar(file, "PRAGMA user_version").toInt(), Schema::Version);
    QVERIFY(!QFile::exists(file + ".new"));
    // The documents, as the build lays them out from data/.
    for (const char *document : {"TextIn.rtf", "TextIn2.rtf"})
        QCOMPARE(digest(folder + "/" + document), digest(TestData::sourceDir() + "/data/" + document));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"TextIn.rtf", "TextIn2.rtf", "ustoyan.sqlite"}));
}

void DataToolTest::initLeavesExistingDatabaseAlone()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Bd");
    QCOMPARE(TestData::runTool({"init", folder}).exitCode, 0);
    const QString file = folder + "/ustoyan.sqlite";
    SqlHelpers::exec(file, "INSERT INTO FIO (F) VALUES ('Петров')");
    const QByteArray before = digest(file);
    const TestData::ToolRun again = TestData::runTool({"init", folder});
    QVERIFY(again.exitCode != 0);
    QVERIFY2(again.err.contains("уже существует"), qPrintable(again.err));
    QCOMPARE(digest(file), before);
}

void DataToolTest::importReplacesQuestionTexts()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    QTemporaryDir dir;
    const TestData::ToolRun run = TestData::runTool({"import-questions", folder.path(), writeFile(dir, goodQuestionFile())});
    QCOMPARE(run.exitCode, 0);
    const QString file = folder.databaseFile();
    QCOMPARE(SqlHelpers::scalar(file, "SELECT count(*) FROM Vopros").toInt(), 165);
    QCOMPARE(SqlHelpers::scalar(file, "SELECT Vopros FROM Vopros WHERE NumVopros = 42").toString(),
             QStringLiteral("Настоящий текст 42"));
    // The questions stay in their numbered order.
    QCOMPARE(SqlHelpers::scalar(file, "SELECT NumVopros FROM Vopros ORDER BY rowid LIMIT 1").toInt(), 1);
}

void DataToolTest::importRefusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    const QByteArray good = goodQuestionFile();
    QByteArray missing = good;
    missing.replace("\n42\tНастоящий текст 42\r", "\n");
    QTest::newRow("missing number") << missing << "нет вопроса с номером 42";
    QTest::newRow("duplicate") << good + "7\tещё раз\n" << "строка 167";
    QTest::newRow("not a number") << QByteArray("сорок\tтекст\n") << "строка 1";
    QTest::newRow("no tab") << QByteArray("# заголовок\n1 текст\n") << "строка 2";
    QTest::newRow("out of range") << QByteArray("166\tтекст\n") << "вне пределов";
    QTest::newRow("empty text") << QByteArray("1\t   \n") << "пустой текст";
    QTest::newRow("not UTF-8") << QByteArray("1\t\xC2\xE0\xF1\n") << "UTF-8";
    QTest::newRow("text over 1000 characters") << QByteArray("# длинный\n1\t" + QByteArray(1001, 'a') + "\n")
                                                << "строка 2: текст вопроса длиннее 1000 знаков (1001)";
    QTest::newRow("NUL in the text") << QByteArray("1\tтекст\0с нулём\n", 27) << "строка 1: в тексте вопроса управляющий символ с кодом 0";
    QTest::newRow("tab in the text") << QByteArray("1\tтекст\tещё\n") << "управляющий символ с кодом 9";
    QTest::newRow("bell in the text") << QByteArray("\n\n3\tзвонок\a\n") << "строка 3: в тексте вопроса управляющий символ с кодом 7";
}

void DataToolTest::importRefusesBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QByteArray before = digest(folder.databaseFile());
    QTemporaryDir dir;
    const TestData::ToolRun run = TestData::runTool({"import-questions", folder.path(), writeFile(dir, content)});
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    QCOMPARE(digest(folder.databaseFile()), before);
}

// The longest text allowed is taken whole.
void DataToolTest::importTakesTextsUpToTheLimit()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    QTemporaryDir dir;
    QByteArray content = goodQuestionFile();
    const QByteArray longest(1000, 'z');
    content.replace("\n5\tНастоящий текст 5\r", "\n5\t" + longest + "\r");
    const TestData::ToolRun run = TestData::runTool({"import-questions", folder.path(), writeFile(dir, content)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT Vopros FROM Vopros WHERE NumVopros = 5").toString(),
             QString::fromLatin1(longest));
}

void DataToolTest::importNeedsExistingDatabase()
{
    TempDataFolder folder(TempDataFolder::Empty);
    QTemporaryDir dir;
    const TestData::ToolRun run = TestData::runTool({"import-questions", folder.path(), writeFile(dir, goodQuestionFile())});
    QVERIFY(run.exitCode != 0);
    QVERIFY(!QFile::exists(folder.databaseFile()));
}

using Fault = std::function<std::shared_ptr<void>(const QString &databaseFile)>;
Q_DECLARE_METATYPE(Fault)
// A change made to a file (a database, a question file) before the tool runs.
using FolderChange = std::function<void(const QString &path)>;
Q_DECLARE_METATYPE(FolderChange)

void DataToolTest::importNamesTheRealCause_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("locked by another program") << Fault([](const QString &file) {
        return std::make_shared<SqlHelpers::LockHolder>(file);
    }) << "заблокирована";
    QTest::newRow("not a database") << Fault([](const QString &file) {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray(8192, 'x'));
        return std::shared_ptr<void>();
    }) << "не является базой данных";
    QTest::newRow("newer version") << Fault([](const QString &file) {
        SqlHelpers::exec(file, "PRAGMA user_version = 42");
        return std::shared_ptr<void>();
    }) << "более новой версией программы (версия 42)";
}

// The tool reports the store's own texts: the cause, the table and the database.
void DataToolTest::importNamesTheRealCause()
{
    QFETCH(Fault, fault);
    QFETCH(QString, expected);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const auto kept = fault(folder.databaseFile());
    QTemporaryDir dir;
    const TestData::ToolRun run = TestData::runTool({"import-questions", folder.path(), writeFile(dir, goodQuestionFile())});
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    QVERIFY2(run.err.contains("«Vopros»") && run.err.contains(folder.databaseFile()), qPrintable(run.err));
    // The one line of the tool, nothing of Qt's before it.
    QVERIFY2(run.err.startsWith("ustoyan-bd: ") && run.err.count('\n') == 1, qPrintable(run.err));
}

void DataToolTest::helpIsRussian()
{
    const TestData::ToolRun help = TestData::runTool({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("Использование"));
    QVERIFY(help.out.contains("import-questions"));
    QCOMPARE(help.err, QString());
}

// A command line the tool cannot take is one line naming the problem and the way to the help,
// exit code 2, and nothing done: whatever is wrong, and whichever command finds it.
void DataToolTest::commandLineProblems_data()
{
    QTest::addColumn<QStringList>("arguments"); // FOLDER and OUT stand for the data folder and a file in it
    QTest::addColumn<QString>("expected");      // FOLDER/ stands for the data folder here too
    const QString notADate = QStringLiteral("«%1» после %2 — не дата; нужна дата вида ДД.ММ.ГГГГ или ГГГГ-ММ-ДД");
    const QString notAPdf = QStringLiteral("нужно имя файла с расширением .pdf");

    QTest::newRow("no command") << QStringList{}
                                << "не указана команда; команды: init, import-questions, init-server, copy-to-server, "
                                   "export, backup, check, merge, outbox, operator-password, import-register, export-register, "
                                   "attention, follow-up, conclusions, summary, profile";
    QTest::newRow("--help and a word") << QStringList{"--help", "export"} << "лишний аргумент «export» после --help";
    QTest::newRow("-h and a word") << QStringList{"-h", "x"} << "лишний аргумент «x» после -h";
    QTest::newRow("export: no such day") << QStringList{"export", "FOLDER", "OUT", "--from", "31.02.2026"}
                                         << notADate.arg("31.02.2026", "--from");
    QTest::newRow("export: slashes in a date") << QStringList{"export", "FOLDER", "OUT", "--to=2026/03/01"}
                                               << notADate.arg("2026/03/01", "--to");
    QTest::newRow("export: a file of no format") << QStringList{"export", "FOLDER", "FOLDER/r.txt"}
                                                 << "по имени файла «FOLDER/r.txt» не понять его тип; нужно расширение .xlsx, .csv, .sav или .dta";
    QTest::newRow("conclusions: not a date") << QStringList{"conclusions", "FOLDER", "FOLDER/c.pdf", "--to", "вчера"}
                                             << notADate.arg("вчера", "--to");
    QTest::newRow("conclusions: not a PDF") << QStringList{"conclusions", "FOLDER", "FOLDER/c.txt"}
                                            << "заключения записываются в файл PDF: " + notAPdf;
    QTest::newRow("summary: not a date") << QStringList{"summary", "FOLDER", "FOLDER/s.pdf", "--from", "2026-13-01"}
                                         << notADate.arg("2026-13-01", "--from");
    QTest::newRow("summary: not a PDF") << QStringList{"summary", "FOLDER", "FOLDER/s.txt"}
                                        << "страницы записываются в файл PDF: " + notAPdf;
    QTest::newRow("profile: not a number") << QStringList{"profile", "FOLDER", "abc", "FOLDER/p.pdf"}
                                           << "«abc» — не номер результата (NN)";
    QTest::newRow("profile: not a PDF") << QStringList{"profile", "FOLDER", "1", "FOLDER/p.txt"}
                                        << "страницы записываются в файл PDF: " + notAPdf;
    QTest::newRow("outbox: --database alone") << QStringList{"outbox", "--database", "x"}
                                              << "параметр --database нужен только вместе с --deliver-to";
    QTest::newRow("outbox: an argument") << QStringList{"outbox", "x"}
                                         << "лишний аргумент «x» команды outbox (она принимает аргументов: 0)";

    QTest::newRow("unknown command") << QStringList{"frobnicate", "FOLDER"} << "неизвестная команда «frobnicate»";
    QTest::newRow("extra argument") << QStringList{"check", "FOLDER", "extra"}
                                    << "лишний аргумент «extra» команды check (она принимает аргументов: 1)";
    QTest::newRow("missing argument") << QStringList{"backup", "FOLDER"} << "команде backup нужно аргументов: 2, а дано: 1";
    QTest::newRow("unknown option") << QStringList{"export", "FOLDER", "OUT", "--since", "01.01.2024"}
                                    << "неизвестный параметр «--since» команды export";
    QTest::newRow("option without value") << QStringList{"export", "FOLDER", "OUT", "--unit"}
                                          << "после параметра «--unit» нужно значение";
    QTest::newRow("repeated option") << QStringList{"export", "FOLDER", "OUT", "--from", "01.01.2024", "--from", "02.01.2024"}
                                     << "параметр «--from» указан больше одного раза";
    QTest::newRow("repeated option, two forms") << QStringList{"export", "FOLDER", "OUT", "--unit=12345", "--unit", "54321"}
                                                << "параметр «--unit» указан больше одного раза";
    QTest::newRow("--from after --to") << QStringList{"export", "FOLDER", "OUT", "--from", "10.05.2024", "--to", "2024-05-01"}
                                       << "дата --from 10.05.2024 позже даты --to 01.05.2024: начало отбора после его конца";
}

void DataToolTest::commandLineProblems()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 3);
    const QByteArray database = digest(folder.databaseFile());
    // The user's own folder (the outbox) is one of the test's, and stays empty.
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previousHome); });
    const QString out = folder.path() + "out.csv";
    arguments.replaceInStrings(QRegularExpression("^FOLDER$"), folder.path());
    arguments.replaceInStrings(QRegularExpression("^FOLDER/"), folder.path());
    arguments.replaceInStrings(QRegularExpression("^OUT$"), out);
    expected.replace("FOLDER/", folder.path());
    const TestData::ToolRun run = TestData::runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, QStringLiteral("ustoyan-bd: %1; справка: ustoyan-bd --help\n").arg(expected));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ustoyan.sqlite"});
    QCOMPARE(digest(folder.databaseFile()), database);
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

// The lock of another program is named as a lock, as the program names it, by every command
// that reads a data folder.
void DataToolTest::lockedDatabaseNamedAsLocked_data()
{
    QTest::addColumn<QStringList>("arguments"); // LOCKED: the locked folder; OTHER: a sound one; OUT: a file
    QTest::newRow("export") << QStringList{"export", "LOCKED", "OUT"};
    QTest::newRow("backup") << QStringList{"backup", "LOCKED", "OUT"};
    QTest::newRow("check") << QStringList{"check", "LOCKED"};
    QTest::newRow("merge, target locked") << QStringList{"merge", "LOCKED", "OTHER"};
    QTest::newRow("merge, source locked") << QStringList{"merge", "OTHER", "LOCKED"};
}

void DataToolTest::lockedDatabaseNamedAsLocked()
{
    QFETCH(QStringList, arguments);
    TempDataFolder locked(TempDataFolder::DatabaseOnly);
    TempDataFolder other(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(other.databaseFile(), 2);
    const QByteArray otherBefore = digest(other.databaseFile());
    const QString out = other.path() + "out.csv";
    arguments.replaceInStrings(QRegularExpression("^LOCKED$"), locked.path());
    arguments.replaceInStrings(QRegularExpression("^OTHER$"), other.path());
    arguments.replaceInStrings(QRegularExpression("^OUT$"), out);

    const SqlHelpers::LockHolder lock(locked.databaseFile()); // a real second connection
    const TestData::ToolRun run = TestData::runTool(arguments);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("ustoyan-bd: Не удалось открыть таблицу «Result»: база данных «%1» занята другой "
                                     "программой, которая не освобождает её (заблокирована); повторите, когда та "
                                     "программа закончит работу.\n")
                          .arg(canonical(locked.databaseFile())));
    QCOMPARE(digest(other.databaseFile()), otherBefore);
    QVERIFY(!QFile::exists(out));
}


void DataToolTest::mergeRefusesWhatTheProgramWouldNotOpen_data()
{
    QTest::addColumn<bool>("changeSource"); // else the target
    QTest::addColumn<FolderChange>("change");
    QTest::addColumn<QString>("expected");
    const FolderChange newer = [](const QString &file) { SqlHelpers::exec(file, "PRAGMA user_version = 42"); };
    const QString newerText = QStringLiteral("База данных создана более новой версией программы (версия 42, программа знает версию %1).")
                                  .arg(Schema::Version);
    QTest::newRow("source of a newer version") << true << newer << newerText;
    QTest::newRow("target of a newer version") << false << newer << newerText;
    QTest::newRow("source lacking a field")
        << true << FolderChange([](const QString &file) { SqlHelpers::exec(file, "ALTER TABLE Result DROP COLUMN PRSten"); })
        << "В таблице «Result» нет поля «PRSten».";
    QTest::newRow("damaged source") << true << FolderChange(damageResultTable)
                                    << "Нарушена целостность базы данных: *** in database main ***";
    QTest::newRow("damaged target") << false << FolderChange(damageResultTable)
                                    << "Нарушена целостность базы данных: *** in database main ***";
}

// Nothing of a folder the program would refuse, or that check faults, is merged, and the target
// stays as it was.
void DataToolTest::mergeRefusesWhatTheProgramWouldNotOpen()
{
    QFETCH(bool, changeSource);
    QFETCH(FolderChange, change);
    QFETCH(QString, expected);
    TempDataFolder target(TempDataFolder::DatabaseOnly);
    TempDataFolder source(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(source.databaseFile(), 3);
    const TempDataFolder &changed = changeSource ? source : target;
    change(changed.databaseFile());
    const QByteArray before = digest(target.databaseFile());

    const TestData::ToolRun run = TestData::runTool({"merge", target.path(), source.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("ustoyan-bd: Папка «%1» не принята для слияния: %2").arg(changed.path(), expected)),
             qPrintable(run.err));
    QVERIFY2(run.err.endsWith(QStringLiteral(" Подробности: ustoyan-bd check %1\n").arg(changed.path())), qPrintable(run.err));
    QCOMPARE(run.err.count('\n'), 1);
    QCOMPARE(digest(target.databaseFile()), before);
}

// A question file that is not a regular file, or is larger than 1 MiB, is refused at once, before
// anything is read; the reasons are Russian.
void DataToolTest::importRefusesUnreadableFiles_data()
{
    QTest::addColumn<FolderChange>("making"); // makes the file at the path given
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << FolderChange([](const QString &) {}) << "нет такого файла";
    QTest::newRow("link to /dev/zero") << FolderChange([](const QString &p) { QVERIFY(QFile::link("/dev/zero", p)); })
                                       << "это устройство, а не обычный файл";
    QTest::newRow("FIFO") << FolderChange([](const QString &p) { QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); })
                          << "это канал (FIFO), а не обычный файл";
    QTest::newRow("over 1 MiB") << FolderChange([](const QString &p) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(goodQuestionFile());
        QVERIFY(f.resize(1024 * 1024 + 1));
    }) << "файл больше допустимых 1 МиБ (в нём 1048577 байт)";
    QTest::newRow("directory") << FolderChange([](const QString &p) { QVERIFY(QDir().mkpath(p)); }) << "это папка, а не файл";
}

void DataToolTest::importRefusesUnreadableFiles()
{
    QFETCH(FolderChange, making);
    QFETCH(QString, reason);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QByteArray before = digest(folder.databaseFile());
    QTemporaryDir dir;
    const QString file = dir.filePath("questions.txt");
    making(file);
    // A tool that waited on a FIFO or read /dev/zero would not end with the refusal below.
    const TestData::ToolRun run = TestData::runTool({"import-questions", folder.path(), file});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("ustoyan-bd: Файл «%1» не прочитан: %2.\n").arg(file, reason));
    QCOMPARE(digest(folder.databaseFile()), before);
}

QTEST_GUILESS_MAIN(DataToolTest)
#include "tst_datatool.moc"
