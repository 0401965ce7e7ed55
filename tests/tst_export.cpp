// Results written to CSV and XLSX: every cell read back, item columns decoded, formulas kept as
// text, filters, progress and cancel, and the tool's answers to bad input.
#include "DocumentReaders.h"
#include "engine/AnswerProtocol.h"
#include "ExportFixture.h"
#include "report/export/CsvWriter.h"
#include "report/export/ResultExport.h"
#include "store/base/StoreError.h"
#include "store/transfer/ResultSource.h"
#include "TransferFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <unistd.h>

using namespace TransferFixture;
using namespace ExportFixture;
using DocumentReaders::pythonWithOpenpyxl;
using DocumentReaders::readWorkbook;

using Items = std::map<int, ScoringKey::Answer>;
using Setup = std::function<void(const QString &out)>; // places things in the output folder
// The values travel through QTest table columns, which find a type by its metatype. The aliases
// matter here: the macro takes one argument, and the comma in std::map<int, ...> would split it
// into two.
Q_DECLARE_METATYPE(Items)
Q_DECLARE_METATYPE(Setup)

class ExportTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs each private slot as a test. Those that read results build their own data folder
    // and output folder, so they can run alone or in another order.
    void csvHoldsEveryCellAsWritten();
    void xlsxHoldsEveryCellAsWritten();
    // QTest pairs a slot with its table by name: toolWritesBothTypes_data fills the rows, then
    // toolWritesBothTypes runs once for each row. Rename both together, or the table is no longer
    // found.
    void toolWritesBothTypes_data();
    void toolWritesBothTypes();
    void answerTimesAreColumnsOnlyWhenAsked_data();
    void answerTimesAreColumnsOnlyWhenAsked();
    void xlsxCarriesAnswerTimesAsNumbers();
    void csvFieldsAreQuotedAndGuarded_data();
    void csvFieldsAreQuotedAndGuarded();
    void protocolDecodesIntoItems_data();
    void protocolDecodesIntoItems();
    void filtersChooseResults_data();
    void filtersChooseResults();
    void progressReachesTheTotal();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void failureLeavesNoFile();
    void exportLetsTheProgramStoreResults();
    void badInputIsRefused_data();
    void badInputIsRefused();
};

// Compares the whole file with the text the fixture expects, so a change in quoting, column order,
// line ends or the byte-order mark shows up here first.
void ExportTest::csvHoldsEveryCellAsWritten()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addFixtureResults(folder.databaseFile());
    QTemporaryDir out;
    const QString file = out.filePath("results.csv");
    const ResultExport::Outcome outcome =
        ResultExport::write(folder.path(), file, ResultExport::Format::Csv, ResultFilter{});
    QVERIFY(outcome.completed);
    QCOMPARE(outcome.written, 3);
    const QByteArray actual = readAll(file);
    const QByteArray expected = expectedCsv();
    // Splitting at the line feed leaves each carriage return at the end of its line, so line ends
    // are compared too. Going line by line makes a failure show the one line that differs instead
    // of two whole files.
    const QList<QByteArray> actualLines = actual.split('\n');
    const QList<QByteArray> expectedLines = expected.split('\n');
    // The counts must agree before the loop, which indexes actualLines by the length of
    // expectedLines.
    QCOMPARE(actualLines.size(), expectedLines.size());
    for (qsizetype i = 0; i < expectedLines.size(); ++i)
        QCOMPARE(QString::fromUtf8(actualLines[i]), QString::fromUtf8(expectedLines[i]));
    // The finished file must be the only one listed: a working file left beside it would fail the
    // test here.
    QCOMPARE(filesIn(out.path()), QStringList{"results.csv"});
}

// Reads the workbook back through Python's openpyxl, a reader independent of the code that wrote
// it. Where that module is missing the test is skipped, not failed.
void ExportTest::xlsxHoldsEveryCellAsWritten()
{
    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty())
        QSKIP("python3-openpyxl is not installed");
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addFixtureResults(folder.databaseFile());
    QTemporaryDir out;
    const QString file = out.filePath("results.xlsx");
    QVERIFY(ResultExport::write(folder.path(), file, ResultExport::Format::Xlsx, ResultFilter{}).completed);
    const QJsonObject book = readWorkbook(python, file);

    QCOMPARE(book["sheets"].toArray(), (QJsonArray{"Результаты", "Столбцы"}));
    QCOMPARE(book["freeze"].toString(), QStringLiteral("A2"));
    // GF is column 7 × 26 + 6 = 188, and row 4 is the header plus three results. The range must
    // grow with both the columns and the rows, or the filter would leave some out.
    QCOMPARE(book["filter"].toString(), QStringLiteral("A1:GF4")); // 23 stored fields + 165 items = 188 columns
    const QJsonArray rows = book["rows"].toArray();
    QCOMPARE(rows.size(), 4);
    // The results grid's captions, then the items.
    const QJsonArray header = rows[0].toArray();
    const QStringList gridCaptions = {"Фамилия", "Имя", "Отчество", "№ В/Ч", "Дата обслед.", "Бал лжи", "Повед. регуляция",
                                      "Коммуникативный потенциал", "М-н нормативность", "Балы 4-ого уровня",
                                      "Уровень боеготовности"};
    QCOMPARE(header.size(), 188);
    // Only the first eleven stored fields are checked against captions here. The items start after
    // all 23 of them, at index 23, which is why the next loop reads header[22 + q]: Q1 at 23, Q165
    // at 187.
    for (int i = 0; i < gridCaptions.size(); ++i)
        QCOMPARE(header[i], s(gridCaptions[i]));
    for (int q = 1; q <= 165; ++q)
        QCOMPARE(header[22 + q], s(QStringLiteral("Q%1").arg(q)));
    // The helper returns an empty text when all rows agree, and otherwise a text that becomes the
    // failure message.
    const QString difference = differenceFromExpectedRows(rows);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The second sheet explains every column, one row each under its own header.
    const QJsonArray columns = book["columns"].toArray();
    // One header row and 188 described columns make 189. Row k therefore describes the column at
    // index k - 1 of the first sheet: row 5 is the date at index 4, row 22 is NetSeconds at 21,
    // row 24 is Q1 at 23.
    QCOMPARE(columns.size(), 189);
    QCOMPARE(columns[0].toArray(), (QJsonArray{"Столбец", "Поле", "Содержание"}));
    QCOMPARE(columns[5].toArray()[0].toString(), QStringLiteral("Дата обслед."));
    QCOMPARE(columns[5].toArray()[1].toString(), QStringLiteral("DAT"));
    QCOMPARE(columns[22].toArray()[1].toString(), QStringLiteral("NetSeconds"));
    QCOMPARE(columns[24].toArray()[1].toString(), QStringLiteral("Q1"));
    QVERIFY(columns[24].toArray()[2].toString().contains("«Да»"));
}

void ExportTest::toolWritesBothTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << "day.csv";
    // The file type is taken from the extension in any letter case, while the name on disk keeps
    // the case the user typed.
    QTest::newRow("xlsx, upper case") << "day.XLSX";
}

void ExportTest::toolWritesBothTypes()
{
    QFETCH(QString, name);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addFixtureResults(folder.databaseFile());
    QTemporaryDir out;
    // Only one of the three fixture results is of unit 5678, so the option has to reach the filter
    // for the count below to be 1.
    const Run run = runTool({"export", folder.path(), out.filePath(name), "--unit", "5678"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("Выгружено результатов: 1"), qPrintable(run.out));
    QCOMPARE(run.err, QString()); // not a terminal: no progress line
    QCOMPARE(filesIn(out.path()), QStringList{name});
    const QByteArray content = readAll(out.filePath(name));
    // The CSV has one line end after the header and one after the single result, so two in all.
    // This comparison is case-sensitive, but the other row, day.XLSX, belongs in the second branch
    // anyway.
    if (name.endsWith(".csv"))
        QCOMPARE(content.count("\r\n"), 2);
    else
        QVERIFY(content.startsWith("PK")); // a zip container
}

// Both ways in are crossed with both settings, since the tool has to turn --times into the same
// option that library callers pass directly.
void ExportTest::answerTimesAreColumnsOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("byTool");
    QTest::addColumn<bool>("times");
    QTest::newRow("library, default") << false << false;
    QTest::newRow("library, with times") << false << true;
    QTest::newRow("tool, default") << true << false;
    QTest::newRow("tool, --times") << true << true;
}

// The duration and the resumed count are always there; the time of every answer (T1...T165, by
// question number, in milliseconds) only when asked for.
void ExportTest::answerTimesAreColumnsOnlyWhenAsked()
{
    QFETCH(bool, byTool);
    QFETCH(bool, times);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addFixtureResults(folder.databaseFile());
    QTemporaryDir out;
    const QString file = out.filePath("r.csv");
    if (byTool) {
        QStringList arguments{"export", folder.path(), file};
        if (times)
            arguments << "--times";
        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, 0);
    } else {
        // The empty braces stand for the progress callback, which comes before the options in the
        // argument list. An export without a callback runs to its end.
        QVERIFY(ResultExport::write(folder.path(), file, ResultExport::Format::Csv, ResultFilter{}, {}, ExportOptions{times})
                    .completed);
    }
    // The mark is three bytes in UTF-8, and left in place it would become part of the first
    // caption. Each line still ends in a carriage return, which chopped(1) removes below. As the
    // file ends in a line feed, the last element is empty and the last result is at lines.size() -
    // 2.
    const QList<QByteArray> lines = readAll(file).mid(3).split('\n'); // after the byte-order mark
    const QStringList header = QString::fromUtf8(lines[0]).chopped(1).split(';');
    const QStringList first = QString::fromUtf8(lines[1]).chopped(1).split(';'); // Иванов: no quoted field
    // Without times there are 23 + 165 = 188 columns. With them, AnswerTimes comes in at index 23
    // and moves Q1 to 24 and Q165 to 188, then T1 to T165 take 189 to 353, 354 columns in all.
    QCOMPARE(header.size(), times ? 23 + 1 + 165 + 165 : 23 + 165);
    QCOMPARE(first.size(), header.size());
    // These positions are the same in both settings, because the extra columns come after the
    // first 23 and never between them.
    QCOMPARE(header.indexOf("NetSeconds"), 21);
    QCOMPARE(first[21], QStringLiteral("1300"));
    QCOMPARE(header.indexOf("Resumed"), 22);
    QCOMPARE(first[22], QStringLiteral("1"));
    QCOMPARE(header.indexOf("StartedAt"), 19);
    QCOMPARE(first[19], QStringLiteral("2026-03-01T09:00:00"));
    QCOMPARE(header.contains("T1"), times);
    QCOMPARE(header.contains("AnswerTimes"), times);
    QCOMPARE(header.last(), times ? QStringLiteral("T165") : QStringLiteral("Q165"));
    if (!times) {
        QCOMPARE(readAll(file), expectedCsv()); // the default file as it always was
        return;
    }
    // The stored text lists times in the order the questions were answered, without their numbers.
    // Here the third time, 2500, belongs to question 165 and not to question 3, so the T columns
    // must be filled by way of the protocol.
    QCOMPARE(first[header.indexOf("AnswerTimes")], QStringLiteral("4100 1900 2500"));
    QCOMPARE(header.indexOf("T1"), header.indexOf("Q165") + 1);
    QCOMPARE(first[header.indexOf("T1")], QStringLiteral("4100"));
    QCOMPARE(first[header.indexOf("T2")], QStringLiteral("1900"));
    // Question 3 has no answer in this result, so its time is an empty field, not a zero.
    QCOMPARE(first[header.indexOf("T3")], QString());
    QCOMPARE(first[header.indexOf("T165")], QStringLiteral("2500"));
    // A result stored before the times were kept: every time empty.
    const QStringList last = QString::fromUtf8(lines[lines.size() - 2]).chopped(1).split(';');
    // Such a result still has a field for every column. Leaving the empty ones out would make the
    // row shorter than the header.
    QCOMPARE(last.size(), header.size());
    for (int q = 1; q <= 165; ++q)
        QCOMPARE(last[header.indexOf(QStringLiteral("T%1").arg(q))], QString());
}

// The same layout as in the CSV with times, but here the cell types count: a time must arrive as a
// number, so that a spreadsheet can calculate with it.
void ExportTest::xlsxCarriesAnswerTimesAsNumbers()
{
    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty())
        QSKIP("python3-openpyxl is not installed");
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addFixtureResults(folder.databaseFile());
    QTemporaryDir out;
    const QString file = out.filePath("r.xlsx");
    QVERIFY(ResultExport::write(folder.path(), file, ResultExport::Format::Xlsx, ResultFilter{}, {}, ExportOptions{true})
                .completed);
    const QJsonObject book = readWorkbook(python, file);
    const QJsonArray rows = book["rows"].toArray();
    const QJsonArray header = rows[0].toArray();
    QCOMPARE(header.size(), 354);
    QCOMPARE(header[23], s("Время ответов, мс"));
    // Index 189 is 23 stored fields + AnswerTimes + 165 items. T of question q is at 188 + q, so
    // T165 is at 353.
    QCOMPARE(header[189], s("T1"));
    QCOMPARE(rows[1].toArray()[189], n(4100));
    QCOMPARE(rows[1].toArray()[353], n(2500));
    QCOMPARE(rows[1].toArray()[190], n(1900));
    // A JSON null means the cell is empty. A zero or an empty text in it would not compare equal.
    QCOMPARE(rows[1].toArray()[191], QJsonValue());
    // MP is 13 × 26 + 16 = 354, so the filter covers the added columns as well.
    QCOMPARE(book["filter"].toString(), QStringLiteral("A1:MP4")); // 354 columns
}

// Two separate rules meet in this table. A field whose first character is =, +, -, @, tab or
// carriage return gets an apostrophe in front, so that a spreadsheet takes it as text. A field
// holding a semicolon, a quote, a line feed or a carriage return is put in quotes, with inner
// quotes doubled.
void ExportTest::csvFieldsAreQuotedAndGuarded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << "Сидоров" << QByteArray("Сидоров");
    QTest::newRow("semicolon") << "а;б" << QByteArray("\"а;б\"");
    QTest::newRow("quote") << "a\"b" << QByteArray("\"a\"\"b\"");
    QTest::newRow("line feed") << "a\nb" << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return inside") << "a\rb" << QByteArray("\"a\rb\"");
    // The separator is the semicolon, so a comma has no special meaning and needs no quotes.
    QTest::newRow("comma stays bare") << "a,b" << QByteArray("a,b");
    QTest::newRow("equals") << "=1+1" << QByteArray("'=1+1");
    QTest::newRow("plus") << "+79001234567" << QByteArray("'+79001234567");
    // The guard looks at the first character alone, so text that is just a negative number gets
    // the apostrophe too.
    QTest::newRow("minus") << "-2" << QByteArray("'-2");
    QTest::newRow("at") << "@SUM(1)" << QByteArray("'@SUM(1)");
    // A tab calls for the apostrophe but not for quotes, while the carriage return in the next row
    // calls for both.
    QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
    QTest::newRow("carriage return first") << "\r=1" << QByteArray("\"'\r=1\"");
    // The apostrophe goes in first and the quoting follows: =A1;"x" becomes '=A1;"x", its quotes
    // are doubled, and the whole is wrapped. In the other order the apostrophe would stand outside
    // the quotes and break the field.
    QTest::newRow("formula with semicolon") << "=A1;\"x\"" << QByteArray("\"'=A1;\"\"x\"\"\"");
    QTest::newRow("equals later") << "a=b" << QByteArray("a=b");
    QTest::newRow("empty") << "" << QByteArray("");
}

void ExportTest::csvFieldsAreQuotedAndGuarded()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QCOMPARE(CsvWriter::field(text.toUtf8()), field);
}

// A protocol is a list of question numbers from 1 to 165, each followed at once by Д for yes or Н
// for no, with spaces between. An empty one is readable and has no answers.
void ExportTest::protocolDecodesIntoItems_data()
{
    using A = ScoringKey::Answer;
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<Items>("items");
    QTest::newRow("empty") << "" << true << Items{};
    QTest::newRow("in order") << "1Д 2Н 3Д" << true << Items{{1, A::Yes}, {2, A::No}, {3, A::Yes}};
    QTest::newRow("any order, last") << "165Н 7Д" << true << Items{{7, A::Yes}, {165, A::No}};
    QTest::newRow("asked twice keeps the last") << "5Д 5Н" << true << Items{{5, A::No}};
    QTest::newRow("double spaces") << " 1Д  2Н " << true << Items{{1, A::Yes}, {2, A::No}};
    QTest::newRow("question 0") << "0Д" << false << Items{};
    // One bad entry spoils the whole protocol: the good 1Д before it is not kept, so a caller
    // never gets half of the answers.
    QTest::newRow("question 166") << "1Д 166Н" << false << Items{};
    // The Latin D only resembles the Cyrillic Д. They are different characters, and only the
    // Cyrillic one counts as a mark.
    QTest::newRow("latin mark") << "1D" << false << Items{};
    QTest::newRow("no number") << "Д" << false << Items{};
    QTest::newRow("words") << "да нет" << false << Items{};
}

void ExportTest::protocolDecodesIntoItems()
{
    QFETCH(QString, protocol);
    QFETCH(bool, readable);
    QFETCH(Items, items);
    AnswerProtocol::ItemAnswers decoded;
    // Filling every place beforehand shows that decoding clears the array itself, both for
    // questions without an answer and when it returns false.
    decoded.fill(ScoringKey::Answer::Yes); // whatever was there before goes
    QCOMPARE(AnswerProtocol::decodeItems(protocol.toUtf8(), decoded), readable);
    for (int q = 1; q <= 165; ++q) {
        // Question q is kept at index q - 1. A question missing from the table must decode to no
        // value, which is different from No.
        const auto expected = items.count(q) ? std::optional(items.at(q)) : std::nullopt;
        QVERIFY2(decoded[q - 1] == expected, qPrintable(QStringLiteral("question %1").arg(q)));
    }
}

// Conditions are joined by "and", and an empty column means the condition is not set. A filter
// that matches nothing gives an empty list, not an error.
void ExportTest::filtersChooseResults_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("field"); // with "value": the form the results grid filters by,
    QTest::addColumn<QString>("value"); // FIELD='value', compared as the grid's cursor compares it
    QTest::addColumn<QList<qint64>>("numbers");
    // Results 1, 2, 3 were taken on 01.03, 15.03 and 02.04.2026 in units 1234, +7 and 5678.
    QTest::newRow("all") << "" << "" << "" << "" << "" << QList<qint64>{1, 2, 3};
    QTest::newRow("from, ISO") << "2026-03-02" << "" << "" << "" << "" << QList<qint64>{2, 3};
    QTest::newRow("to, Russian, inclusive") << "" << "15.03.2026" << "" << "" << "" << QList<qint64>{1, 2};
    // Both ends are inclusive, so the same day as from and to selects that day. The two date forms
    // may be mixed in one filter.
    QTest::newRow("one day") << "01.03.2026" << "2026-03-01" << "" << "" << "" << QList<qint64>{1};
    QTest::newRow("unit") << "" << "" << "5678" << "" << "" << QList<qint64>{3};
    QTest::newRow("unit and dates exclude") << "2026-04-01" << "" << "+7" << "" << "" << QList<qint64>{};
    // A range that ends before it starts is accepted and simply holds no results.
    QTest::newRow("reversed dates") << "2026-04-01" << "2026-03-01" << "" << "" << "" << QList<qint64>{};
    QTest::newRow("record number") << "" << "" << "" << "NN" << "2" << QList<qint64>{2};
    QTest::newRow("field name in other letter case") << "" << "" << "" << "nn" << "3" << QList<qint64>{3};
    QTest::newRow("surname") << "" << "" << "" << "F" << "Иванов" << QList<qint64>{1};
    QTest::newRow("a score") << "" << "" << "" << "LOG" << "11" << QList<qint64>{2};
    // The value is compared with the stored text. The apostrophe that the CSV puts before a
    // formula belongs to the file and plays no part in the filter.
    QTest::newRow("a note that looks like a formula") << "" << "" << "" << "PRIM" << "=СУММ(A1:A2)" << QList<qint64>{1};
    QTest::newRow("a quote in the value") << "" << "" << "" << "F" << "Петров \"Пётр\"" << QList<qint64>{2};
    // Unit 1234 is that of result 1 and the score 11 that of result 2. Each condition alone finds
    // a result, both together find none.
    QTest::newRow("field and unit") << "" << "" << "1234" << "LOG" << "11" << QList<qint64>{};
    QTest::newRow("no record of that number") << "" << "" << "" << "NN" << "4" << QList<qint64>{};
}

void ExportTest::filtersChooseResults()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, unit);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QList<qint64>, numbers);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addFixtureResults(folder.databaseFile());
    ResultFilter filter;
    // Members are set only for columns with a value, so the row "all" runs with a default filter
    // and shows that it keeps everything.
    if (!from.isEmpty())
        filter.from = ResultFilter::parseDate(from);
    if (!to.isEmpty())
        filter.to = ResultFilter::parseDate(to);
    if (!unit.isEmpty())
        filter.unit = unit;
    if (!field.isEmpty())
        filter.fieldEquals = ResultFilter::FieldEquals{field, value};
    // The lists are compared in order, so the results must also come out by ascending number.
    QCOMPARE(readNumbers(folder.path(), filter), numbers);
}

void ExportTest::progressReachesTheTotal()
{
    // The progress dialog lets the program's events run: a result the program stores then finds
    // the database free and waits for the next export.
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 2500);
    QTemporaryDir out;
    // The second argument is how long to wait for the lock, in milliseconds. With 0 an insert
    // fails at once if the export still holds the database while it calls back.
    Writer program(folder.databaseFile(), 0);
    QList<qint64> seen;
    qint64 total = -1;
    QString failure;
    const auto outcome = ResultExport::write(folder.path(), out.filePath("r.csv"), ResultExport::Format::Csv, ResultFilter{},
                                             [&](qint64 done, qint64 all) {
                                                 // QVERIFY cannot be used here: on failure it returns
                                                 // without a value, and this lambda must return a
                                                 // bool. qFatal ends the program instead.
                                                 if (!program.tryInsertResult(failure))
                                                     qFatal("the export held the database: %s", qPrintable(failure));
                                                 seen << done;
                                                 total = all;
                                                 // True lets the export go on; false cancels it, as
                                                 // cancelLeavesNoFile shows.
                                                 return true;
                                             });
    QVERIFY(outcome.completed);
    // The results stored from inside the callback are in the database but not in this export: both
    // the count and the total stay at the 2500 there were at its start.
    QCOMPARE(outcome.written, 2500);
    QCOMPARE(total, 2500);
    // One result was stored for each callback, so the number of calls is also the number of added
    // rows.
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM Result").toInt(), 2500 + seen.size());
    QVERIFY(seen.size() >= 2);
    QCOMPARE(seen.last(), 2500);
    // Equal neighbours pass this check. What it rules out is progress that goes backwards.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
}

void ExportTest::cancelLeavesNoFile_data()
{
    // The format goes through the table as a plain int, which needs no metatype of its own, and is
    // cast back where write is called.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("cancellingCall"); // the first is told before any result is written
    QTest::newRow("csv, before the first result") << int(ResultExport::Format::Csv) << 1;
    QTest::newRow("csv, after the first chunk") << int(ResultExport::Format::Csv) << 2;
    QTest::newRow("xlsx, before the first result") << int(ResultExport::Format::Xlsx) << 1;
    QTest::newRow("xlsx, after the first chunk") << int(ResultExport::Format::Xlsx) << 2;
    QTest::newRow("sav, before the first result") << int(ResultExport::Format::Sav) << 1;
    QTest::newRow("sav, after the first chunk") << int(ResultExport::Format::Sav) << 2;
    QTest::newRow("dta, after the first chunk") << int(ResultExport::Format::Dta) << 2;
}

void ExportTest::cancelLeavesNoFile()
{
    QFETCH(int, format);
    QFETCH(int, cancellingCall);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 2500);
    QTemporaryDir out;
    const QString file = out.filePath("earlier.out");
    {
        // The inner block closes the file, and so flushes it, before the export starts.
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier export");
    }
    int calls = 0;
    // The callback refuses on the call with the given number. For 2, the first call gives 1 < 2
    // and goes on, the second gives 2 < 2 and cancels; for 1 the very first call cancels.
    const auto outcome = ResultExport::write(folder.path(), file, ResultExport::Format(format), ResultFilter{},
                                             [&](qint64, qint64) { return ++calls < cancellingCall; });
    QVERIFY(!outcome.completed);
    // After a refusal the callback must not be called again, so the count stops exactly at the
    // cancelling call.
    QCOMPARE(calls, cancellingCall);
    QCOMPARE(filesIn(out.path()), QStringList{"earlier.out"});
    // The old content is intact, so an export must not open the target for writing until its own
    // file is complete.
    QCOMPARE(readAll(file), QByteArray("an earlier export"));
}

void ExportTest::failureLeavesNoFile()
{
    // An Excel cell holds at most 32767 characters: the export stops there and leaves nothing.
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 1500);
    // 40000 characters are over the limit of one cell. The export has to refuse such a note and
    // not cut it short unnoticed.
    addResult(folder.databaseFile(), {{"F", "Длинный"}, {"PRIM", QString(40000, u'ж')}, {"DAT", "2026-05-05"}});
    QTemporaryDir out;
    const QString file = out.filePath("r.xlsx");
    try {
        ResultExport::write(folder.path(), file, ResultExport::Format::Xlsx, ResultFilter{});
        // QFAIL leaves the function, so the folder check at the end is reached only through the
        // expected StoreError.
        QFAIL("the export did not fail");
    } catch (const StoreError &error) {
        QVERIFY2(error.text().contains("32767"), qPrintable(error.text()));
        QVERIFY(error.text().contains(file));
    }
    QCOMPARE(filesIn(out.path()), QStringList{});
}

void ExportTest::exportLetsTheProgramStoreResults()
{
    // A workbook of many results, seconds of work, while another connection stores results one
    // by one, each waiting for the lock half a second at most: every one is stored.
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 60000);
    QTemporaryDir out;
    Writer writer(folder.databaseFile(), 500);
    // Declared after the output folder, so it is destroyed first: if the test returns early,
    // QProcess kills the tool before the folder is removed.
    QProcess tool;
    tool.start(TestData::toolPath(), {"export", folder.path(), out.filePath("r.xlsx")});
    QVERIFY(tool.waitForStarted());
    int stored = 0;
    QString failure;
    // The first insert comes before the first wait, so at least one is tried. Each round then
    // waits up to 100 ms for the tool, and the loop ends when it has finished.
    do { // a result now and then, as examinations end
        QVERIFY2(writer.tryInsertResult(failure), qPrintable(failure));
        ++stored;
    } while (!tool.waitForFinished(100));
    QCOMPARE(tool.exitCode(), 0);
    // The total proves that each insert reported as stored really stayed in the database while the
    // export was reading it.
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM Result").toInt(), 60000 + stored);
}

void ExportTest::badInputIsRefused_data()
{
    // %F: a real data folder, %O: an empty folder for output. A setup may place things in %O.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("message");
    // A row takes a value by its exact type, so the lambda must become a Setup first; a bare
    // lambda would not match the column.
    const Setup nothing = [](const QString &) {};
    QTest::newRow("not a data folder") << QStringList{"export", "%O", "%O/r.csv"} << nothing << "не является папкой данных";
    QTest::newRow("no such folder") << QStringList{"export", "%O/nope", "%O/r.xlsx"} << nothing << "не является папкой данных";
    QTest::newRow("not a database")
        << QStringList{"export", "%O/fake", "%O/r.csv"}
        << Setup([](const QString &out) {
               // The fake folder holds a file with the database's own name, so it is not refused
               // for lacking one. The refusal has to come from what the file contains.
               QDir(out).mkdir("fake");
               QFile file(out + "/fake/ustoyan.sqlite");
               file.open(QIODevice::WriteOnly);
               file.write("это не база данных, а просто текст достаточной длины для заголовка SQLite......");
           })
        << "не является базой данных";
    QTest::newRow("file in a missing folder") << QStringList{"export", "%F", "%O/nope/r.csv"} << nothing << "Не удалось записать файл";
    // Nobody can create a file in /proc, not even root, so this row also holds where tests run as
    // root and folder permissions would stop nothing.
    QTest::newRow("file where nothing may be created") << QStringList{"export", "%F", "/proc/r.csv"} << nothing
                                                       << "Не удалось записать файл «/proc/r.csv»";
    QTest::newRow("file is a folder") << QStringList{"export", "%F", "%O/dir.xlsx"}
                                      << Setup([](const QString &out) { QDir(out).mkdir("dir.xlsx"); }) << "это папка";
    QTest::newRow("unknown option") << QStringList{"export", "%F", "%O/r.csv", "--frm", "1"} << nothing << "неизвестный параметр «--frm»";
    QTest::newRow("option without value") << QStringList{"export", "%F", "%O/r.csv", "--to"} << nothing << "после параметра «--to» нужно значение";
    // The option exists, but for export. Each command knows only its own options.
    QTest::newRow("option of another command") << QStringList{"backup", "%F", "%O/b.sqlite", "--unit", "1"} << nothing
                                               << "неизвестный параметр «--unit»";
    QTest::newRow("backup into a missing folder") << QStringList{"backup", "%F", "%O/nope/b.sqlite"} << nothing << "Не удалось записать файл";
    QTest::newRow("backup onto the database") << QStringList{"backup", "%F", "%F/ustoyan.sqlite"} << nothing << "это и есть база данных";
    QTest::newRow("backup of no data folder") << QStringList{"backup", "%O", "%O/b.sqlite"} << nothing << "не является папкой данных";
    QTest::newRow("check of no data folder") << QStringList{"check", "%O"} << nothing << "не является папкой данных";
    QTest::newRow("merge with no data folder") << QStringList{"merge", "%F", "%O"} << nothing << "не является папкой данных";
    // The second path reaches the same folder by way of its parent. The two texts differ, so the
    // tool has to compare the folders themselves.
    QTest::newRow("merge with itself") << QStringList{"merge", "%F", "%F/../Bd"} << nothing << "одна и та же папка";
}

void ExportTest::badInputIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(Setup, setup);
    QFETCH(QString, message);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addFixtureResults(folder.databaseFile());
    QTemporaryDir out;
    setup(out.path());
    // Taken after the setup, so that what the setup placed there counts as the state to be
    // preserved.
    const QStringList before = filesIn(out.path());
    const QByteArray database = digest(folder.databaseFile());
    // The marks are replaced here because the temporary folders do not exist yet when the table is
    // filled. chopped(1) drops the separator that ends the path, so %F/ustoyan.sqlite gets just
    // one slash.
    for (QString &argument : arguments)
        argument.replace("%F", folder.path().chopped(1)).replace("%O", out.path());

    const Run run = runTool(arguments);
    // A command line the tool cannot take exits with 2, any other refusal with 1.
    QCOMPARE(run.exitCode, message.contains(QStringLiteral("параметр")) ? 2 : 1);
    // The error is a single line with the program's name in front, so exactly one line feed, and
    // that at the end.
    QVERIFY2(run.err.startsWith("ustoyan-bd: ") && run.err.count('\n') == 1 && run.err.endsWith('\n'), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(filesIn(out.path()), before);
    // Refused commands must leave nothing beside the database either, such as a journal or a
    // half-made copy.
    QCOMPARE(filesIn(folder.path()), QStringList{"ustoyan.sqlite"});
    QCOMPARE(digest(folder.databaseFile()), database);
}

// The tests need no windows, so this main creates only a QCoreApplication and runs without a
// display. The include after it brings in the generated meta-object code, needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ExportTest)
#include "tst_export.moc"
