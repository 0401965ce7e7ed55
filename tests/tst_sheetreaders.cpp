// The readers of supplied personnel lists: files written by LibreOffice (XLSX, ODS, a CSV in
// Windows-1251 with «;») and by openpyxl read cell for cell as a person sees them, CSV in its
// encodings and separators, and hostile files (a zip bomb, a part that lies about its size, a
// sheet of a million rows, entity expansion, a DTD, deep nesting, a 1 GB file, a FIFO) refused at
// once or read within bounds.
#include "DocumentReaders.h"
#include "TestSupport.h"
#include "store/base/StoreError.h"
#include "store/sheets/CsvReader.h"
#include "store/sheets/SheetFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QString fixture(const QString &name)
{
    return TestData::sourceDir() + QStringLiteral("/tests/data/register/") + name;
}

// The cells of a row as one text, «|» between them; "-" for a row the sheet does not keep.
QString rowText(const Sheet &sheet, int row)
{
    // Rows are asked for by their number in the sheet, from 1, while sheet.rows holds only the
    // kept ones. In the personnel list row 10 is empty, so row 11 sits at index 9.
    const int index = sheet.indexOf(row);
    return index < 0 ? QStringLiteral("-") : sheet.rows[index].cells.join(QLatin1Char('|'));
}

// Returns the refusal's text, or an empty string if the file was read. Only StoreError is caught,
// so an exception of another type fails the test instead of passing for a refusal.
QString readError(const QString &path, int sheet = 0)
{
    try {
        SheetFile::read(path, sheet);
    } catch (const StoreError &error) {
        return error.text();
    }
    return {};
}

void write(const QString &path, const QByteArray &bytes)
{
    // The file is closed when this object goes out of scope, so the bytes are on disk before a
    // reader opens the path.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Makes a file with tests/data/register/make_files.py (Debian's Python with openpyxl).
void makeFile(const QString &kind, const QStringList &arguments)
{
    const QString interpreter = DocumentReaders::pythonWithOpenpyxl();
    // A missing openpyxl is a failure and not a skip, so these tests cannot drop out unnoticed.
    if (interpreter.isEmpty())
        QFAIL("python3-openpyxl is not installed");
    QProcess process;
    // The script gets the kind first and then its arguments, for example «xlsx», the file to make,
    // the sheet part and the shared strings part.
    process.start(interpreter, QStringList{fixture(QStringLiteral("make_files.py")), kind} + arguments);
    // Two minutes in place of Qt's default 30 s; the script also builds the sheet of a million
    // rows.
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

// Wraps the two given parts in an XLSX. They reach the script as files, byte for byte, so they may
// be malformed XML.
QString makeXlsx(const QTemporaryDir &dir, const QByteArray &sheetXml, const QByteArray &sharedXml)
{
    write(dir.filePath("sheet.xml"), sheetXml);
    write(dir.filePath("shared.xml"), sharedXml);
    const QString path = dir.filePath("made.xlsx");
    makeFile(QStringLiteral("xlsx"), {path, dir.filePath("sheet.xml"), dir.filePath("shared.xml")});
    return path;
}

// Leaves worksheet and sheetData open; SheetTail closes them. The nesting test uses the head
// alone.
const QByteArray SheetHead = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
const QByteArray SheetTail = "</sheetData></worksheet>";
// An empty table of shared strings, for sheets whose fault lies in the sheet part.
const QByteArray NoShared = R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>)";

// The highest memory use of this process so far, in KiB on Linux. It never falls, so a difference
// between two calls shows only growth beyond the earlier peak. Child processes such as the Python
// script are not counted.
long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Every test goes through SheetFile::read, directly or by readError(), so the choice of reader is
// tested together with the reader itself.
class SheetReadersTest : public QObject
{
    Q_OBJECT

private slots:
    void libreOfficeFiles_data();
    void libreOfficeFiles();
    void libreOfficeSecondSheet_data();
    void libreOfficeSecondSheet();
    void openpyxlWorkbook();
    void csvVariants_data();
    void csvVariants();
    void hostileFiles_data();
    void hostileFiles();
    void emptyRowsRepeatedToTheEndCostNothing();
    void gigabyteFileIsRefusedUnread();
    void fifoIsRefusedAtOnce();
};

void SheetReadersTest::libreOfficeFiles_data()
{
    QTest::addColumn<QString>("file");
    // A CSV file has neither sheet names nor merged cells, so those checks are left out for it.
    QTest::addColumn<bool>("hasMerge");
    QTest::newRow("xlsx by LibreOffice") << "personnel.xlsx" << true;
    QTest::newRow("ods by LibreOffice") << "personnel.ods" << true;
    QTest::newRow("csv by LibreOffice, Windows-1251, ;") << "personnel-cp1251.csv" << false;
}

// The values are those typed into personnel.fods, from which LibreOffice wrote the three files.
void SheetReadersTest::libreOfficeFiles()
{
    QFETCH(QString, file);
    QFETCH(bool, hasMerge);
    const Sheet sheet = SheetFile::read(fixture(file));
    // The title is merged over seven columns, yet the row reads as one cell: empty cells at the
    // end of a row are dropped.
    QCOMPARE(rowText(sheet, 1), QStringLiteral("Список личного состава"));
    QCOMPARE(rowText(sheet, 2), QStringLiteral("№ п/п|Фамилия|ИМЯ|отчество|№ В/Ч|Должность|Примечание"));
    QCOMPARE(rowText(sheet, 3), QStringLiteral("1|Иванов|Иван|Иванович|12345|стрелок"));
    QCOMPARE(rowText(sheet, 4), QStringLiteral("2|Петров|Пётр|Петрович|12345|водитель|носит очки"));
    // An empty cell inside a row keeps its place, here as the two bars in a row; otherwise the
    // first name would slip into the surname column.
    QCOMPARE(rowText(sheet, 5), QStringLiteral("3||Семён|Семёнович|54321"));
    QCOMPARE(rowText(sheet, 6), QStringLiteral("4|Константинопольский-Длинный|Ян|Янович|1"));
    QCOMPARE(rowText(sheet, 7), QStringLiteral("5|Иванов|Иван|Иванович|12345||повтор"));
    // Formulas by their computed values: CONCATENATE("Сидо";"ров") and 700+77.
    QCOMPARE(rowText(sheet, 8), QStringLiteral("6|Сидоров|Сидор|Сидорович|777"));
    // A text that looks like a formula is only text.
    QCOMPARE(rowText(sheet, 9), QStringLiteral("7|=HYPERLINK(\"a\")|А|Б|1"));
    // The empty row is not kept, but the rows after it keep their own numbers. That is why 11 rows
    // of the sheet give a size of 10.
    QCOMPARE(rowText(sheet, 10), QStringLiteral("-"));
    QCOMPARE(rowText(sheet, 11), QStringLiteral("8|Ёлкина|Алёна|Сергеевна|12345"));
    QCOMPARE(sheet.rows.size(), 10);
    if (hasMerge) {
        QCOMPARE(sheet.sheetNames, (QStringList{"Список", "Резерв"}));
        QCOMPARE(sheet.merges.size(), 1);
        // Merged ranges count rows from 1, as the sheet does, but columns from 0: columns 0 to 6
        // are the seven of the heading row.
        QCOMPARE(sheet.merges[0].top, 1);
        QCOMPARE(sheet.merges[0].bottom, 1);
        QCOMPARE(sheet.merges[0].left, 0);
        QCOMPARE(sheet.merges[0].right, 6);
    }
}

void SheetReadersTest::libreOfficeSecondSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "personnel.xlsx";
    QTest::newRow("ods") << "personnel.ods";
}

void SheetReadersTest::libreOfficeSecondSheet()
{
    QFETCH(QString, file);
    // The sheet is chosen by an index from 0, so 1 is the second one.
    const Sheet sheet = SheetFile::read(fixture(file), 1);
    QCOMPARE(sheet.chosen, 1);
    QCOMPARE(rowText(sheet, 1), QStringLiteral("ФИО|Подразделение"));
    QCOMPARE(rowText(sheet, 2), QStringLiteral("Сидоров Сидор Сидорович|777"));
    QCOMPARE(rowText(sheet, 3), QStringLiteral("Мамедов Эльчин Гусейн оглы|777"));
    // Index 2 is past the end of a book of two sheets. The message counts from 1 for the user and
    // so speaks of sheet 3.
    QCOMPARE(readError(fixture(file), 2), QStringLiteral("Файл «%1» не прочитан: в книге листов: 2, листа 3 в ней нет.").arg(fixture(file)));
}

// openpyxl writes numbers as Python gives them (12345.0 for a float), leaves out empty cells and
// keeps merged cells in their own list.
void SheetReadersTest::openpyxlWorkbook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("openpyxl.xlsx");
    makeFile(QStringLiteral("openpyxl"), {path});
    const Sheet first = SheetFile::read(path);
    QCOMPARE(first.sheetNames, (QStringList{"Первый", "Второй"}));
    QCOMPARE(rowText(first, 1), QStringLiteral("Фамилия|В/Ч"));
    QCOMPARE(rowText(first, 2), QStringLiteral("Иванов|12345"));
    // Whole numbers must come without «.0», while 0.5 keeps its fraction. The empty third cell
    // holds its place before it.
    QCOMPARE(rowText(first, 3), QStringLiteral("Петров|12345||0.5"));
    QCOMPARE(rowText(first, 4), QStringLiteral("-"));
    QCOMPARE(rowText(first, 5), QStringLiteral("после пустой строки"));
    // A number this large stays in exponent form instead of being written out in digits.
    QCOMPARE(rowText(first, 6), QStringLiteral("||1e+20"));
    QCOMPARE(rowText(first, 7), QStringLiteral("объединённая"));
    QCOMPARE(first.merges.size(), 1);
    // The merge spans rows 7 to 9, and its text belongs to the top row.
    QCOMPARE(first.merges[0].top, 7);
    QCOMPARE(first.merges[0].bottom, 9);
    const Sheet second = SheetFile::read(path, 1);
    QCOMPARE(rowText(second, 2), QStringLiteral("|на втором листе"));
}

void SheetReadersTest::csvVariants_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    // Written as escapes because this source is UTF-8 and a literal «Иванов» would give other
    // bytes.
    const QByteArray cp1251Ivanov("\xC8\xE2\xE0\xED\xEE\xE2"); // «Иванов» in Windows-1251
    QTest::newRow("UTF-8 with BOM, ;") << QByteArray("\xEF\xBB\xBF" "Фамилия;Имя\r\nИванов;Иван\r\n") << QStringList{"Фамилия|Имя", "Иванов|Иван"};
    QTest::newRow("UTF-8 without BOM, ,") << QByteArray("Фамилия,Имя\nЁлкина,Алёна\n") << QStringList{"Фамилия|Имя", "Ёлкина|Алёна"};
    // The header is plain ASCII and tells nothing of the encoding; only the second line has bytes
    // that are not valid UTF-8.
    QTest::newRow("Windows-1251, ;") << QByteArray("F;I\r\n" + cp1251Ivanov + ";\xB8\r\n") << QStringList{"F|I", "Иванов|ё"};
    // The comma in «12,5» must not be taken for the separator.
    QTest::newRow("tab") << QByteArray("Фамилия\tИмя\tВ/Ч\nИванов\tИван\t12,5\n") << QStringList{"Фамилия|Имя|В/Ч", "Иванов|Иван|12,5"};
    // Quotes protect a separator, a doubled quote and a line break, whose \r\n stays in the cell.
    // The last row loses its two empty cells.
    QTest::newRow("quotes as RFC 4180") << QByteArray("a;b;c\r\n\"x;y\";\"say \"\"hi\"\"\";\"two\r\nlines\"\r\nlast;;\r\n")
                                        << QStringList{"a|b|c", "x;y|say \"hi\"|two\r\nlines", "last"};
    // The leading apostrophe is removed only before a sign such as =, + or -, in a quoted cell or
    // a bare one. «'plain» keeps it, being ordinary text.
    QTest::newRow("our export's guard against formulas") << QByteArray("a;b\r\n\"'=1+1\";'+7\r\n'plain;'-\r\n")
                                                          << QStringList{"a|b", "=1+1|+7", "'plain|-"};
    QTest::newRow("no final line end") << QByteArray("a;b\r\nc;d") << QStringList{"a|b", "c|d"};
    // The length is given because the bytes contain zeros, at which QByteArray would otherwise
    // stop: 2 of the mark and 4 characters of 2 bytes make 10. The literal is split after \xFE
    // since the «a» would be read as another hex digit.
    QTest::newRow("UTF-16 with BOM") << QByteArray("\xFF\xFE" "a\0;\0\x16\x04\n\0", 10) << QStringList{"a|Ж"};
}

void SheetReadersTest::csvVariants()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.csv");
    write(path, bytes);
    const Sheet sheet = SheetFile::read(path);
    QStringList read;
    // The kept rows are compared in order, without their row numbers.
    for (const SheetRow &row : sheet.rows)
        read << row.cells.join(QLatin1Char('|'));
    QCOMPARE(read, rows);
}

void SheetReadersTest::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");        // what make_files.py makes; empty: the sheet below in a
                                              // minimal XLSX; "bytes:" the sheet's bytes as the file
    QTest::addColumn<QByteArray>("sheetXml");
    QTest::addColumn<QByteArray>("sharedXml");
    QTest::addColumn<QString>("reason");     // the refusal after «Файл «…» не прочитан: »
    // The refusal names the compression ratio, so it does not depend on how large the part would
    // become.
    QTest::newRow("zip bomb") << "bomb" << QByteArray() << QByteArray()
        << "часть «xl/workbook.xml» сжата больше чем в 200 раз (так устроены zip-бомбы)";
    QTest::newRow("part larger than it says") << "liar" << QByteArray() << QByteArray()
        << "часть «xl/workbook.xml» обрывается, не дойдя до конца"; // minizip stops at the size it was told
    // Each entity repeats the one before ten times: from the 2 letters of «a» to 200 000 in «f»,
    // and four of those make 800 000. The expected reason is the DTD itself and not the size of
    // the text.
    QTest::newRow("billion laughs")
        << QString() << SheetHead + SheetTail
        << QByteArray(R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "ha"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
                      R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">)"
                      R"(<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">]>)"
                      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&f;&f;&f;&f;</t></si></sst>)")
        << "в части «xl/sharedStrings.xml» есть объявление типа документа (DTD); такие файлы не принимаются";
    // The same refusal as above, but for a DTD in the sheet part, so both parts are covered.
    QTest::newRow("external entity")
        << QString() << QByteArray(R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY x SYSTEM "file:///etc/passwd">]><worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&x;</t></is></c></row>)") + SheetTail
        << NoShared << "в части «xl/worksheets/sheet1.xml» есть объявление типа документа (DTD); такие файлы не принимаются";
    // 100 elements inside worksheet and sheetData come to 102 levels, over the limit of 64. None
    // is closed: the limit has to strike before the parser meets the unfinished end.
    QByteArray deep = SheetHead;
    for (int i = 0; i < 100; ++i)
        deep += "<x>";
    QTest::newRow("nesting too deep") << QString() << deep << NoShared
                                      << "в части «xl/worksheets/sheet1.xml» элементы вложены глубже 64 уровней";
    // The limit is on filled cells, not on rows.
    QTest::newRow("a million filled rows") << "million" << QByteArray() << QByteArray()
        << "в нём больше 2000000 заполненных ячеек";
    QTest::newRow("not a list") << "bytes:" << QByteArray(1024, '\x01') << QByteArray()
                                << "это не книга XLSX или ODS и не файл CSV";
    // The opening bytes are enough to recognise the old format, and the user is told how to
    // convert the file instead of getting the general refusal of the row above.
    QTest::newRow("Excel 97") << "bytes:" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(512, '\0') << QByteArray()
                              << "это книга старого формата Excel 97–2003 (.xls); сохраните её в Excel или LibreOffice как .xlsx";
}

void SheetReadersTest::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, sheetXml);
    QFETCH(QByteArray, sharedXml);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath("hostile.xlsx");
    // Three sources: an empty kind packs the given parts, «bytes:» writes them raw, any other kind
    // is left to the script. Raw bytes also go under the .xlsx name, so their differing refusals
    // come from the content and not from the extension.
    if (kind.isEmpty())
        path = makeXlsx(dir, sheetXml, sharedXml);
    else if (kind == QLatin1String("bytes:"))
        write(path, sheetXml);
    else
        makeFile(kind, {path});
    // Taken after the file is made, so that only the reading is measured. The bound below is 600
    // MiB, in KiB.
    const long before = peakKib();
    // Both values go into one arg() call, which replaces them in a single pass; a «%1» within the
    // path would stay as it is.
    QCOMPARE(readError(path), QStringLiteral("Файл «%1» не прочитан: %2.").arg(path, reason));
    // Memory stays bounded: far below what the unpacked or expanded content would take.
    QVERIFY2(peakKib() - before < 600 * 1024, qPrintable(QString::number(peakKib() - before)));
}

// LibreOffice writes the unused rest of a sheet as one empty row repeated to its end.
void SheetReadersTest::emptyRowsRepeatedToTheEndCostNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rest.ods");
    makeFile(QStringLiteral("rest"), {path});
    const Sheet sheet = SheetFile::read(path);
    // Only the filled row is kept; the repeated empty ones take no entries.
    QCOMPARE(sheet.rows.size(), 1);
    QCOMPARE(rowText(sheet, 1), QStringLiteral("||12345"));
}

void SheetReadersTest::gigabyteFileIsRefusedUnread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.xlsx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(1024) * 1024 * 1024)); // sparse: no gigabyte is written
    file.close();
    const long before = peakKib();
    // 1024 × 1024 × 1024 is the 1073741824 of the message, against a limit of 64 MiB.
    QCOMPARE(readError(path), QStringLiteral("Файл «%1» не прочитан: файл больше допустимых 64 МиБ (в нём 1073741824 байта).").arg(path));
    // The peak may grow by less than 64 MiB, so reading the whole file into memory would show
    // here.
    QVERIFY(peakKib() - before < 64 * 1024);
}

void SheetReadersTest::fifoIsRefusedAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.csv");
    // An ordinary open of a FIFO for reading waits until someone opens it for writing, and nobody
    // does here. The kind of file must therefore be checked first, or the test would hang.
    QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    QCOMPARE(readError(path), QStringLiteral("Файл «%1» не прочитан: это канал (FIFO), а не обычный файл.").arg(path));
}

// No window system is needed: the core application is enough for files and processes.
QTEST_GUILESS_MAIN(SheetReadersTest)
#include "tst_sheetreaders.moc"
