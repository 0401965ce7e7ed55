// The data folder tool: creating a data folder and loading the question texts.
#include "Schema.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <memory>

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
}

void DataToolTest::helpIsRussian()
{
    const TestData::ToolRun help = TestData::runTool({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("Использование"));
    QVERIFY(help.out.contains("import-questions"));
    const TestData::ToolRun wrong = TestData::runTool({"frobnicate"});
    QVERIFY(wrong.exitCode != 0);
    QVERIFY(wrong.err.contains("Использование"));
}

QTEST_GUILESS_MAIN(DataToolTest)
#include "tst_datatool.moc"
