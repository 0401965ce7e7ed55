#pragma once

#include "ui/look/FormWindow.h"

#include <QDialog>

class DataGrid;
class DataMemo;
class QFrame;
class QLabel;
class QLineEdit;
class SpeedButton;
class TableCursor;

// The examinee register window, shown modally in one of two modes: selection (the start
// window's chooser: grid and note only, the note read-only) and adding (the results window's
// editor: the adding panel below, the note editable). It works on the register cursor it is
// given (the start window's).
class Form4 : public FormWindow<QDialog>
{
    Q_OBJECT
public:
    explicit Form4(TableCursor &registerCursor, QWidget *parent = nullptr);
    void FormCreate();

    // The callers give the window's outer height; the designed title bar and borders take
    // FrameHeight of it (421 outer for the 394-pixel client area).
    static constexpr int SelectionHeight = 348;
    static constexpr int AddingHeight = 421;
    static constexpr int FrameHeight = 27;

    // Modal in selection mode; the record current when it closes is the choice.
    void ShowForSelection();
    // Modal in adding mode.
    void ShowForAdding();

    DataGrid *DBGrid1 = nullptr;
    QLabel *Label1 = nullptr;   // "Примечание :"
    DataMemo *DBMemo1 = nullptr; // the current person's note
    QFrame *Panel1 = nullptr;   // the adding panel
    QLineEdit *Edit1 = nullptr; // surname
    QLineEdit *Edit2 = nullptr; // first name
    QLineEdit *Edit3 = nullptr; // patronymic
    QLineEdit *Edit4 = nullptr; // unit
    SpeedButton *SpeedButton1 = nullptr; // "Добавить"
    SpeedButton *SpeedButton2 = nullptr; // "Удалить"
    SpeedButton *LoadListButton = nullptr; // «Загрузить список…», left of "Удалить" on the panel

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void LoadListButtonClick();
    void FormClose() override;

protected:
    // Shown by its caller: people added or removed meanwhile by others show.
    void FormShow() override;
    // The Esc key, seen by the window before any of its controls.
    bool FormKeyPress(QObject *receiver, const QKeyEvent &key) override;

private:
    void showInMode(int outerHeight, bool adding);
    void lineUpColumns();
    TableCursor &registerCursor() const { return m_registerCursor; }

    TableCursor &m_registerCursor;
};
