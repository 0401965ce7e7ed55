// The conclusion report: its page as printed to PDF, and the preview started by "Заключение".
#include "app/Windows.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "report/ConclusionPage.h"
#include "store/cursor/TableCursor.h"
#include "TransferFixture.h"
#include "ui/controls/DataEdit.h"
#include "ui/controls/DataGrid.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Scores are given by position, as in {12, 4, 4, 4, 4, 3}, so the order of these fields is part of
// every call. Reordering them would silently swap values between the report's lines, since all are
// plain int.
struct Scores
{
    int log, prSten, kpSten, mnSten, leg4Sten, leg4Grup;
};

// Appends one result record through the result cursor, as result recording does.
void addResult(const QString &surname, const QString &name, const QString &patronymic, const QString &unit,
               const QDate &date, const Scores &scores, const QString &note = QString())
{
    // The raw scores are fixed (20 three times, and 60 as their sum), so tests vary only what
    // Scores carries. Designated initializers have to keep the order in which the target struct
    // declares its fields.
    GuiHelpers::addResult({.F = surname,
                           .I = name,
                           .O = patronymic,
                           .CH = unit,
                           .PRIM = note,
                           .DAT = date,
                           .LOG = scores.log,
                           .PR = 20,
                           .KP = 20,
                           .MN = 20,
                           .Leg4 = 60,
                           .Leg4Sten = scores.leg4Sten,
                           .Leg4Grup = scores.leg4Grup,
                           .PRSten = scores.prSten,
                           .KPSten = scores.kpSten,
                           .MNSten = scores.mnSten});
}

// Returns the program's standard output. A program that can't be started, runs longer than 30
// seconds or exits with a non-zero code gives a null string, so a caller sees a missing tool as
// missing text, not as an error of its own.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The last "-" sends the text to standard output, where run() collects it. With -layout a label
// and the value beside it stay on one line, which the "label value" rows of pageHolds_data depend
// on.
QString pdfText(const QString &file)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// Picks the number after "Pages:" from pdfinfo's output. If pdfinfo fails, run() gives an empty
// string, nothing matches and the result is -1, which equals no expected page count.
int pdfPages(const QString &file)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {file}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Renders the report of the result cursor's visible records into a PDF file.
QString renderPdf(const QTemporaryDir &dir, const QString &name = QStringLiteral("report.pdf"))
{
    // Only initTestCase uses the default name. The other tests pass names of their own, because
    // writing "report.pdf" again would replace the page that later tests read through m_pdf.
    const QString file = dir.filePath(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Goes through form6, so a ProgramFixture has to be alive in the calling test. The printer is
    // local and gone on return, before the caller reads the file.
    windows().form6->printReport(printer);
    return file;
}

// Turns each run of blanks, line breaks and form feeds into one blank and trims the ends. Texts
// can then be compared although -layout pads columns with blanks and long notes are wrapped over
// several lines.
QString flat(const QString &text)
{
    return text.simplified();
}

// A word of the PDF with its box in millimetres from the paper's top left corner.
struct PlacedWord
{
    QString text;
    double left = 0;
    double top = 0;
};

// Reads the word boxes that pdftotext writes as HTML with -bbox, in the order of its output. A
// failed run gives an empty list.
QList<PlacedWord> pdfWords(const QString &file)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Captures only xMin, yMin and the text; the right and bottom edges are matched but not kept.
    // The text is taken as it stands in the HTML, with no entities decoded.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<PlacedWord> words;
    // pdftotext gives points, 72 to the inch, while the report's places are in millimetres: 36
    // points become 36 * 25.4 / 72 = 12.7 mm.
    constexpr double millimetresPerPoint = 25.4 / 72.0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The list fills PlacedWord by position: text, left, top. The captures are numbered
        // differently, the text being the third.
        words.append({match.captured(3), match.captured(1).toDouble() * millimetresPerPoint,
                      match.captured(2).toDouble() * millimetresPerPoint});
    }
    return words;
}

// Whether two PDFs show the same words at the same places (within 0.3 mm); the first difference
// is reported.
bool sameWordsAtSamePlaces(const QString &file, const QString &expected)
{
    const QList<PlacedWord> drawn = pdfWords(file);
    const QList<PlacedWord> printed = pdfWords(expected);
    // The counts are compared first, so that the loop below can use one index for both lists.
    if (drawn.size() != printed.size()) {
        qWarning("%lld words against %lld", qint64(drawn.size()), qint64(printed.size()));
        return false;
    }
    for (int i = 0; i < drawn.size(); ++i) {
        // Words are paired by their order in pdftotext's output, not searched for, so a word drawn
        // in another order counts as a difference even if it stands at the right place.
        const bool same = drawn[i].text == printed[i].text && qAbs(drawn[i].left - printed[i].left) < 0.3
                          && qAbs(drawn[i].top - printed[i].top) < 0.3;
        if (!same) {
            // Only the texts are printed. If both are the same in the message, it was the place
            // that differed.
            qWarning("word %d: %s against %s", i, qPrintable(drawn[i].text), qPrintable(printed[i].text));
            return false;
        }
    }
    return true;
}

// Every word box of the PDF, in points.
QList<QPair<QString, QRectF>> pdfBoxes(const QString &file)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Unlike the pattern in pdfWords, this one captures all four edges, which makes the text the
    // fifth capture.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QPair<QString, QRectF>> boxes;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        // The boxes stay in points because overlaps() only compares them with each other. They
        // carry no page number, so the list is meant for a PDF of one page.
        boxes.append({match.captured(5), QRectF(topLeft, bottomRight)});
    }
    return boxes;
}

// The pairs of word boxes that overlap by more than a hair, as text for a failure message.
QStringList overlaps(const QList<QPair<QString, QRectF>> &boxes)
{
    QStringList found;
    // Starting b at a + 1 visits each pair once and never compares a box with itself.
    for (int a = 0; a < boxes.size(); ++a)
        for (int b = a + 1; b < boxes.size(); ++b) {
            // Boxes that are apart give an empty rectangle and boxes that only touch give one of
            // no width or height. The common part must exceed 0.1 points both ways: boxes spanning
            // 0 to 10 and 9.95 to 20 share 0.05 and are not reported.
            const QRectF common = boxes[a].second.intersected(boxes[b].second);
            if (common.width() > 0.1 && common.height() > 0.1)
                found << boxes[a].first + QStringLiteral(" / ") + boxes[b].first;
        }
    return found;
}

// All six values differ and none of them is a word elsewhere on the page. itemsArePlaced needs
// this, since it finds a score by its digit alone and expects exactly one match; it also shows up
// two scores printed in each other's place.
const Scores SampleScores{9, 2, 3, 7, 8, 1};

// Compared letter for letter with the report's own text in noteLinesStartWithSevenBlanks, so the
// spelling here has to follow the report's, unusual forms included.
const QString NoteLine1 = QStringLiteral(
    "Максимальный уровень лжи равняется 13 балов. Результат с уровнем лжи свыше 10 балов считать не объективным");
const QString NoteLine3 = QStringLiteral(
    "Средний бал 4-6 балов. Привышение этих значений свидетельствует о высоком развитие данного качества, а более "
    "низкие о недостаточном");

// Runs "Заключение" and calls `inspect` while the preview is open; the preview is closed
// afterwards whatever `inspect` did, so a failing check cannot leave the trigger waiting.
void withPreview(const std::function<void()> &inspect, bool closePreview = true)
{
    // Shared with the lambda by reference. That works because the click below returns only once
    // the preview has ended, while this frame still exists.
    bool inspected = false;
    // The click does not return while the preview is open, so the check has to be queued
    // beforehand. A zero timer fires as soon as the event loop that runs during the click gets its
    // turn, when the preview is already there.
    QTimer::singleShot(0, [&] {
        // Set before inspect() runs, so it tells only that the preview's event loop was reached,
        // not that the checks went well.
        inspected = true;
        inspect();
        // Callers pass false when inspect itself ends the preview, by closing the results window
        // or the main one.
        if (closePreview)
            if (QWidget *preview = windows().form6->previewWindow())
                preview->close();
    });
    // A second way out: if the preview is still open after 10 seconds, it is closed so that the
    // click can return. The timer is local, so it stops when this function ends and cannot close
    // the preview of a later test.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        if (QWidget *preview = windows().form6->previewWindow())
            preview->close();
    });
    safety.start(10000);
    // Delivers the click directly, so the button's handler runs inside this call. The timers have
    // to be set up before it.
    QTest::mouseClick(windows().form5->ToolButton1, Qt::LeftButton);
    // Fails if the click came back without the queued check having run. A failing QVERIFY leaves
    // only this helper and the test goes on, which is why callers start their captured variables
    // with values that fail, such as pages = 0 or visible = false.
    QVERIFY(inspected);
}

// Counts visible dialogs only, because a closed one may still be listed among the top level
// widgets until it is deleted.
int openPreviewDialogs()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QPrintPreviewDialog *>(widget) && widget->isVisible())
            ++count;
    return count;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, after initTestCase, and pairs
// each "_data" slot with the test of the same name. Tests that need the program's windows build a
// ProgramFixture of their own, so records don't carry over from one to the next; what they share
// is the sample page held in the members below.
class ReportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageHolds_data();
    void pageHolds();
    void itemsArePlaced_data();
    void itemsArePlaced();
    void reportFonts();
    void noteLinesStartWithSevenBlanks();
    void onePageA4SingleCopy();
    void newPageWhenBandDoesNotFit();
    void printedWithoutRecords();
    void onlySelectedRecordIsReported();
    void previewWhileOpen();
    void secondConclusionOpensNoSecondPreview();
    void closingPreviewLiftsFilter();
    void closingResultsWindowEndsPreview();
    void runEndingEndsPreview();
    void longestValuesDoNotOverprint();
    void conclusionPageWithoutWindows();
    void toolPrintsTheProgramsPage();

private:
    // Lives as long as the test object and removes its files when destroyed, so every PDF stays
    // readable through the whole run.
    QTemporaryDir m_dir;
    // Path of the sample page. Besides the data-driven checks, the last two tests use it as the
    // reference for pages drawn in other ways.
    QString m_pdf;
    // The sample page's text with its layout kept; pageHolds flattens it for each comparison.
    QString m_text;
};

// One record rendered once; the data-driven checks below read its PDF.
void ReportTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The windows are needed only until the PDF is written. The fixture goes at the end of this
    // function, and the tests after it read the file alone.
    ProgramFixture fixture;
    addResult(QStringLiteral("Иванов"), QStringLiteral("Пётр"), QStringLiteral("Сидорович"), QStringLiteral("55123"),
              QDate(2024, 3, 5), SampleScores, QStringLiteral("без замечаний"));
    m_pdf = renderPdf(m_dir);
    m_text = pdfText(m_pdf);
    // A failure in initTestCase keeps the other tests from running, so a missing pdftotext is
    // reported once here, not in each data row.
    QVERIFY2(!m_text.isEmpty(), "pdftotext gave no text");
    // Rendering must not have asked or told the user anything; the fixture records such messages
    // instead of showing them.
    QVERIFY(fixture.messages.requests.isEmpty());
}

void ReportTest::pageHolds_data()
{
    QTest::addColumn<QString>("expected");
    // Each label is also checked without a value, so a failing run tells a missing label from a
    // wrong value: if "Уровень лжи -" passes and "Уровень лжи - 9" fails, the score is at fault.
    const QStringList labels = {
        QStringLiteral("РЕЗУЛЬТАТЫ ОБСЛЕДОВАНИЯ :"),
        QStringLiteral("В/Ч №"),
        QStringLiteral("Дата обследования"),
        QStringLiteral("Уровень лжи -"),
        QStringLiteral("Поведенческая регуляция -"),
        QStringLiteral("Коммуникативный потенциал -"),
        QStringLiteral("Морально нравственная нормативность -"),
        QStringLiteral("Оценка - по шкале 4-ого уровня"),
        QStringLiteral("Группа профессианальной проигодности по тесту ВКТ \"Устоянь\" -"),
        QStringLiteral("ПРИМЕЧАНИЕ :"),
    };
    for (const QString &label : labels)
        QTest::newRow(qPrintable(QStringLiteral("label ") + label)) << label;
    // From here on the rows check the record written by initTestCase. Where a value could be
    // mistaken for another, the row includes its label, as a lone "9" or "2" would also match
    // inside other numbers.
    QTest::newRow("surname") << QStringLiteral("Иванов");
    QTest::newRow("first name") << QStringLiteral("Пётр");
    QTest::newRow("patronymic") << QStringLiteral("Сидорович");
    QTest::newRow("unit") << QStringLiteral("В/Ч № 55123");
    QTest::newRow("date") << QStringLiteral("Дата обследования 05.03.2024");
    QTest::newRow("lie score") << QStringLiteral("Уровень лжи - 9");
    QTest::newRow("behavioural regulation") << QStringLiteral("Поведенческая регуляция - 2");
    QTest::newRow("communicative potential") << QStringLiteral("Коммуникативный потенциал - 3");
    QTest::newRow("moral normativity") << QStringLiteral("Морально нравственная нормативность - 7");
    QTest::newRow("overall sten") << QStringLiteral("Оценка - по шкале 4-ого уровня 8");
    QTest::newRow("group") << QStringLiteral("по тесту ВКТ \"Устоянь\" - 1");
    // The notes are given without their leading blanks, since flat() would reduce those to one
    // anyway; the blanks have a test of their own.
    QTest::newRow("note line 1") << NoteLine1;
    QTest::newRow("note line 3") << NoteLine3;
}

void ReportTest::pageHolds()
{
    QFETCH(QString, expected);
    // Both sides are flattened, so a note wrapped over several lines is still found. On failure
    // the whole page text is printed.
    QVERIFY2(flat(m_text).contains(flat(expected)), qPrintable(m_text));
}

void ReportTest::itemsArePlaced_data()
{
    // Only the first word of a label is given, because pdftotext reports a box for each word and
    // the first one marks where the item starts.
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("left"); // millimetres inside the band
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bandTop"); // the band's top on the page

    // The detail band begins at the page margin of 10 mm.
    const double detail = 10.0;
    // The summary band follows the single detail band, which is 105.6 mm high, so it begins at
    // 115.6 mm. With more than one record this sum would no longer hold.
    const double summary = 10.0 + 105.6;
    QTest::newRow("title") << QStringLiteral("РЕЗУЛЬТАТЫ") << 36.0 << 12.7 << detail;
    QTest::newRow("F") << QStringLiteral("Иванов") << 12.7 << 24.3 << detail;
    QTest::newRow("I") << QStringLiteral("Пётр") << 68.8 << 24.3 << detail;
    QTest::newRow("O") << QStringLiteral("Сидорович") << 125.9 << 24.3 << detail;
    QTest::newRow("unit label") << QStringLiteral("В/Ч") << 12.7 << 34.9 << detail;
    QTest::newRow("CH") << QStringLiteral("55123") << 31.8 << 34.9 << detail;
    QTest::newRow("date label") << QStringLiteral("Дата") << 58.2 << 34.9 << detail;
    QTest::newRow("DAT") << QStringLiteral("05.03.2024") << 104.8 << 34.9 << detail;
    QTest::newRow("lie label") << QStringLiteral("Уровень") << 12.7 << 46.6 << detail;
    QTest::newRow("LOG") << QStringLiteral("9") << 88.9 << 46.6 << detail;
    QTest::newRow("regulation label") << QStringLiteral("Поведенческая") << 12.7 << 57.15 << detail;
    QTest::newRow("PRSTEN") << QStringLiteral("2") << 88.9 << 57.15 << detail;
    QTest::newRow("communication label") << QStringLiteral("Коммуникативный") << 12.7 << 67.7 << detail;
    // This value is placed 1 mm higher than its label, which is at 67.7; the group's value also
    // stands above its label. Tops can't be copied from one to the other.
    QTest::newRow("KPSTEN") << QStringLiteral("3") << 88.9 << 66.7 << detail;
    QTest::newRow("normativity label") << QStringLiteral("Морально") << 12.7 << 77.3 << detail;
    QTest::newRow("MNSTEN") << QStringLiteral("7") << 88.9 << 77.3 << detail;
    QTest::newRow("overall label") << QStringLiteral("Оценка") << 12.7 << 87.8 << detail;
    QTest::newRow("LEG4STEN") << QStringLiteral("8") << 88.9 << 87.8 << detail;
    QTest::newRow("group label") << QStringLiteral("Группа") << 12.7 << 97.4 << detail;
    QTest::newRow("LEG4GRUP") << QStringLiteral("1") << 147.1 << 96.3 << detail;
    QTest::newRow("note label") << QStringLiteral("ПРИМЕЧАНИЕ") << 11.6 << 2.1 << summary;
    // A negative left switches off the horizontal check. The note's line begins with seven blanks,
    // so its first word doesn't stand at the item's left edge.
    QTest::newRow("note text") << QStringLiteral("Максимальный") << -1.0 << 1.1 << summary;
}

// Every item at its place: the page margin of 10 mm, then the band, then the item's own place.
// Glyph boxes start a little right of and below the pen position, hence the tolerance.
void ReportTest::itemsArePlaced()
{
    QFETCH(QString, word);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, bandTop);

    const QList<PlacedWord> words = pdfWords(m_pdf);
    QList<PlacedWord> found;
    for (const PlacedWord &placed : words)
        if (placed.text == word)
            found << placed;
    // The word must be on the page exactly once, otherwise it would be unclear which box to
    // measure. It also guards found[0] below.
    QCOMPARE(found.size(), 1);
    // For "55123", left is 31.8, so its box has to start within 1 mm of 10.0 + 31.8 = 41.8 mm.
    if (left >= 0)
        QVERIFY2(qAbs(found[0].left - (10.0 + left)) < 1.0, qPrintable(QString::number(found[0].left)));
    // bandTop already includes the page margin, so no 10.0 is added here: for "55123" the expected
    // top is 10.0 + 34.9 = 44.9 mm, give or take 1.5.
    QVERIFY2(qAbs(found[0].top - (bandTop + top)) < 1.5, qPrintable(QString::number(found[0].top)));
}

// Checks the font names that pdffonts finds in the sample page, so the result depends on the fonts
// installed on the machine: the Liberation families have to be present.
void ReportTest::reportFonts()
{
    const QString fonts = run(QStringLiteral("pdffonts"), {m_pdf});
    // "Arial", "Courier New" and "MS Serif" through their installed substitutes.
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-BoldItalic")), qPrintable(fonts)); // the title
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-Bold")), qPrintable(fonts));       // the labels
    // The regular face may be listed with or without "-Regular". The blank after the short name
    // stands for the end of the column, so that "LiberationSans-Bold" doesn't pass for it.
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-Regular")) || fonts.contains(QStringLiteral("LiberationSans ")),
             qPrintable(fonts));                                                               // the values
    QVERIFY2(fonts.contains(QStringLiteral("LiberationMono-Bold")), qPrintable(fonts));       // the name
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSerif-BoldItalic")), qPrintable(fonts)); // the note
}

void ReportTest::noteLinesStartWithSevenBlanks()
{
    ProgramFixture fixture;
    // Read from the live window rather than from the PDF, where leading blanks can't be told from
    // an indent. The reference is valid only while the fixture lives.
    const ReportBand &summary = windows().form6->QRBand2;
    // Makes sure that items[1] exists before it is read.
    QCOMPARE(summary.items.size(), 2);
    const ReportItem &note = summary.items[1];
    QCOMPARE(note.fixedSize, QSizeF(146.3, 33.1));
    // The note is one text with two line breaks. The line between the two sentences is empty,
    // hence three parts with nothing in the middle one.
    const QStringList lines = note.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("       ") + NoteLine1);
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QStringLiteral("       ") + NoteLine3);
}

void ReportTest::onePageA4SingleCopy()
{
    QCOMPARE(pdfPages(m_pdf), 1);
    const QString info = run(QStringLiteral("pdfinfo"), {m_pdf});
    // pdfinfo adds the paper's name in brackets when the page size matches a known one.
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));

    ProgramFixture fixture;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("setup.pdf")));
    // The printer is given the opposite of each expected setting, so the comparisons below pass
    // only if printReport sets them itself and doesn't rely on a printer's defaults.
    printer.setCopyCount(3);
    printer.setDuplex(QPrinter::DuplexLongSide);
    printer.setPageOrientation(QPageLayout::Landscape);
    windows().form6->printReport(printer);
    QCOMPARE(printer.copyCount(), 1);
    QCOMPARE(printer.duplex(), QPrinter::DuplexNone);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    // The same 10 mm from which itemsArePlaced measures every item.
    QCOMPARE(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
}

// Two detail bands fill most of a page: the third goes onto the next page with the summary.
void ReportTest::newPageWhenBandDoesNotFit()
{
    ProgramFixture fixture;
    // A detail band is 105.6 mm high. Two of them end at 10 + 211.2 = 221.2 mm; a third would end
    // at 326.8, beyond the 287 mm that an A4 page with a 10 mm margin leaves.
    for (const QString &surname : {QStringLiteral("Первов"), QStringLiteral("Вторых"), QStringLiteral("Третьяков")})
        addResult(surname, QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("1"), QDate(2024, 1, 1),
                  SampleScores);
    TableCursor &results = *windows().form2->Table2;
    // Rows count from zero, so this selects the middle record. Being neither first nor last, it
    // shows whether printing left the cursor at either end.
    results.moveTo(1);
    const QString file = renderPdf(m_dir, QStringLiteral("three.pdf"));
    QCOMPARE(pdfPages(file), 2);
    // pdftotext ends each page with a form feed, so the parts are the pages in order. The page
    // count was checked above, which makes pages[1] valid.
    const QStringList pages = pdfText(file).split(QLatin1Char('\f'));
    QVERIFY(pages[0].contains(QStringLiteral("Первов")));
    QVERIFY(pages[0].contains(QStringLiteral("Вторых")));
    QVERIFY(pages[1].contains(QStringLiteral("Третьяков")));
    QVERIFY(pages[1].contains(QStringLiteral("ПРИМЕЧАНИЕ")));
    // Printing does not move the selection.
    QCOMPARE(results.currentRow(), 1);
}

// With an empty table the page still comes out, holding the summary band alone. The title belongs
// to the detail band, which is printed once for each record and so not at all here.
void ReportTest::printedWithoutRecords()
{
    ProgramFixture fixture;
    const QString file = renderPdf(m_dir, QStringLiteral("empty.pdf"));
    QCOMPARE(pdfPages(file), 1);
    const QString text = pdfText(file);
    QVERIFY(text.contains(QStringLiteral("ПРИМЕЧАНИЕ")));
    QVERIFY(!text.contains(QStringLiteral("РЕЗУЛЬТАТЫ")));
    QVERIFY(fixture.messages.requests.isEmpty());
}

// Same person, same day, different scores: told apart by "NN", only the selected one printed.
void ReportTest::onlySelectedRecordIsReported()
{
    ProgramFixture fixture;
    // The two records share names, unit and date, and differ in all of their scores, so the scores
    // in the PDF tell which record was printed.
    addResult(QStringLiteral("Петров"), QStringLiteral("Олег"), QStringLiteral("Ильич"), QStringLiteral("777"),
              QDate(2024, 6, 1), {12, 4, 4, 4, 4, 3});
    addResult(QStringLiteral("Петров"), QStringLiteral("Олег"), QStringLiteral("Ильич"), QStringLiteral("777"),
              QDate(2024, 6, 1), {5, 9, 9, 9, 9, 2});
    TableCursor &results = *windows().form2->Table2;
    results.moveTo(1);
    windows().form5->show();

    QString text;
    int pages = 0;
    // printReport prints the records visible at that moment. Rendering therefore has to happen
    // while the preview is open, since the filter on the selected record is lifted when it closes.
    withPreview([&] {
        const QString file = renderPdf(m_dir, QStringLiteral("selected.pdf"));
        text = flat(pdfText(file));
        pages = pdfPages(file);
    });
    QCOMPARE(pages, 1);
    QVERIFY2(text.contains(QStringLiteral("Уровень лжи - 5")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Поведенческая регуляция - 9")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Уровень лжи - 12")), qPrintable(text));
    // One surname means one detail band. The score checks alone would not notice a repeated band
    // of the same record.
    QCOMPARE(text.count(QStringLiteral("Петров")), 1);
    QVERIFY(fixture.messages.requests.isEmpty());
}

void ReportTest::previewWhileOpen()
{
    ProgramFixture fixture;
    for (int i = 0; i < 3; ++i)
        addResult(QStringLiteral("Фамилия%1").arg(i), QStringLiteral("Имя"), QStringLiteral("Отчество"),
                  QStringLiteral("1"), QDate(2024, 2, 2), SampleScores);
    TableCursor &results = *windows().form2->Table2;
    results.moveTo(1);
    // Read before the click, while the cursor stands on the chosen record, to build the filter
    // text expected later.
    const QString selectedNumber = results.fieldText(QStringLiteral("NN"));
    windows().form5->show();

    // A QPointer becomes null when its widget is destroyed, which lets the test see after the
    // click whether the window still exists.
    QPointer<QWidget> preview;
    // Each flag starts with the value that fails its check, so modal starts as true. If no preview
    // appears and the lambda returns early, the test fails instead of passing by default.
    bool visible = false, maximised = false, modal = true, filtered = false, resultsUsable = false;
    int visibleRows = -1, pageCount = -1;
    QString filter, surname;
    QWidget *modalWidget = nullptr;
    // Only records what it sees; the comparisons follow once the preview is closed, outside the
    // nested event loop.
    withPreview([&] {
        preview = windows().form6->previewWindow();
        if (!preview)
            return;
        visible = preview->isVisible();
        maximised = preview->windowState().testFlag(Qt::WindowMaximized);
        modal = preview->isModal() || preview->windowModality() != Qt::NonModal;
        modalWidget = QApplication::activeModalWidget();
        resultsUsable = windows().form5->isEnabled() && windows().form5->isVisible();
        filtered = results.isFiltered();
        visibleRows = results.visibleRowCount();
        filter = results.filterText();
        surname = results.fieldText(QStringLiteral("F"));
        if (auto *pages = preview->findChild<QPrintPreviewWidget *>())
            pageCount = pages->pageCount();
    });
    QVERIFY(visible);
    QVERIFY(maximised);
    QVERIFY(!modal);
    // Covers any modal window, not just the preview, as another one would block the results window
    // just the same.
    QCOMPARE(modalWidget, nullptr);
    QVERIFY(resultsUsable);
    QVERIFY(filtered);
    QCOMPARE(visibleRows, 1);
    QCOMPARE(filter, QStringLiteral("NN='%1'").arg(selectedNumber));
    QCOMPARE(surname, QStringLiteral("Фамилия1"));
    QCOMPARE(pageCount, 1);
    // The preview has been deleted by the time the click returns, not merely hidden.
    QVERIFY(preview.isNull());
    QVERIFY(fixture.messages.requests.isEmpty());
}

void ReportTest::secondConclusionOpensNoSecondPreview()
{
    ProgramFixture fixture;
    addResult(QStringLiteral("Один"), QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("1"),
              QDate(2024, 2, 2), SampleScores);
    windows().form5->show();

    bool secondReturned = false;
    int dialogsAfterSecond = -1;
    QWidget *first = nullptr, *afterSecond = nullptr;
    // The second click happens inside the first, which is still waiting for the preview to close.
    withPreview([&] {
        first = windows().form6->previewWindow();
        QTest::mouseClick(windows().form5->ToolButton1, Qt::LeftButton);
        // Reached only if the second click returns. It has to do so with the first preview still
        // open, which the pointer and the dialog count taken next confirm.
        secondReturned = true;
        afterSecond = windows().form6->previewWindow();
        dialogsAfterSecond = openPreviewDialogs();
    });
    QVERIFY(first);
    QVERIFY(secondReturned);
    QCOMPARE(afterSecond, first);
    QCOMPARE(dialogsAfterSecond, 1);
    QCOMPARE(openPreviewDialogs(), 0);
    QVERIFY(fixture.messages.requests.isEmpty());
}

void ReportTest::closingPreviewLiftsFilter()
{
    ProgramFixture fixture;
    for (int i = 0; i < 3; ++i)
        addResult(QStringLiteral("Фамилия%1").arg(i), QStringLiteral("Имя"), QStringLiteral("Отчество"),
                  QStringLiteral("1"), QDate(2024, 2, 2), SampleScores, QStringLiteral("примечание %1").arg(i));
    TableCursor &results = *windows().form2->Table2;
    // The last row is selected on purpose: after the preview the cursor is expected on row 0, so
    // the old selection can't be mistaken for the result.
    results.moveTo(2);
    windows().form5->show();

    int gridRowsWhileOpen = -1;
    // The grid shows the same cursor, so the filter reaches it too and leaves one row of three.
    withPreview([&] { gridRowsWhileOpen = windows().form5->DBGrid1->model()->rowCount(); });
    QCOMPARE(gridRowsWhileOpen, 1);
    QVERIFY(!results.isFiltered());
    QCOMPARE(results.visibleRowCount(), 3);
    // Lifting the filter takes the cursor to the first record rather than back to the selected
    // one; the grid's current row and the note field have to follow it there.
    QCOMPARE(results.currentRow(), 0);
    QCOMPARE(results.fieldText(QStringLiteral("F")), QStringLiteral("Фамилия0"));
    QCOMPARE(windows().form5->DBGrid1->model()->rowCount(), 3);
    QCOMPARE(windows().form5->DBGrid1->currentIndex().row(), 0);
    QCOMPARE(windows().form5->DBEdit1->text(), QStringLiteral("примечание 0"));
    QCOMPARE(windows().form6->previewWindow(), nullptr);
    QVERIFY(fixture.messages.requests.isEmpty());
}

// Closing the results window while the preview is open ends the run: the trigger stops waiting,
// the preview goes away and the tables are closed, once.
void ReportTest::closingResultsWindowEndsPreview()
{
    ProgramFixture fixture;
    addResult(QStringLiteral("Один"), QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("1"),
              QDate(2024, 2, 2), SampleScores);
    TableCursor &results = *windows().form2->Table2;
    QSignalSpy runEnded(windows().form1, &Form1::runEnded);
    // Created only inside the preview. A spy set up here would also count resets caused by
    // filtering the table when the preview opens, and the count of one below would not hold.
    std::unique_ptr<QSignalSpy> resultsReset;
    windows().form1->hide();
    windows().form5->show();

    bool previewWasOpen = false;
    withPreview(
        [&] {
            previewWasOpen = windows().form6->previewWindow() != nullptr;
            resultsReset = std::make_unique<QSignalSpy>(&results, &TableCursor::contentReset);
            // Closes the results window rather than the preview. The false passed below keeps
            // withPreview from closing the preview itself, so its disappearance is due to this
            // call.
            windows().form5->close();
        },
        false);
    QVERIFY(previewWasOpen);
    QCOMPARE(windows().form6->previewWindow(), nullptr);
    QCOMPARE(openPreviewDialogs(), 0);
    QVERIFY(!results.isOpen());
    QCOMPARE(runEnded.count(), 1);
    // One reset for the table's closing: nothing touched it afterwards.
    QVERIFY(resultsReset);
    QCOMPARE(resultsReset->count(), 1);
    QVERIFY2(fixture.messages.requests.isEmpty(), qPrintable(fixture.messages.texts().join(QLatin1Char('|'))));
}

void ReportTest::runEndingEndsPreview()
{
    ProgramFixture fixture;
    addResult(QStringLiteral("Один"), QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("1"),
              QDate(2024, 2, 2), SampleScores);
    windows().form5->show();
    // The same ending reached from the main window: closing form1 has to end the preview and close
    // the table as well. If it didn't, the click would hang until the safety timer closed the
    // preview.
    withPreview([&] { windows().form1->close(); }, false);
    QCOMPARE(windows().form6->previewWindow(), nullptr);
    QCOMPARE(openPreviewDialogs(), 0);
    QVERIFY(!windows().form2->Table2->isOpen());
    QVERIFY(fixture.messages.requests.isEmpty());
}

// The longest values the register takes (20 wide letters in each name box; the unit has no
// limit): every value stays in its room on its line, drawn smaller and, when that is not enough,
// cut with an ellipsis, so no two words of the page overlap.
void ReportTest::longestValuesDoNotOverprint()
{
    ProgramFixture fixture;
    // A name of 20 wide letters has no blank, so each one comes back from the PDF as a single word
    // and can be counted.
    const QString wide(20, u'Ж');
    const QString unit = QString(40, u'Ш');
    // The other values are at their widest as well: two-digit scores and a date with two-digit day
    // and month.
    addResult(wide, wide, wide, unit, QDate(2024, 12, 31), {13, 10, 10, 10, 10, 4}, QString(80, u'Щ'));
    const QString file = renderPdf(m_dir, QStringLiteral("longest.pdf"));
    const QList<QPair<QString, QRectF>> boxes = pdfBoxes(file);
    // With no boxes there would be no overlaps either, so an unreadable PDF has to be ruled out
    // first.
    QVERIFY(boxes.size() > 20);
    const QStringList overlapping = overlaps(boxes);
    QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(QStringLiteral("; "))));

    // The names are shown whole, only smaller; the unit does not fit even so and is cut.
    QStringList words;
    for (const auto &box : boxes)
        words << box.first;
    // All three names hold the same text, so finding it three times as whole words shows that none
    // of them was cut.
    QCOMPARE(words.count(wide), 3);
    QVERIFY2(!words.contains(unit), qPrintable(words.join(u' ')));
    bool cutUnit = false;
    // U+2026 is the ellipsis. The word must begin with the unit's own letters and end with the
    // ellipsis, which shows that the unit was shortened and not dropped.
    for (const QString &word : words)
        cutUnit = cutUnit || (word.startsWith(QStringLiteral("ШШШ")) && word.endsWith(QChar(0x2026)));
    QVERIFY2(cutUnit, qPrintable(words.join(u' ')));
    // The date stands to the right of the unit on the same line and has to stay whole.
    QVERIFY(words.contains(QStringLiteral("31.12.2024")));
}

// The conclusion drawn by the widget-free page function onto a PDF writer is the page the
// program prints: the same words at the same places.
void ReportTest::conclusionPageWithoutWindows()
{
    // Holds the same values as the record written by initTestCase, since the result is compared
    // with that page. If one changes, the other has to change with it.
    ConclusionRecord record;
    record.F = QStringLiteral("Иванов");
    record.I = QStringLiteral("Пётр");
    record.O = QStringLiteral("Сидорович");
    record.CH = QStringLiteral("55123");
    record.PRIM = QStringLiteral("без замечаний");
    // The date is passed here as ISO text, not as a QDate; on the page it has to read 05.03.2024
    // like the one printed by the program.
    record.DAT = QStringLiteral("2024-03-05");
    record.LOG = SampleScores.log;
    record.PRSten = SampleScores.prSten;
    record.KPSten = SampleScores.kpSten;
    record.MNSten = SampleScores.mnSten;
    record.Leg4Sten = SampleScores.leg4Sten;
    record.Leg4Grup = SampleScores.leg4Grup;

    const QString file = m_dir.filePath(QStringLiteral("writer.pdf"));
    {
        // The inner block makes the painter end first and the writer after it, so the PDF is
        // complete before it is read below.
        QPdfWriter writer(file);
        // Has to come before the painter, as page size and margins must be set before painting
        // starts.
        ConclusionPage::setUpPdfWriter(writer);
        QPainter painter(&writer);
        drawConclusionPage(painter, record);
    }
    QCOMPARE(pdfPages(file), 1);
    QVERIFY(sameWordsAtSamePlaces(file, m_pdf));
}

// The data tool, a program of its own that never opens a window, prints the page the program
// prints: the same fonts, the same line breaks, every word at the same place.
void ReportTest::toolPrintsTheProgramsPage()
{
    // A data folder of its own with only a database in it. No ProgramFixture is built, so none of
    // the program's windows take part in this test.
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // Writes the record straight into the database file, with the values of the sample page, raw
    // scores included.
    TransferFixture::addResult(folder.databaseFile(),
                               {{"F", "Иванов"}, {"I", "Пётр"}, {"O", "Сидорович"}, {"CH", "55123"}, {"PRIM", "без замечаний"},
                                {"DAT", "2024-03-05"}, {"LOG", SampleScores.log}, {"PR", 20}, {"KP", 20}, {"MN", 20},
                                {"Leg4", 60}, {"Leg4Sten", SampleScores.leg4Sten}, {"Leg4Grup", SampleScores.leg4Grup},
                                {"PRSten", SampleScores.prSten}, {"KPSten", SampleScores.kpSten},
                                {"MNSten", SampleScores.mnSten}});
    const QString file = m_dir.filePath(QStringLiteral("tool.pdf"));
    const TransferFixture::Run tool = TransferFixture::runTool({QStringLiteral("conclusions"), folder.path(), file});
    QVERIFY2(tool.exitCode == 0, qPrintable(tool.err));

    // pdffonts prints a heading of two lines, then a font a line, its name first.
    const auto fontNames = [](const QString &pdf) {
        QStringList names;
        const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Skips the heading. If pdffonts failed there are no lines at all, mid(2) is empty and so
        // is the result.
        for (const QString &line : lines.mid(2))
            names << line.section(QLatin1Char(' '), 0, 0);
        names.sort();
        names.removeDuplicates();
        return names;
    };
    // Two failed runs would give equal, empty lists, so the reference must have names before the
    // two are compared.
    QVERIFY(!fontNames(m_pdf).isEmpty());
    QCOMPARE(fontNames(file), fontNames(m_pdf));
    // Compared without flat(), so that line breaks and spacing count too.
    QCOMPARE(pdfText(file), pdfText(m_pdf));
    QVERIFY(sameWordsAtSamePlaces(file, m_pdf));
}

// Supplies main() with a QApplication, which the windows need. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(ReportTest)
#include "tst_report.moc"
