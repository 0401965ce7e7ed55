#include "ui/controls/DataGrid.h"

#include "store/cursor/TableCursor.h"
#include "ui/look/Guard.h"

#include <QHeaderView>
#include <QPainter>

namespace {

// A view keeps a header section for every row it is offered. A table up to this size is offered
// at once; a larger one when the grid is first shown, so that a window created at start-up and
// not yet opened keeps nothing per record.
constexpr int RowsOfferedBeforeShowing = 10'000;

} // namespace

DataGrid::DataGrid(TableCursor &cursor, QVector<CursorTableModel::Column> columns, QWidget *parent)
    : QTableView(parent)
    , m_model(new CursorTableModel(cursor, std::move(columns), this))
{
    // Set before the model: the header then stores and resizes no row of its own.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumWidth(12);
    setModel(m_model);
    if (m_model->cursorRowCount() <= RowsOfferedBeforeShowing)
        m_model->offerRows();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    setWordWrap(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);

    connect(&cursor, &TableCursor::currentChanged, this, &DataGrid::followCursor);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::followCursor);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { moveCursorTo(current); });
    followCursor();
}

void DataGrid::showEvent(QShowEvent *event)
{
    Guard::guarded([&] { m_model->offerRows(); });
    QTableView::showEvent(event);
}

void DataGrid::setEmptyHint(const QString &hint)
{
    m_emptyHint = hint;
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_emptyHint.isEmpty() || m_model->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect area = viewport()->rect().adjusted(12, 8, -12, -8);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_emptyHint);
}

void DataGrid::followCursor()
{
    const int row = cursor().isOpen() ? cursor().currentRow() : -1;
    if (row == currentIndex().row() && (row < 0 || selectionModel()->isRowSelected(row, {})))
        return;
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        const QModelIndex target = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_following = false;
}

void DataGrid::moveCursorTo(const QModelIndex &current)
{
    if (m_following || !current.isValid())
        return;
    Guard::guarded([&] { cursor().moveTo(current.row()); });
}
