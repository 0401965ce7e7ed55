#pragma once

#include <QWidget>

class DataEdit;
class DataGrid;
class QFrame;
class QLabel;
class QToolButton;

// The results window: every stored examination in a grid over the result cursor, the note of the
// selected one, and a tool bar leading to a new test, the register, the conclusion and the two
// reference texts. Closing it ends the program.
class Form5 : public QWidget
{
    Q_OBJECT
public:
    explicit Form5(QWidget *parent = nullptr);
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

signals:
    void conclusionRequested();
    // The window is being closed, just before it closes the start window and so ends the run.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildGrid();
    void buildToolBar();
    QToolButton *addToolButton(int index, const QString &caption, const QString &hint, const QString &picture);

    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void FormClose();

    bool m_closing = false;
};
