// Opening the results window over 1,000,000 results and painting its first screen, then moving
// to the last row; against the same on an empty grid of the same columns and size.
#include "Samples.h"

#include "app/Windows.h"
#include "app/WindowSet.h"
#include "store/cursor/TableCursor.h"
#include "store/folder/DataFolder.h"
#include "ui/controls/DataGrid.h"
#include "ui/controls/SpeedButton.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit5.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>

namespace {

void pressControlEnd(QWidget *grid)
{
    grid->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(grid, &press);
    QApplication::sendEvent(grid, &release);
}

struct GridShape
{
    QStringList captions;
    QSize windowSize;
};

// One round over the program's windows, created afresh so that no block of rows is cached.
GridShape measureProgram(const CaseSetting &setting, const SampleLog &log)
{
    DataFolder::overrideForTesting(setting.millionFolder);
    WindowSet::create();
    Form1 *start = windows().form1;
    Form5 *results = windows().form5;
    start->show();
    QApplication::processEvents();

    log.ours("results.open", elapsedMs([&] {
        start->SpeedButton3->click(); // "Обработка"
        results->grab();
    }));
    log.ours("results.last", elapsedMs([&] {
        pressControlEnd(results->DBGrid1);
        results->grab();
    }));
    const TableCursor &cursor = *windows().form2->Table2;
    if (cursor.currentRow() != cursor.recordCount() - 1)
        std::fprintf(stderr, "results window: the last row was not reached\n");

    GridShape shape{{}, results->size()};
    const QAbstractItemModel *model = results->DBGrid1->model();
    for (int column = 0; column < model->columnCount(); ++column)
        shape.captions << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    WindowSet::destroy();
    DataFolder::overrideForTesting(QString());
    return shape;
}

void measureEmptyGrid(const GridShape &shape, const SampleLog &log)
{
    QStandardItemModel model(0, int(shape.captions.size()));
    model.setHorizontalHeaderLabels(shape.captions);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(shape.windowSize);
    log.floor("results.open", elapsedMs([&] {
        grid.show();
        grid.grab();
    }));
    log.floor("results.last", elapsedMs([&] {
        pressControlEnd(&grid);
        grid.grab();
    }));
}

} // namespace

void runResultsWindowCase(const CaseSetting &setting, const SampleLog &log)
{
    for (int round = 0; round < setting.rounds; ++round) {
        const GridShape shape = measureProgram(setting, log);
        measureEmptyGrid(shape, log);
        QApplication::processEvents();
    }
}
