/*
 * Lays out a document as a column of equal sheets on a grey ground and repaints just the sheets
 * that the exposed area touches. setDocument fixes the widget's size from the same page size and
 * gap that pageOrigin uses to place a sheet, so the two formulas must change together.
 */
#include "ui/views/ViewPageWidget.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int Gap = 12; // pixels around and between the pages
}

ViewPageWidget::ViewPageWidget(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette around = palette();
    around.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(around);
}

void ViewPageWidget::setDocument(const ViewDocument &document)
{
    m_document = document;
    const QSize page = pageSize();
    // An empty document still gets the height of one sheet, though paintEvent then draws none.
    const int pages = int(std::max<qsizetype>(1, m_document.pages.size()));
    // Each page counts the gap above it, and the last term adds the one below: two pages 1000
    // pixels high need 2 * 1012 + 12 = 2036.
    setFixedSize(page.width() + 2 * Gap, pages * (page.height() + Gap) + Gap);
    update();
}

double ViewPageWidget::dotsPerMillimetre() const
{
    return logicalDpiX() / 25.4;
}

QSize ViewPageWidget::pageSize() const
{
    return {int(std::lround(ViewDrawing::PageWidth * dotsPerMillimetre())),
            int(std::lround(ViewDrawing::PageHeight * dotsPerMillimetre()))};
}

QPoint ViewPageWidget::pageOrigin(int page) const
{
    return {Gap, Gap + page * (pageSize().height() + Gap)};
}

void ViewPageWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QSize size = pageSize();
    for (int page = 0; page < int(m_document.pages.size()); ++page) {
        const QRect sheet(pageOrigin(page), size);
        if (!sheet.intersects(event->rect()))
            continue;
        painter.fillRect(sheet, Qt::white);
        painter.save();
        painter.translate(sheet.topLeft());
        ViewDrawing::draw(painter, m_document.pages[page], dotsPerMillimetre());
        painter.restore();
    }
}
