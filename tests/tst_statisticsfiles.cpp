// Results written for statistics programs, read back by readers that have nothing to do with the
// writer: PSPP for SPSS .sav (its dictionary, every value, the value labels, descriptives and
// frequencies) and pandas' own Stata reader for .dta (PSPP reads no Stata files). Every expected
// value is worked by hand from the fixture below. Also: the rules for names and labels, texts too
// long for Stata, numbers kept as text, and the tool.
#include "report/export/ResultExport.h"
#include "report/export/StatisticsColumns.h"
#include "store/base/StoreError.h"
#include "TransferFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

using namespace TransferFixture;

namespace {

// "ёжик ёжик … ёжик" (60 times) after a heading: 576 bytes, a long string in SPSS.
QString longNote()
{
    // The opening words take 37 bytes, 60 hedgehogs of four two-byte letters take 480, and the 59
    // spaces between them 59, which makes the 576 bytes that the width checks expect (A576 in
    // PSPP, 576 in pandas). Changing the text or the count means changing both checks.
    QStringList hedgehogs;
    for (int i = 0; i < 60; ++i)
        hedgehogs << QStringLiteral("ёжик");
    return QStringLiteral("Длинное примечание: ") + hedgehogs.join(' ');
}

// Starts with '=' and holds straight quotes, guillemets and ё, so it catches a writer that alters
// formula-like text and also tests the doubled-quote branch of csvRecords when PSPP writes it back
// as CSV.
const QString FormulaNote = QStringLiteral("=HYPERLINK(\"x\") «ё» \"кавычки\"");

// Three results: an apostrophe, «», quotes, '=' and ё in names and notes, a lie score of 13 (the
// most), a result resumed twice and one never interrupted, one without answer times, a question
// asked twice, a note longer than a short SPSS string, a unit with a semicolon, empty fields.
void addResults(const QString &db)
{
    // The rows below fill Uuid, so the column must be there before the first of them is added. The
    // order of the three addResult calls matters as well: expectedValues wants them back with NN
    // 1, 2 and 3.
    ensureUuidColumn(db);
    // Answers and AnswerTimes pair up by position, not by question number: the third answer is to
    // question 165 and the third time is 2500, so T165 must come back as 2500 while Q3 and T3 stay
    // missing.
    addResult(db, {{"F", "Д'Артаньян-Ёлкин"}, {"I", "Пётр"}, {"O", "Семёнович"}, {"CH", "12345"}, {"PRIM", FormulaNote},
                   {"DAT", "2026-03-01"}, {"LOG", 13}, {"PR", 20}, {"KP", 10}, {"MN", 8}, {"Leg4", 38}, {"Leg4Sten", 7},
                   {"Leg4Grup", 2}, {"PRSten", 6}, {"KPSten", 7}, {"MNSten", 8}, {"Answers", "1Д 2Н 165Д"}, {"Uuid", "a1"},
                   {"AnswerTimes", "4100 1900 2500"}, {"StartedAt", "2026-03-01T09:00:00"},
                   {"EndedAt", "2026-03-01T09:21:40"}, {"NetSeconds", 1300}, {"Resumed", 2}});
    // Question 3 is answered Н and later Д; the later answer counts, so Q3 is expected as 1. O,
    // StartedAt, EndedAt, NetSeconds and AnswerTimes are left out to give missing values in text
    // and number columns alike.
    addResult(db, {{"F", "Ёжиков"}, {"I", "Семён"}, {"CH", "в/ч 01;2"}, {"PRIM", longNote()}, {"DAT", "2026-03-15"},
                   {"LOG", 0}, {"PR", 50}, {"KP", 20}, {"MN", 15}, {"Leg4", 85}, {"Leg4Sten", 1}, {"Leg4Grup", 3},
                   {"PRSten", 3}, {"KPSten", 2}, {"MNSten", 4}, {"Answers", "3Н 1Д 3Д"}, {"Uuid", "b2"}, {"Resumed", 0}});
    // Resumed is left out here, whereas the second result stores 0: the readers must show the
    // first as missing and the second as "Без прерываний". PRIM is left out too, so the widest
    // text column also has an empty cell.
    addResult(db, {{"F", "Ли"}, {"I", "А"}, {"O", "=1+1"}, {"CH", "5678"}, {"DAT", "2026-04-02"}, {"LOG", 11}, {"PR", 1},
                   {"KP", 2}, {"MN", 3}, {"Leg4", 6}, {"Leg4Sten", 10}, {"Leg4Grup", 1}, {"PRSten", 10}, {"KPSten", 10},
                   {"MNSten", 10}, {"Answers", "2Д"}, {"Uuid", "c3"}, {"AnswerTimes", "700"}});
}

// The order is part of the check: both readers must list the columns in this order, and cells are
// looked up by their index in it. There are 24 names, the same 24 that
// variablesHaveLegalNamesAndLabelsWithinLimits adds to the 2 * 165 items and times.
const QStringList StoredNames = {"F", "I", "O", "CH", "DAT", "LOG", "PRSten", "KPSten", "MNSten", "Leg4Sten", "Leg4Grup",
                                 "NN", "PRIM", "PR", "KP", "MN", "Leg4", "Uuid", "Answers", "StartedAt", "EndedAt",
                                 "NetSeconds", "Resumed", "AnswerTimes"};

// The variables' labels and measurement levels, by name (the items' and times' by their rule).
const std::map<QString, std::pair<QString, QString>> Described = {
    {"F", {"Фамилия", "Nominal"}},
    {"I", {"Имя", "Nominal"}},
    {"O", {"Отчество", "Nominal"}},
    {"CH", {"В/Ч", "Nominal"}},
    {"DAT", {"Дата обследования", "Scale"}},
    {"LOG", {"Уровень лжи (наибольший 13; выше 10 — результат не объективен)", "Scale"}},
    {"PRSten", {"Поведенческая регуляция (стен)", "Scale"}},
    {"KPSten", {"Коммуникативный потенциал (стен)", "Scale"}},
    {"MNSten", {"Морально-нравственная нормативность (стен)", "Scale"}},
    {"Leg4Sten", {"Оценка по шкале 4-го уровня (стен)", "Scale"}},
    {"Leg4Grup", {"Группа адаптации", "Ordinal"}},
    {"NN", {"№ записи", "Nominal"}},
    {"PRIM", {"Примечание", "Nominal"}},
    {"PR", {"Поведенческая регуляция (сырой балл)", "Scale"}},
    {"KP", {"Коммуникативный потенциал (сырой балл)", "Scale"}},
    {"MN", {"Морально-нравственная нормативность (сырой балл)", "Scale"}},
    {"Leg4", {"Сумма сырых баллов трёх шкал", "Scale"}},
    {"Uuid", {"Идентификатор результата", "Nominal"}},
    {"Answers", {"Протокол ответов (номер вопроса, Д — да, Н — нет)", "Nominal"}},
    {"StartedAt", {"Начало обследования", "Nominal"}},
    {"EndedAt", {"Окончание обследования", "Nominal"}},
    {"NetSeconds", {"Чистое время ответов, с", "Scale"}},
    {"Resumed", {"Возобновлений после прерывания", "Scale"}},
    {"AnswerTimes", {"Время ответов по протоколу, мс", "Nominal"}},
};

// Gives 24 + 165 + 165 = 354 names, with all the Q columns before the first T column. This matches
// an export made with ExportOptions{true}.
QStringList allNames()
{
    QStringList names = StoredNames;
    for (int q = 1; q <= 165; ++q)
        names << QStringLiteral("Q%1").arg(q);
    for (int q = 1; q <= 165; ++q)
        names << QStringLiteral("T%1").arg(q);
    return names;
}

// The first letter is enough to tell items and times apart because no name in StoredNames starts
// with Q or T. A stored name that did would get an item's or a time's label here and never reach
// Described.
std::pair<QString, QString> describedAs(const QString &name)
{
    if (name.startsWith('Q'))
        return {QStringLiteral("Ответ на вопрос %1").arg(name.mid(1)), "Nominal"};
    if (name.startsWith('T'))
        return {QStringLiteral("Время ответа на вопрос %1, мс").arg(name.mid(1)), "Scale"};
    // at() throws for a name that has no entry, so a name added to StoredNames needs its line in
    // Described too.
    return Described.at(name);
}

// A result's values as text, the stored fields by name, then the items and the times; a
// missing value is absent from the map.
using Values = std::map<QString, QString>;

// The fixture as it must come back, `date` writing a yyyy-MM-dd date as the reader shows it.
std::vector<Values> expectedValues(const std::function<QString(int, int, int)> &date)
{
    // Items come back as 1 for Д and 0 for Н: "1Д 2Н 165Д" gives Q1 = 1, Q2 = 0 and Q165 = 1. A
    // question that was not asked has no entry, which the tests compare as an empty cell.
    Values first = {{"F", "Д'Артаньян-Ёлкин"}, {"I", "Пётр"}, {"O", "Семёнович"}, {"CH", "12345"}, {"DAT", date(2026, 3, 1)},
                    {"LOG", "13"}, {"PRSten", "6"}, {"KPSten", "7"}, {"MNSten", "8"}, {"Leg4Sten", "7"}, {"Leg4Grup", "2"},
                    {"NN", "1"}, {"PRIM", FormulaNote}, {"PR", "20"}, {"KP", "10"}, {"MN", "8"}, {"Leg4", "38"},
                    {"Uuid", "a1"}, {"Answers", "1Д 2Н 165Д"}, {"StartedAt", "2026-03-01T09:00:00"},
                    {"EndedAt", "2026-03-01T09:21:40"}, {"NetSeconds", "1300"}, {"Resumed", "2"},
                    {"AnswerTimes", "4100 1900 2500"}, {"Q1", "1"}, {"Q2", "0"}, {"Q165", "1"}, {"T1", "4100"},
                    {"T2", "1900"}, {"T165", "2500"}};
    // No T entries, because this result has no answer times, and a single Q3 although the question
    // was asked twice.
    Values second = {{"F", "Ёжиков"}, {"I", "Семён"}, {"CH", "в/ч 01;2"}, {"DAT", date(2026, 3, 15)}, {"LOG", "0"},
                     {"PRSten", "3"}, {"KPSten", "2"}, {"MNSten", "4"}, {"Leg4Sten", "1"}, {"Leg4Grup", "3"}, {"NN", "2"},
                     {"PRIM", longNote()}, {"PR", "50"}, {"KP", "20"}, {"MN", "15"}, {"Leg4", "85"}, {"Uuid", "b2"},
                     {"Answers", "3Н 1Д 3Д"}, {"Resumed", "0"}, {"Q1", "1"}, {"Q3", "1"}};
    // NN follows the order of insertion. The one answer "2Д" with its one time 700 fills Q2 and T2
    // and leaves the other 328 item and time columns missing.
    Values third = {{"F", "Ли"}, {"I", "А"}, {"O", "=1+1"}, {"CH", "5678"}, {"DAT", date(2026, 4, 2)}, {"LOG", "11"},
                    {"PRSten", "10"}, {"KPSten", "10"}, {"MNSten", "10"}, {"Leg4Sten", "10"}, {"Leg4Grup", "1"},
                    {"NN", "3"}, {"PR", "1"}, {"KP", "2"}, {"MN", "3"}, {"Leg4", "6"}, {"Uuid", "c3"}, {"Answers", "2Д"},
                    {"AnswerTimes", "700"}, {"Q2", "1"}, {"T2", "700"}};
    return {first, second, third};
}

// RFC 4180 records of a CSV text (quoted fields may hold separators, quotes and line breaks).
QList<QStringList> csvRecords(const QString &text)
{
    // A state machine of one flag, read character by character. Inside quotes a comma or a line
    // break is text; outside them it ends a field or a record. For example a,"b ""c"", d" gives
    // the two fields a and b "c", d.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Two quotes in a row inside a quoted field stand for one quote character. This test
            // has to come before the one for a closing quote, and the second quote is skipped so
            // that it does not end the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
        } else if (c == '\n') {
            // A blank line therefore becomes a record of one empty field, not an empty record.
            // psppTables relies on that shape to drop the blank lines between tables.
            record << field;
            records << record;
            record.clear();
            // A carriage return outside quotes is dropped, so CRLF and LF files give the same
            // records; inside quotes it is kept as part of the text.
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    // Keeps a last record that has no line break after it. When the text does end with a break,
    // both field and record are empty here and no extra record is added.
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

// The tables of PSPP's CSV output by title ("Table: Variables" → its records after the title).
std::map<QString, QList<QStringList>> psppTables(const QString &output)
{
    // Works as a reader with a current title: a title line switches it, and the records after it
    // go to that title. Records before the first title are dropped, and tables with the same title
    // are joined into one list.
    std::map<QString, QList<QStringList>> tables;
    QString title;
    for (const QStringList &record : csvRecords(output)) {
        // Only a record of a single field counts as a title, so a table cell that happens to begin
        // with "Table: " in a wider row is not taken for one. mid(7) cuts off the seven characters
        // of "Table: ".
        if (record.size() == 1 && record[0].startsWith("Table: ")) {
            title = record[0].mid(7);
            // Creates the entry at once, so a table without rows is present with an empty list and
            // at() on its title does not throw.
            tables[title];
        } else if (!title.isEmpty() && !(record.size() == 1 && record[0].isEmpty())) {
            // Row 0 of a table is its column headings, so the tests find the data from index 1 on.
            tables[title] << record;
        }
    }
    return tables;
}

QString readText(const QString &file)
{
    // A file that cannot be opened gives the same empty text as an empty file; the caller tells
    // them apart only by what it then expects to find in it.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A cell of PSPP's saved CSV: a missing number is a blank, a text loses its trailing blanks.
QString psppCell(const QString &cell)
{
    // PSPP pads texts to the variable's width, so F with its width of 30 bytes returns «Ли»
    // followed by blanks. Only trailing blanks are cut, as leading ones would be a real
    // difference.
    QString text = cell;
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

// Pandas' Stata reader, as JSON: the format version, the variables' names, labels, formats and
// value-label sets, the sets themselves, and the values (numbers as written, dates as yyyy-mm-dd,
// missing values null).
const char *const StataDump = R"(
import json, sys, math, datetime
import pandas
reader = pandas.io.stata.StataReader(sys.argv[1])
frame = reader.read(convert_categoricals=False, convert_dates=True)
def value(v):
    if v is None: return None
    if isinstance(v, float) and math.isnan(v): return None
    if isinstance(v, (pandas.Timestamp, datetime.datetime)):
        return None if pandas.isna(v) else v.strftime('%Y-%m-%d')
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    if hasattr(v, 'item'): v = v.item()
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
labels = reader.variable_labels()
out = {'version': reader.format_version, 'names': list(frame.columns),
       'labels': [labels[c] for c in frame.columns],
       'formats': list(getattr(reader, 'fmtlist', None) or reader._fmtlist),
       'sets': list(getattr(reader, 'lbllist', None) or reader._lbllist),
       'types': [str(t) for t in (getattr(reader, 'typlist', None) or reader._typlist)],
       'valueLabels': {k: {str(a): b for a, b in v.items()} for k, v in reader.value_labels().items()},
       'rows': [[value(v) for v in row] for row in frame.astype(object).itertuples(index=False)]}
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)";

QString pythonWithPandas()
{
    // The system's python3 is tried before the one found on PATH, which may be another
    // installation without pandas. The first that can import pandas wins.
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(python, {"-c", "import pandas"});
        // waitForFinished also returns false when the program cannot be started, so a missing
        // interpreter just moves the loop on to the next one. An empty result makes the caller
        // skip its test.
        if (probe.waitForFinished(120000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it builds the rows for the slot of the same name, which then runs once per row and reads them
// with QFETCH. The two names must therefore be changed together. Q_OBJECT in a .cpp file is also
// why the .moc file is included at the end.
class StatisticsFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void psppReadsTheSavFile();
    void pandasReadsTheDtaFile();
    void namesAreLegal_data();
    void namesAreLegal();
    void labelsAreShortenedAtALetter_data();
    void labelsAreShortenedAtALetter();
    void variablesHaveLegalNamesAndLabelsWithinLimits();
    void tooLongTextIsRefusedForStataOnly();
    void numbersKeptAsTextAreNumbers_data();
    void numbersKeptAsTextAreNumbers();
    void toolWritesBothTypes_data();
    void toolWritesBothTypes();
    void resultsChangedMidwayLeaveNoFile_data();
    void resultsChangedMidwayLeaveNoFile();
};

void StatisticsFilesTest::psppReadsTheSavFile()
{
    // PSPP is an outside program, so a machine without it skips this test and does not fail it.
    const QString pspp = QStandardPaths::findExecutable("pspp");
    if (pspp.isEmpty())
        QSKIP("pspp is not installed");
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addResults(folder.databaseFile());
    QTemporaryDir out;
    // The Cyrillic file name is deliberate test data: the path goes through the exporter, the
    // syntax file and PSPP's own GET command.
    const QString file = out.filePath("результаты.sav");
    const ResultExport::Outcome outcome =
        ResultExport::write(folder.path(), file, ResultExport::Format::Sav, ResultFilter{}, {}, ExportOptions{true});
    QVERIFY(outcome.completed);
    QCOMPARE(outcome.written, 3);
    QCOMPARE(filesIn(out.path()), QStringList{"результаты.sav"});

    const QString syntax = out.filePath("read.sps");
    {
        // The block closes the file, and so flushes it, before PSPP is started on it below.
        QFile script(syntax);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The three paths go into one arg() call, which replaces all the markers in a single pass;
        // chained calls could take a percent sign inside a path for a marker. The data is saved
        // twice, once as values and once as value labels, so that both can be compared.
        script.write(QStringLiteral("GET FILE='%1'.\n"
                                    "DISPLAY DICTIONARY.\n"
                                    "SAVE TRANSLATE /OUTFILE='%2' /TYPE=CSV /FIELDNAMES /CELLS=VALUES /REPLACE.\n"
                                    "SAVE TRANSLATE /OUTFILE='%3' /TYPE=CSV /FIELDNAMES /CELLS=LABELS /REPLACE.\n"
                                    "DESCRIPTIVES VARIABLES=LOG PRSten Leg4Sten.\n"
                                    "FREQUENCIES VARIABLES=Leg4Grup Resumed Q1.\n")
                         .arg(file, out.filePath("values.csv"), out.filePath("labels.csv"))
                         .toUtf8());
    }
    QProcess run;
    run.start(pspp, {syntax, "-O", "format=csv", "-o", out.filePath("output.csv")});
    QVERIFY(run.waitForFinished(120000));
    const QString output = readText(out.filePath("output.csv"));
    // The exit code is not enough, since a file may be read with mere warnings. The printed output
    // is searched for them as well, and it is shown in full on failure.
    QVERIFY2(run.exitCode() == 0 && !output.contains("warning") && !output.contains("error"),
             qPrintable(output + QString::fromUtf8(run.readAllStandardError())));
    const auto tables = psppTables(output);

    // The dictionary: every variable in order, its label, level and format.
    const QList<QStringList> &variables = tables.at("Variables");
    const QStringList names = allNames();
    // One more than the names, for the row of column headings: 355 rows.
    QCOMPARE(variables.size(), names.size() + 1);
    // Fixes the headings because the loop below picks cells by number: 0 name, 1 position, 2
    // label, 3 level and 7 print format. Another layout in PSPP fails here and not with confusing
    // values further down.
    QCOMPARE(variables[0], (QStringList{"Name", "Position", "Label", "Measurement Level", "Role", "Width", "Alignment",
                                        "Print Format", "Write Format"}));
    // Text widths in bytes: the longest value of each (Д'Артаньян-Ёлкин is 30 bytes, «в/ч 01;2» 10, the long note 576).
    const std::map<QString, QString> formats = {{"F", "A30"}, {"I", "A10"}, {"O", "A18"}, {"CH", "A10"}, {"DAT", "EDATE10"},
                                                {"LOG", "F8.0"}, {"NN", "F10.0"}, {"PRIM", "A576"}, {"Uuid", "A2"},
                                                {"Answers", "A13"}, {"StartedAt", "A19"}, {"AnswerTimes", "A14"},
                                                {"Q1", "F1.0"}, {"T1", "F10.0"}, {"T165", "F10.0"}};
    // Name i stands in row i + 1, after the headings, and PSPP counts positions from 1. The print
    // format is compared just for the names listed in formats.
    for (int i = 0; i < names.size(); ++i) {
        const QStringList &row = variables[i + 1];
        QCOMPARE(row[0], names[i]);
        QCOMPARE(row[1], QString::number(i + 1));
        QCOMPARE(row[2], describedAs(names[i]).first);
        QCOMPARE(row[3], describedAs(names[i]).second);
        if (formats.count(names[i]))
            QCOMPARE(row[7], formats.at(names[i]));
    }

    // The value labels: the group in words, the resumptions, yes and no for every item.
    const QList<QStringList> &valueLabels = tables.at("Value Labels");
    QStringList labelLines;
    for (const QStringList &row : valueLabels)
        labelLines << row.join('|');
    // PSPP names the variable, by its label, on the first of its rows and leaves that cell blank
    // on the others, so the second label of an item reads "|1|Да".
    QCOMPARE(labelLines.mid(0, 7), (QStringList{"Variable Value||Label",
                                                "Группа адаптации|1|1 группа — высокая адаптированность",
                                                "|2|2 группа — удовлетворительная адаптированность",
                                                "|3|3 группа — низкая адаптированность, требует внимания",
                                                "Возобновлений после прерывания|0|Без прерываний",
                                                "Ответ на вопрос 1|0|Нет", "|1|Да"}));
    // One row of headings, three groups, one label for Resumed and two for each of the 165 items:
    // 335 rows.
    QCOMPARE(labelLines.size(), 1 + 3 + 1 + 165 * 2);
    QCOMPARE(labelLines.last(), QStringLiteral("|1|Да"));

    // Every value, as PSPP writes back what it read (dates in its own mm/dd/yyyy).
    const QList<QStringList> values = csvRecords(readText(out.filePath("values.csv")));
    QCOMPARE(values.size(), 4);
    QCOMPARE(values[0], names);
    const auto expected = expectedValues([](int y, int m, int d) { return QDate(y, m, d).toString("MM/dd/yyyy"); });
    // Row 0 of the saved file holds the names, so result r stands in row r + 1.
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(values[r + 1].size(), names.size());
        for (int c = 0; c < names.size(); ++c) {
            const auto wanted = expected[r].find(names[c]);
            // The column name is added to both sides, so that a failure among 354 columns says
            // which one differs. A name absent from the expected map must come back as an empty
            // cell.
            QCOMPARE(psppCell(values[r + 1][c]) + " (" + names[c] + ")",
                     (wanted == expected[r].end() ? QString() : wanted->second) + " (" + names[c] + ")");
        }
    }
    // The same cells by their labels.
    const QList<QStringList> labelled = csvRecords(readText(out.filePath("labels.csv")));
    // Here row 1 is the first result, as row 0 holds the column names.
    const auto at = [&](int row, const QString &name) { return psppCell(labelled[row][names.indexOf(name)]); };
    QCOMPARE(at(1, "Leg4Grup"), QStringLiteral("2 группа — удовлетворительная адаптированность"));
    QCOMPARE(at(2, "Leg4Grup"), QStringLiteral("3 группа — низкая адаптированность, требует внимания"));
    QCOMPARE(at(3, "Leg4Grup"), QStringLiteral("1 группа — высокая адаптированность"));
    QCOMPARE(at(1, "Q1"), QStringLiteral("Да"));
    QCOMPARE(at(1, "Q2"), QStringLiteral("Нет"));
    // Only 0 has a label in Resumed, so 2 comes back as the number even when labels are asked for.
    QCOMPARE(at(1, "Resumed"), QStringLiteral("2"));
    QCOMPARE(at(2, "Resumed"), QStringLiteral("Без прерываний"));

    // Descriptives worked by hand: lie scores 13, 0, 11 (mean 8, deviations 5, −8, 3, variance
    // 98 / 2 = 49); stens 6, 3, 10 (mean 6.33, variance (0.11 + 11.11 + 13.44) / 2 = 12.33).
    const QList<QStringList> &descriptives = tables.at("Descriptive Statistics");
    QCOMPARE(descriptives[0], (QStringList{"", "N", "Mean", "Std Dev", "Minimum", "Maximum"}));
    QCOMPARE(descriptives[1], (QStringList{Described.at("LOG").first, "3", "8.00", "7.00", "0", "13"}));
    QCOMPARE(descriptives[2], (QStringList{Described.at("PRSten").first, "3", "6.33", "3.51", "3", "10"}));
    // Leg4Sten is 7, 1 and 10: mean 6, deviations 1, −5 and 4, variance 42 / 2 = 21, deviation
    // 4.58.
    QCOMPARE(descriptives[3], (QStringList{Described.at("Leg4Sten").first, "3", "6.00", "4.58", "1", "10"}));
    // Frequencies by the words.
    const QList<QStringList> &groups = tables.at("Группа адаптации");
    // Row 0 is the headings, and "Valid" stands on the first valid row alone, which is why the
    // next two rows are compared from cell 1.
    QCOMPARE(groups[1].mid(0, 3), (QStringList{"Valid", "1 группа — высокая адаптированность", "1"}));
    QCOMPARE(groups[2].mid(1, 2), (QStringList{"2 группа — удовлетворительная адаптированность", "1"}));
    QCOMPARE(groups[3].mid(1, 2), (QStringList{"3 группа — низкая адаптированность, требует внимания", "1"}));
    const QList<QStringList> &resumed = tables.at("Возобновлений после прерывания");
    QCOMPARE(resumed[1].mid(0, 3), (QStringList{"Valid", "Без прерываний", "1"}));
    QCOMPARE(resumed[2].mid(1, 2), (QStringList{"2", "1"}));
    // The third result stored no Resumed, so it is counted as missing and not among the zeros.
    QCOMPARE(resumed[3].mid(0, 3), (QStringList{"Missing", ".", "1"}));
    const QList<QStringList> &first = tables.at("Ответ на вопрос 1");
    // The first two results answered question 1 with yes and the third was not asked it. Nobody
    // said no, so there is no row for it and the missing one follows directly.
    QCOMPARE(first[1].mid(0, 3), (QStringList{"Valid", "Да", "2"}));
    QCOMPARE(first[2].mid(0, 3), (QStringList{"Missing", ".", "1"}));
}

void StatisticsFilesTest::pandasReadsTheDtaFile()
{
    const QString python = pythonWithPandas();
    if (python.isEmpty())
        QSKIP("python3-pandas is not installed");
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addResults(folder.databaseFile());
    QTemporaryDir out;
    const QString file = out.filePath("результаты.dta");
    QVERIFY(ResultExport::write(folder.path(), file, ResultExport::Format::Dta, ResultFilter{}, {}, ExportOptions{true})
                .completed);
    QProcess reader;
    // With -c, Python puts the arguments after the script text into sys.argv from index 1, which
    // is where StataDump looks for the file.
    reader.start(python, {"-c", StataDump, file});
    QVERIFY(reader.waitForFinished(120000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonObject dta = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();

    QCOMPARE(dta["version"].toInt(), 118);
    const QStringList names = allNames();
    QCOMPARE(dta["names"].toVariant().toStringList(), names);
    const QStringList labels = dta["labels"].toVariant().toStringList();
    const QStringList formats = dta["formats"].toVariant().toStringList();
    const QStringList sets = dta["sets"].toVariant().toStringList();
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(labels[i], describedAs(names[i]).first);
        // The 165 items share one set, yesno. Columns outside these three cases must have an empty
        // set name, so a set attached to the wrong column fails as well.
        const QString set = names[i] == "Leg4Grup" ? "adaptgroup"
                            : names[i] == "Resumed" ? "resumed"
                            : names[i].startsWith('Q') ? "yesno"
                                                       : "";
        QCOMPARE(sets[i] + " (" + names[i] + ")", set + " (" + names[i] + ")");
    }
    QCOMPARE(formats[names.indexOf("DAT")], QStringLiteral("%td"));
    // Storage: texts as wide as their longest value in bytes, the items as bytes, the times as longs.
    const QStringList types = dta["types"].toVariant().toStringList();
    QCOMPARE(types[names.indexOf("PRIM")], QStringLiteral("576"));
    QCOMPARE(types[names.indexOf("F")], QStringLiteral("30"));
    // The codes are pandas' own: d is a double, b a byte and l a long. Scores held as doubles
    // still compare equal to "13", because StataDump writes a whole floating-point number without
    // its fraction.
    QCOMPARE(types[names.indexOf("LOG")], QStringLiteral("d"));
    QCOMPARE(types[names.indexOf("Q1")], QStringLiteral("b"));
    QCOMPARE(types[names.indexOf("Q165")], QStringLiteral("b"));
    QCOMPARE(types[names.indexOf("T165")], QStringLiteral("l"));
    // The whole object is compared, so an extra set or an extra label fails the test too; the
    // order of keys does not matter.
    QCOMPARE(dta["valueLabels"].toObject(),
             (QJsonObject{{"yesno", QJsonObject{{"0", "Нет"}, {"1", "Да"}}},
                          {"adaptgroup", QJsonObject{{"1", "1 группа — высокая адаптированность"},
                                                     {"2", "2 группа — удовлетворительная адаптированность"},
                                                     {"3", "3 группа — низкая адаптированность, требует внимания"}}},
                          {"resumed", QJsonObject{{"0", "Без прерываний"}}}}));

    const QJsonArray rows = dta["rows"].toArray();
    QCOMPARE(rows.size(), 3);
    // StataDump writes dates as yyyy-mm-dd, so this lambda uses the ISO form where the PSPP test
    // uses month first.
    const auto expected = expectedValues([](int y, int m, int d) { return QDate(y, m, d).toString(Qt::ISODate); });
    for (int r = 0; r < 3; ++r) {
        const QJsonArray row = rows[r].toArray();
        QCOMPARE(row.size(), names.size());
        for (int c = 0; c < names.size(); ++c) {
            const auto wanted = expected[r].find(names[c]);
            // Stata keeps no difference between an empty text and a missing one.
            QCOMPARE(row[c].toString() + " (" + names[c] + ")",
                     (wanted == expected[r].end() ? QString() : wanted->second) + " (" + names[c] + ")");
        }
    }
}

void StatisticsFilesTest::namesAreLegal_data()
{
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::newRow("fine names stay") << QStringList{"F", "Leg4Grup", "Q165"} << QList<QByteArray>{"F", "Leg4Grup", "Q165"};
    // A name must begin with a letter, so V is put in front; the underscore itself stays.
    QTest::newRow("leading underscore") << QStringList{"_n"} << QList<QByteArray>{"V_n"};
    QTest::newRow("leading digit") << QStringList{"4level"} << QList<QByteArray>{"V4level"};
    // Each character that is not allowed becomes one underscore, counted by letters and not by
    // bytes: «Балл лжи» has eight, all replaced, and then needs the V because it starts with an
    // underscore.
    QTest::newRow("Cyrillic and signs") << QStringList{"Балл лжи", "a-b.c"} << QList<QByteArray>{"V________", "a_b_c"};
    QTest::newRow("empty") << QStringList{""} << QList<QByteArray>{"V"};
    QTest::newRow("33 letters cut to 32")
        << QStringList{"abcdefghijklmnopqrstuvwxyzABCDEFG"} << QList<QByteArray>{"abcdefghijklmnopqrstuvwxyzABCDEF"};
    // Names that differ only in letter case count as the same. The first keeps its name and the
    // later ones get _2 and _3, with their own case kept.
    QTest::newRow("same in another letter case")
        << QStringList{"Leg4", "LEG4", "leg4"} << QList<QByteArray>{"Leg4", "LEG4_2", "leg4_3"};
    // The number has to fit within the 32 characters, so the second name is cut to 30 letters
    // before _2 is added.
    QTest::newRow("same after cutting")
        << QStringList{"abcdefghijklmnopqrstuvwxyzABCDEFG1", "abcdefghijklmnopqrstuvwxyzABCDEFG2"}
        << QList<QByteArray>{"abcdefghijklmnopqrstuvwxyzABCDEF", "abcdefghijklmnopqrstuvwxyzABCD_2"};
    // legalNames takes no flavor, so one list of reserved words serves both programs, and a word
    // counts in either letter case.
    QTest::newRow("reserved words") << QStringList{"BY", "in", "str12", "long"} << QList<QByteArray>{"BY_", "in_", "str12_", "long_"};
}

void StatisticsFilesTest::namesAreLegal()
{
    QFETCH(QStringList, wanted);
    QFETCH(QList<QByteArray>, names);
    QCOMPARE(StatisticsColumns::legalNames(wanted), names);
}

void StatisticsFilesTest::labelsAreShortenedAtALetter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("characters");
    QTest::addColumn<QString>("kept");
    QTest::newRow("fits") << "Уровень лжи" << 255 << 255 << "Уровень лжи";
    // 5 bytes: two letters of two bytes, and no half of the third.
    QTest::newRow("odd bytes, Cyrillic") << "ёжик" << 5 << 80 << "ёж";
    QTest::newRow("even bytes, Cyrillic") << "ёжик" << 6 << 80 << "ёжи";
    // Two bytes are used by "a-" and ё needs two more, which would make four. Cutting stops there:
    // the one-byte '-' after it is not pulled forward to fill the space.
    QTest::newRow("mixed") << "a-ё-b" << 3 << 80 << "a-";
    // Both limits apply and the tighter one decides; 320 bytes would hold the whole word, but only
    // two characters are allowed.
    QTest::newRow("by characters") << "ёжик" << 320 << 2 << "ёж";
    QTest::newRow("a four-byte letter is whole or gone") << QString::fromUtf8("x\xF0\x9F\x98\x80y") << 4 << 80 << "x";
    // QString holds such a letter as two units, yet it must count as one character, so the limit
    // of 1 keeps it whole.
    QTest::newRow("a four-byte letter counts once") << QString::fromUtf8("\xF0\x9F\x98\x80y") << 80 << 1
                                                    << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("nothing fits") << "ё" << 1 << 80 << "";
}

void StatisticsFilesTest::labelsAreShortenedAtALetter()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(int, characters);
    QFETCH(QString, kept);
    const QByteArray shortened = StatisticsColumns::shortened(text, bytes, characters);
    // A letter cut in half would decode to a replacement character and so differ from the kept
    // text.
    QCOMPARE(QString::fromUtf8(shortened), kept);
    QVERIFY(shortened.size() <= bytes);
}

void StatisticsFilesTest::variablesHaveLegalNamesAndLabelsWithinLimits()
{
    for (const auto flavor : {StatisticsColumns::Flavor::Spss, StatisticsColumns::Flavor::Stata}) {
        const StatisticsColumns::Limits limit = StatisticsColumns::limits(flavor);
        QSet<QByteArray> seen;
        for (const StatisticsColumns::Variable &variable : StatisticsColumns::variables(ExportOptions{true}, flavor)) {
            QVERIFY(!variable.name.isEmpty() && variable.name.size() <= 32 && variable.name[0] != '_');
            // Compared in lower case, as names that differ only in case would clash.
            QVERIFY(!seen.contains(variable.name.toLower()));
            seen.insert(variable.name.toLower());
            QVERIFY(variable.label.size() <= limit.labelBytes);
            // size() counts UTF-16 units, so a letter outside the basic plane counts as two here
            // and the check is, if anything, stricter than the limit.
            QVERIFY(QString::fromUtf8(variable.label).size() <= limit.labelCharacters);
            QVERIFY(QString::fromUtf8(variable.label).toUtf8() == variable.label); // whole letters
        }
        QCOMPARE(seen.size(), 24 + 2 * 165);
        // SPSS holds 120 bytes of a value label: the longest group's words (52 letters) fit.
        for (const auto &[value, label] : StatisticsColumns::valueLabels(StatisticsColumns::Words::Group, flavor))
            QVERIFY(label.size() <= limit.valueLabelBytes && label.endsWith("адаптированность") != (value == 3));
    }
}

void StatisticsFilesTest::tooLongTextIsRefusedForStataOnly()
{
    // Stata's texts hold 2045 bytes; a longer note stops the .dta and leaves nothing, while the
    // .sav takes it whole.
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // The usual results stay below the limit, so the extra one added next is the sole cause of the
    // refusal: 1023 letters of two bytes and "ab" make 2048 bytes, three over 2045.
    addResults(folder.databaseFile());
    addResult(folder.databaseFile(), {{"F", "Длинный"}, {"PRIM", QString(1023, u'ж') + "ab"}, {"DAT", "2026-05-05"}});
    QTemporaryDir out;
    QVERIFY(ResultExport::write(folder.path(), out.filePath("r.sav"), ResultExport::Format::Sav, ResultFilter{}).completed);
    try {
        ResultExport::write(folder.path(), out.filePath("r.dta"), ResultExport::Format::Dta, ResultFilter{});
        // Reached only if write() returns; QFAIL then leaves the test function. The expected path
        // goes through the catch below.
        QFAIL("the export did not fail");
    } catch (const StoreError &error) {
        // The message must let the user find the cause: the limit, the column by its label and the
        // file that was not written.
        QVERIFY2(error.text().contains("2045") && error.text().contains("Примечание") && error.text().contains("r.dta"),
                 qPrintable(error.text()));
    }
    QCOMPARE(filesIn(out.path()), QStringList{"r.sav"});
    // 2045 bytes exactly fit.
    SqlHelpers::exec(folder.databaseFile(), "UPDATE Result SET PRIM = ? WHERE F = 'Длинный'", {QString(1022, u'ж') + "a"});
    // 1022 letters of two bytes and "a" make 2045 bytes. The same file name is used again, so the
    // refused export must not have left anything that blocks it.
    QVERIFY(ResultExport::write(folder.path(), out.filePath("r.dta"), ResultExport::Format::Dta, ResultFilter{}).completed);
}

void StatisticsFilesTest::numbersKeptAsTextAreNumbers_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("written");
    QTest::newRow("a number") << QVariant(12) << true;
    QTest::newRow("digits as text, blanks around") << QVariant(" 12 ") << true;
    // Blank text must not stop the export: it stands for no value, not for a wrong one.
    QTest::newRow("blank text is missing") << QVariant("  ") << true;
    QTest::newRow("a word is refused") << QVariant("двенадцать") << false;
}

void StatisticsFilesTest::numbersKeptAsTextAreNumbers()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, written);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // What an older program stored in a number column as text.
    addResult(folder.databaseFile(), {{"F", "Ли"}, {"DAT", "2026-05-05"}});
    // There is one result in the database, so the update needs no condition.
    SqlHelpers::exec(folder.databaseFile(), "UPDATE Result SET LOG = CAST(? AS TEXT)", {stored});
    QTemporaryDir out;
    for (const auto format : {ResultExport::Format::Sav, ResultExport::Format::Dta}) {
        const QString file = out.filePath("r." + ResultExport::extensionOf(format));
        try {
            QVERIFY(ResultExport::write(folder.path(), file, format, ResultFilter{}).completed);
            // Fails when an export that should have been refused went through; the catch below
            // covers the opposite case, a refusal of a value that should be written.
            QVERIFY(written);
        } catch (const StoreError &error) {
            QVERIFY2(!written, qPrintable(error.text()));
            // The column's name and the offending text must both be in the message, so that the
            // record can be found and corrected.
            QVERIFY2(error.text().contains("«LOG»") && error.text().contains("двенадцать"), qPrintable(error.text()));
            QVERIFY(!QFile::exists(file));
        }
    }
}

void StatisticsFilesTest::toolWritesBothTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start"); // how the format's files begin
    QTest::newRow("sav") << "day.sav" << QByteArray("$FL2");
    // The format is chosen by the extension whatever its letter case, and the file keeps the name
    // as it was typed.
    QTest::newRow("dta, upper case") << "day.DTA" << QByteArray("<stata_dta><header><release>118</release>");
}

void StatisticsFilesTest::toolWritesBothTypes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    addResults(folder.databaseFile());
    QTemporaryDir out;
    // Unit 5678 belongs to the third result alone, hence the count of 1 expected below.
    const Run run = runTool({"export", folder.path(), out.filePath(name), "--unit", "5678", "--times"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("Выгружено результатов: 1"), qPrintable(run.out));
    QCOMPARE(filesIn(out.path()), QStringList{name});
    QFile written(out.filePath(name));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    QVERIFY(content.startsWith(start));
    // Both formats store variable names as plain bytes, so a search of the raw file is enough to
    // see that the times were asked for and written.
    QVERIFY(content.contains("T165")); // --times
}

void StatisticsFilesTest::resultsChangedMidwayLeaveNoFile_data()
{
    QTest::addColumn<QString>("change"); // run by another connection after the first chunk
    QTest::addColumn<QString>("told");   // in the message
    // Record 1200 of the 1500 lies well past the start, so it is still unwritten when the change
    // is made. Deleting it breaks the number of cases already declared; the row below breaks the
    // declared width of the note.
    QTest::newRow("a result deleted") << "DELETE FROM Result WHERE NN = 1200" << "изменились";
    QTest::newRow("a note lengthened") << "UPDATE Result SET PRIM = 'примечание, дописанное во время выгрузки' WHERE NN = 1200"
                                       << "стало длиннее";
}

// Both formats declare the cases and the texts' widths first; what changes after that (between
// two chunks, when the program may store or delete) stops the file, which is then not left.
void StatisticsFilesTest::resultsChangedMidwayLeaveNoFile()
{
    QFETCH(QString, change);
    QFETCH(QString, told);
    // A new folder and database for each format, because the change alters the data for good.
    for (const auto format : {ResultExport::Format::Sav, ResultExport::Format::Dta}) {
        TempDataFolder folder(TempDataFolder::DatabaseOnly);
        SqlHelpers::fillResults(folder.databaseFile(), 1500);
        QTemporaryDir out;
        const QString file = out.filePath("r." + ResultExport::extensionOf(format));
        // Counts the progress calls. The change is made once, on the second call, and the callback
        // returns true each time so that the export stops because of the changed data and not
        // because it was cancelled.
        int calls = 0;
        try {
            ResultExport::write(folder.path(), file, format, ResultFilter{}, [&](qint64, qint64) {
                if (++calls == 2)
                    SqlHelpers::exec(folder.databaseFile(), change);
                return true;
            });
            QFAIL("the export did not fail");
        } catch (const StoreError &error) {
            QVERIFY2(error.text().contains(told) && error.text().contains(file), qPrintable(error.text()));
        }
        // Shows that the second call came, and with it the change, so the error was not some
        // earlier failure.
        QVERIFY(calls >= 2);
        // An unfinished file must be gone, under its own name or a temporary one, so the whole
        // folder is compared with an empty list.
        QCOMPARE(filesIn(out.path()), QStringList{});
        // The next export writes what is there now.
        QVERIFY(ResultExport::write(folder.path(), file, format, ResultFilter{}).completed);
    }
}

// Runs the tests with a QCoreApplication and no GUI, so they need no display.
QTEST_GUILESS_MAIN(StatisticsFilesTest)
#include "tst_statisticsfiles.moc"
