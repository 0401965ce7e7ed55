#include "ui/windows/Unit6.h"

#include "report/ConclusionPage.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"

#include <QPrinter>

namespace {

// A value in single quotes for a filter text, any single quote inside doubled.
QString quoted(QString value)
{
    return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

Form6::Form6(TableCursor &results, QWidget *parent)
    : QWidget(parent)
    , QuickRep1(new BandReport(this))
    , QRBand1(ConclusionPage::detailBand())
    , QRBand2(ConclusionPage::summaryBand())
    , m_results(results)
{
    const QPageLayout page = ConclusionPage::pageLayout();
    QuickRep1->pageSize = page.pageSize();
    QuickRep1->orientation = page.orientation();
    QuickRep1->margins = page.margins(QPageLayout::Millimeter);
    QuickRep1->detailBand = &QRBand1;
    QuickRep1->summaryBand = &QRBand2;
    QuickRep1->dataSet = &m_results;
    connect(QuickRep1, &BandReport::afterPreview, this, &Form6::QuickRep1AfterPreview);
}

void Form6::FormCreate()
{
}

void Form6::printReport(QPrinter &printer)
{
    QuickRep1->setUpPrinter(printer);
    QuickRep1->render(printer);
}

// "Заключение" in the results window.
void Form6::showConclusion()
{
    Guard::guarded([&] {
        if (QuickRep1->isPreviewing())
            return;
        TableCursor &results = m_results;
        if (results.recordCount() == 0) {
            MessageBoxes::showPlain(QStringLiteral("Невозможно вывести заключение. Нет обследуемых"));
            return;
        }
        results.setFilterText(QStringLiteral("NN=") + quoted(results.fieldText(ResultField::NN)));
        results.setFiltered(true);
        QuickRep1->preview();
    });
}

void Form6::showConclusionOf(const PendingResult &result)
{
    Guard::guarded([&] {
        if (QuickRep1->isPreviewing())
            return;
        QuickRep1->record = result;
        QuickRep1->preview();
    });
}

// The preview has closed: the result cursor shows every record again, the first one current.
// When the run is ending the tables are already closed and there is nothing to lift.
void Form6::QuickRep1AfterPreview()
{
    Guard::guarded([&] {
        if (QuickRep1->record) {
            QuickRep1->record.reset();
            return;
        }
        if (m_results.isOpen())
            m_results.setFiltered(false);
    });
}
