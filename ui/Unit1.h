#pragma once

#include "ResultRecorder.h"
#include "SpeedButton.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TableCursor;

// The start window, the program's main window: the examinee card (filled only by choosing a
// person from the register, except the note), and the ways onward to the test and the results.
// It owns the register cursor.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    void FormCreate();

    // The five texts of the card, exactly as the boxes show them.
    ExamineeCard card() const;

    static constexpr int NoteLimit = 80; // characters the note box takes by typing

    // The card.
    QLineEdit *Edit1 = nullptr; // surname
    QLineEdit *Edit2 = nullptr; // first name
    QLineEdit *Edit3 = nullptr; // patronymic
    QLineEdit *Edit4 = nullptr; // unit
    QLineEdit *Edit5 = nullptr; // note
    QLabel *Label2 = nullptr;   // "Фамилия"
    QLabel *Label3 = nullptr;   // "Имя"
    QLabel *Label4 = nullptr;   // "Отчество"
    QLabel *Label5 = nullptr;   // "В/Ч"
    QLabel *Label6 = nullptr;   // "Примечание"

    SpeedButton *SpeedButton1 = nullptr; // "Обследуемый"
    SpeedButton *SpeedButton2 = nullptr; // "Старт"
    SpeedButton *SpeedButton3 = nullptr; // "Обработка"
    QPlainTextEdit *Memo1 = nullptr;     // description of the questionnaire
    QLabel *Label1 = nullptr;            // the credit line
    QLabel *Image1 = nullptr;            // the emblem

    TableCursor *Table1 = nullptr; // the register cursor ("FIO")

signals:
    void runEnded();

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Edit5DblClick();
    void Label1Click();
    void Label1MouseMove();
    void FormMouseMove();
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCard();
    void buildButtons();
    void buildDescription();
    void emptyCard();
    void fillCardFromRegister();

    bool m_tablesClosed = false;
    int m_noteLength = 0;      // length of the note before the edit being checked
    bool m_fillingNote = false; // a note copied from the register is taken whole
};
