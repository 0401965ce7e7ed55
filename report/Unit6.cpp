/*
 * Defines a two-band report of one examination result and shows or prints it from the results
 * window's cursor. The constructor lays out the bands, FormCreate() ties the report to the other
 * windows, and showConclusion() narrows the shared cursor to the current record for as long as the
 * preview is open. QuickRep1AfterPreview() lifts that filter again, so the two must stay a pair.
 * The cursor belongs to another window and is looked up afresh before each use.
 */
#include "Unit6.h"

#include "Guard.h"
#include "MessageBoxes.h"
#include "TableCursor.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Windows.h"

#include <QPrinter>

namespace {

// Single bits, so styles combine with |: Bold | Underline is 5 and reportFont() tests each bit
// separately.
enum Style { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

QFont reportFont(const char *family, int points, int style = Plain)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSize(points);
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    font.setUnderline(style & Underline);
    return font;
}

ReportItem label(const QString &text, double left, double top, const QFont &font)
{
    return {ReportItem::Kind::Label, text, {left, top}, font, {}};
}

// `name` is the field to look up when printing, not text to show.
ReportItem field(const char *name, double left, double top, const QFont &font)
{
    return {ReportItem::Kind::Field, QString::fromLatin1(name), {left, top}, font, {}};
}

// A value in single quotes for a filter text, any single quote inside doubled.
QString quoted(QString value)
{
    // `value` is a copy, so replacing in place does not touch the caller's string. O'Neil becomes
    // 'O''Neil'; without the doubling the quote would end the literal early.
    return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Null while the results window does not exist; callers that can run then must test for it.
TableCursor *resultCursor()
{
    return windows().form2 ? windows().form2->Table2 : nullptr;
}

} // namespace

Form6::Form6(QWidget *parent)
    : QWidget(parent)
    , QuickRep1(new BandReport(this))
{
    defineReport();
    connect(QuickRep1, &BandReport::afterPreview, this, &Form6::QuickRep1AfterPreview);
}

// Call it after the other windows have been created: a window that is still null here is skipped
// and its closing will not end the preview.
void Form6::FormCreate()
{
    bindDataSet();
    // The preview stops waiting when the run ends: the results window closing, the start
    // window ending the run, or the windows going away.
    if (Form5 *results = windows().form5) {
        connect(results, &Form5::closing, QuickRep1, &BandReport::closePreview);
        // destroyed covers a window deleted without first announcing its end through its own
        // signal.
        connect(results, &QObject::destroyed, QuickRep1, &BandReport::closePreview);
    }
    if (Form1 *start = windows().form1) {
        connect(start, &Form1::runEnded, QuickRep1, &BandReport::closePreview);
        connect(start, &QObject::destroyed, QuickRep1, &BandReport::closePreview);
    }
}

// Positions are millimetres inside the band. Items whose tops differ by less than 2 mm count as
// one line when a value's room is worked out, so the value at 66.7 still belongs to the caption at
// 67.7. Labels are not shortened for a value, so each value's left edge must clear the printed
// width of its caption.
void Form6::defineReport()
{
    const QFont title = reportFont("Arial", 16, Bold | Italic | Underline);
    const QFont name = reportFont("Courier New", 14, Bold);
    const QFont heading = reportFont("Arial", 12, Bold | Underline);
    const QFont value = reportFont("Arial", 12);
    const QFont caption = reportFont("Arial", 10, Bold | Underline);

    QRBand1.size = {190.0, 105.6};
    QRBand1.items = {
        label(QStringLiteral("РЕЗУЛЬТАТЫ ОБСЛЕДОВАНИЯ :"), 36.0, 12.7, title),
        field("F", 12.7, 24.3, name),
        field("I", 68.8, 24.3, name),
        field("O", 125.9, 24.3, name),
        label(QStringLiteral("В/Ч №"), 12.7, 34.9, heading),
        field("CH", 31.8, 34.9, value),
        label(QStringLiteral("Дата обследования"), 58.2, 34.9, heading),
        field("DAT", 104.8, 34.9, value),
        label(QStringLiteral("Уровень лжи - "), 12.7, 46.6, caption),
        field("LOG", 88.9, 46.6, value),
        label(QStringLiteral("Поведенческая регуляция -"), 12.7, 57.15, caption),
        field("PRSTEN", 88.9, 57.15, value),
        label(QStringLiteral("Коммуникативный потенциал -"), 12.7, 67.7, caption),
        field("KPSTEN", 88.9, 66.7, value),
        label(QStringLiteral("Морально нравственная нормативность -"), 12.7, 77.3, caption),
        field("MNSTEN", 88.9, 77.3, value),
        label(QStringLiteral("Оценка - по шкале 4-ого уровня"), 12.7, 87.8, caption),
        field("LEG4STEN", 88.9, 87.8, value),
        label(QStringLiteral("Группа профессианальной проигодности по тесту ВКТ \"Устоянь\" - "), 12.7, 97.4,
              caption),
        field("LEG4GRUP", 147.1, 96.3, reportFont("Arial", 12, Bold)),
    };

    QRBand2.size = {190.0, 38.4};
    ReportItem note = label(QStringLiteral("       Максимальный уровень лжи равняется 13 балов. Результат с уровнем "
                                           "лжи свыше 10 балов считать не объективным\n"
                                           "\n"
                                           "       Средний бал 4-6 балов. Привышение этих значений свидетельствует "
                                           "о высоком развитие данного качества, а более низкие о недостаточном"),
                            42.3, 1.1, reportFont("MS Serif", 12, Bold | Italic));
    // The fixed box makes the note wrap inside 146.3 mm beside its caption and ends it at 42.3 +
    // 146.3 = 188.6 mm, within the band's 190. It is set before the note is copied into the item
    // list; a later change would not reach the band.
    note.fixedSize = {146.3, 33.1};
    QRBand2.items = {
        label(QStringLiteral("ПРИМЕЧАНИЕ :"), 11.6, 2.1, caption),
        note,
    };

    // The report keeps pointers to the bands, so they have to live as long as it does and must not
    // be replaced by temporaries.
    QuickRep1->detailBand = &QRBand1;
    QuickRep1->summaryBand = &QRBand2;
}

// Repeated before each preview and print because the results window may have appeared or gone
// since the last time.
void Form6::bindDataSet()
{
    QuickRep1->dataSet = resultCursor();
}

// Sets no filter of its own: the report runs over the cursor as it stands. The printer is set up
// before rendering, since page settings have to be in place when painting starts.
void Form6::printReport(QPrinter &printer)
{
    bindDataSet();
    QuickRep1->setUpPrinter(printer);
    QuickRep1->render(printer);
}

// "Заключение" in the results window.
void Form6::showConclusion()
{
    Guard::guarded([&] {
        // A second request during a preview must not touch the cursor, which is still filtered for
        // the first one.
        if (QuickRep1->isPreviewing())
            return;
        bindDataSet();
        // Relies on the results window existing, as it does when the command comes from there.
        TableCursor &results = *windows().form2->Table2;
        if (results.recordCount() == 0) {
            MessageBoxes::showPlain(QStringLiteral("Невозможно вывести заключение. Нет обследуемых"));
            return;
        }
        // The key is read from the current record before the filter is switched on; record 17
        // gives NN='17'. Filtering first could move the cursor to another record.
        results.setFilterText(QStringLiteral("NN=") + quoted(results.fieldText(QStringLiteral("NN"))));
        results.setFiltered(true);
        QuickRep1->preview();
    });
}

// The preview has closed: the result cursor shows every record again, the first one current.
// When the run is ending the tables are already closed and there is nothing to lift.
void Form6::QuickRep1AfterPreview()
{
    Guard::guarded([&] {
        TableCursor *results = resultCursor();
        // Switches the filter off but leaves its text, which the next showConclusion() overwrites.
        if (results && results->isOpen())
            results->setFiltered(false);
    });
}
