// The conclusions of many results in one PDF: a page per result, each with that result's values,
// read back with pdftotext; filters; and the tool's answers to bad input.
#include "DocumentReaders.h"
#include "TransferFixture.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace TransferFixture;
using DocumentReaders::run;

namespace {

void addResults(const QString &db)
{
    addResult(db, {{"F", "Иванов"}, {"I", "Иван"}, {"O", "Иванович"}, {"CH", "1234"}, {"DAT", "2026-03-01"}, {"LOG", 3},
                   {"PR", 20}, {"KP", 10}, {"MN", 8}, {"Leg4", 38}, {"Leg4Sten", 7}, {"Leg4Grup", 1}, {"PRSten", 6},
                   {"KPSten", 9}, {"MNSten", 8}});
    addResult(db, {{"F", "Петров"}, {"I", "Пётр"}, {"O", "Петрович"}, {"CH", "5678"}, {"DAT", "2026-03-02"}, {"LOG", 11},
                   {"PR", 50}, {"KP", 20}, {"MN", 15}, {"Leg4", 85}, {"Leg4Sten", 1}, {"Leg4Grup", 3}, {"PRSten", 3},
                   {"KPSten", 2}, {"MNSten", 4}});
    addResult(db, {{"F", "Сидоров"}, {"I", "Семён"}, {"CH", "1234"}, {"DAT", "2026-04-10"}, {"LOG", 0}, {"PR", 1},
                   {"KP", 2}, {"MN", 3}, {"Leg4", 6}, {"Leg4Sten", 10}, {"Leg4Grup", 1}, {"PRSten", 10}, {"KPSten", 10},
                   {"MNSten", 10}});
}

// One page's text with its runs of blanks made single, so "Уровень лжи -   3" reads "Уровень лжи - 3".
QString pageText(const QString &pdf, int page)
{
    const QString text = run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    return text.simplified();
}

bool toolDrawsConclusions()
{
    return runTool({"--help"}).out.contains("conclusions");
}

} // namespace

class ConclusionsPdfTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onePagePerResult_data();
    void onePagePerResult();
    void badInputLeavesNoFile_data();
    void badInputLeavesNoFile();
    void pdfNamesItsDocumentAndProgram_data();
    void pdfNamesItsDocumentAndProgram();
};

void ConclusionsPdfTest::initTestCase()
{
    if (!toolDrawsConclusions())
        QSKIP("ustoyan-bd was built without the report's page drawing");
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils is not installed");
}

void ConclusionsPdfTest::onePagePerResult_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("pages"); // what each page must show, in order
    const QString ivanov = "Иванов Иван Иванович В/Ч № 1234 Дата обследования 01.03.2026 Уровень лжи - 3 "
                           "Поведенческая регуляция - 6 Коммуникативный потенциал - 9 Морально нравственная нормативность - 8 "
                           "Оценка - по шкале 4-ого уровня 7 Группа профессианальной проигодности по тесту ВКТ \"Устоянь\" - 1";
    const QString petrov = "Петров Пётр Петрович В/Ч № 5678 Дата обследования 02.03.2026 Уровень лжи - 11 "
                           "Поведенческая регуляция - 3 Коммуникативный потенциал - 2 Морально нравственная нормативность - 4 "
                           "Оценка - по шкале 4-ого уровня 1 Группа профессианальной проигодности по тесту ВКТ \"Устоянь\" - 3";
    const QString sidorov = "Сидоров Семён В/Ч № 1234 Дата обследования 10.04.2026 Уровень лжи - 0 "
                            "Поведенческая регуляция - 10 Коммуникативный потенциал - 10 Морально нравственная нормативность - 10 "
                            "Оценка - по шкале 4-ого уровня 10 Группа профессианальной проигодности по тесту ВКТ \"Устоянь\" - 1";
    QTest::newRow("all") << QStringList{} << QStringList{ivanov, petrov, sidorov};
    QTest::newRow("one unit") << QStringList{"--unit", "1234"} << QStringList{ivanov, sidorov};
    QTest::newRow("March") << QStringList{"--from", "01.03.2026", "--to", "2026-03-31"} << QStringList{ivanov, petrov};
}

void ConclusionsPdfTest::onePagePerResult()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, pages);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addResults(folder.databaseFile());
    QTemporaryDir out;
    const QString pdf = out.filePath("conclusions.pdf");
    const Run tool = runTool(QStringList{"conclusions", folder.path(), pdf} + filters);
    QCOMPARE(tool.exitCode, 0);
    QCOMPARE(tool.err, QString());
    QVERIFY2(tool.out.contains(QStringLiteral("Заключений: %1").arg(pages.size())), qPrintable(tool.out));
    QCOMPARE(DocumentReaders::pdfPageCount(pdf), pages.size());
    for (int page = 1; page <= pages.size(); ++page) {
        const QString text = pageText(pdf, page);
        QVERIFY2(text.contains(pages[page - 1]), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(text)));
        QVERIFY(text.contains("ПРИМЕЧАНИЕ :"));
    }
    QCOMPARE(filesIn(out.path()), QStringList{"conclusions.pdf"});
}

void ConclusionsPdfTest::pdfNamesItsDocumentAndProgram_data()
{
    QTest::addColumn<QStringList>("command"); // FOLDER and FILE follow its first word
    QTest::addColumn<QString>("title");
    QTest::newRow("one conclusion: its person") << QStringList{"conclusions", "--unit", "5678"}
                                                << "Заключение — Петров Пётр Петрович";
    QTest::newRow("no patronymic") << QStringList{"conclusions", "--from", "2026-04-01"} << "Заключение — Сидоров Семён";
    QTest::newRow("many conclusions: how many") << QStringList{"conclusions"} << "Заключения — 3 результата";
    QTest::newRow("two with profiles") << QStringList{"conclusions", "--unit", "1234", "--profile"}
                                       << "Заключения с профилем — 2 результата";
    QTest::newRow("one with its profile") << QStringList{"conclusions", "--unit", "5678", "--profile"}
                                          << "Заключение с профилем — Петров Пётр Петрович";
    QTest::newRow("a profile") << QStringList{"profile", "1"}
                               << "Профиль — Иванов Иван Иванович, В/Ч № 1234, дата обследования 01.03.2026";
}

// pdfinfo shows each PDF's title and the program, with its version, as the creator.
void ConclusionsPdfTest::pdfNamesItsDocumentAndProgram()
{
    QFETCH(QStringList, command);
    QFETCH(QString, title);
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        QSKIP("poppler-utils is not installed");
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addResults(folder.databaseFile());
    QTemporaryDir out;
    const QString pdf = out.filePath("документ.pdf");
    QStringList arguments{command.first(), folder.path()};
    if (command.first() == "profile")
        arguments << command[1] << pdf;
    else
        arguments << pdf << command.mid(1);
    const Run tool = runTool(arguments);
    QVERIFY2(tool.exitCode == 0, qPrintable(tool.err));
    const QString info = run("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Title: +%1$").arg(QRegularExpression::escape(title)),
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Creator: +Устоянь 1\\.0$"), QRegularExpression::MultilineOption)),
             qPrintable(info));
}

void ConclusionsPdfTest::badInputLeavesNoFile_data()
{
    QTest::addColumn<QStringList>("arguments"); // %F the data folder, %O an empty folder
    QTest::addColumn<QString>("message");
    QTest::newRow("no result passes") << QStringList{"conclusions", "%F", "%O/c.pdf", "--unit", "0000"} << "Нет результатов";
    QTest::newRow("not a data folder") << QStringList{"conclusions", "%O", "%O/c.pdf"} << "не является папкой данных";
    QTest::newRow("missing folder for the file") << QStringList{"conclusions", "%F", "%O/nope/c.pdf"} << "Не удалось записать файл";
}

void ConclusionsPdfTest::badInputLeavesNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addResults(folder.databaseFile());
    QTemporaryDir out;
    for (QString &argument : arguments)
        argument.replace("%F", folder.path()).replace("%O", out.path());
    const Run tool = runTool(arguments);
    QCOMPARE(tool.exitCode, 1);
    QVERIFY2(tool.err.contains(message) && tool.err.count('\n') == 1, qPrintable(tool.err));
    QCOMPARE(filesIn(out.path()), QStringList{});
}

QTEST_GUILESS_MAIN(ConclusionsPdfTest)
#include "tst_conclusionspdf.moc"
