#pragma once

#include "ui/look/FormWindow.h"
#include "ui/windows/UnsavedResultPanel.h"

#include <QWidget>

class DataEdit;
class DataGrid;
class QFrame;
class QLabel;
class QToolButton;
class ResultsExportMenu;
class TableCursor;

// The results window: every stored examination in a grid over the result cursor, the note of the
// selected one, and a tool bar leading to a new test, the register, the conclusion and the two
// reference texts. Closing it ends the program. The result cursor is handed in by the program.
// The grid's context menu saves the results shown to a spreadsheet file or their conclusions to
// one PDF. Each time the program shows the window, other writers' results show too.
class Form5 : public FormWindow<QWidget>
{
    Q_OBJECT
public:
    explicit Form5(TableCursor &results, QWidget *parent = nullptr);
    void FormCreate();

    DataGrid *DBGrid1 = nullptr;
    QLabel *Label1 = nullptr;
    DataEdit *DBEdit1 = nullptr;
    QFrame *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr; // "Заключение"
    QToolButton *ToolButton2 = nullptr; // "Выполнить тестирование"
    QToolButton *ToolButton3 = nullptr; // "Добавит обследуемого"
    QToolButton *ToolButton4 = nullptr; // "Инструкция"
    QToolButton *ToolButton5 = nullptr; // "Оценка результата"
    ResultsExportMenu *ExportMenu = nullptr; // the grid's context menu
    QToolButton *ActionsButton = nullptr;    // below the tool bar: the same menu, in sight
    // Below the tool bar while a finished examination is not in the table.
    UnsavedResultPanel *UnsavedPanel = nullptr;

    // Names a finished examination that is not in the table, so that its conclusion can still be
    // printed; the window grows by the strip until a new test is started.
    void showUnsavedResult(const PendingResult &result, UnsavedResultPanel::Fate fate);
    // The result named in the strip is in the table now: the strip goes.
    void resultStored(const QString &uuid);
    // The kept results that are in the table now (delivered from the outbox) leave the strip;
    // `stillKept` are the identifiers still waiting.
    void keptResultsDelivered(const QStringList &stillKept);
    // The result cursor has just read the table (it stored a result): the next showing need not
    // read it again.
    void resultsJustRead() { m_resultsJustRead = !isVisible(); }

signals:
    // What the user asked for; the program leads to the windows that answer it.
    void testRequested();        // "Выполнить тестирование"
    void registerRequested();    // "Добавит обследуемого"
    void conclusionRequested();  // "Заключение"
    void explanationRequested(); // "Оценка результата"
    void instructionRequested(); // "Инструкция"
    void protocolRequested();    // the grid's menu: "Протокол обследования…"
    void unsavedConclusionRequested(const PendingResult &result);
    // The window was closed; the start window is to be closed, which ends the run.
    void closed();

private:
    void buildGrid(TableCursor &results);
    void buildToolBar();
    void buildActionsButton();
    void buildUnsavedPanel();
    void hideUnsavedResult();
    QToolButton *addToolButton(int index, const QString &caption, const QString &hint, const QString &picture);

    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void FormShow() override;
    void FormClose() override;

    TableCursor &m_results;
    bool m_closing = false;
    bool m_resultsJustRead = false;
};
