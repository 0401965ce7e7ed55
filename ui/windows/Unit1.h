#pragma once

#include "ui/look/FormWindow.h"
#include "engine/ResultRecorder.h"
#include "ui/controls/SpeedButton.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TableCursor;

// The start window, the program's main window: the examinee card (filled only by choosing a
// person from the register, except the note), and the ways onward to the test and the results.
// The register cursor it is given is its own (`Table1`); the program hands it in.
class Form1 : public FormWindow<QWidget>
{
    Q_OBJECT
public:
    explicit Form1(TableCursor &registerCursor, QWidget *parent = nullptr);
    void FormCreate();

    // The five texts of the card, exactly as the boxes show them.
    ExamineeCard card() const;

    static constexpr int NoteLimit = 80; // characters the note box takes by typing

    // Asked before "Обследуемый" and "Обработка" lead on (the psychologist's password); they lead
    // on only when it gives true. Without one they always do.
    void setOperatorGate(std::function<bool()> gate) { m_operatorGate = std::move(gate); }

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
    SpeedButton *GuideButton = nullptr;  // the way to the user's guide, below the fixed buttons
    QPlainTextEdit *Memo1 = nullptr;     // description of the questionnaire
    QLabel *Label1 = nullptr;            // the credit line
    QLabel *Image1 = nullptr;            // the emblem

    TableCursor *Table1 = nullptr; // the register cursor ("FIO")

    // Our own line below the card, in operator mode: how many results wait for a talk and how
    // many persons are due for a further examination; it leads to their lists. The window grows
    // by its height while it shows; nothing else moves.
    QLabel *AttentionLine = nullptr;
    void showAttention(qint64 waiting, qint64 due);
    void hideAttention();

signals:
    // What the user asked for; the program leads to the windows that answer it.
    void examineeChoiceRequested(); // "Обследуемый": the register, modal, for choosing
    void testRequested();           // "Старт" with a complete card
    void resultsRequested();        // "Обработка"
    void aboutRequested();          // the credit line clicked
    void attentionRequested();      // the line of results waiting for a talk clicked
    void guideRequested();          // the guide's button
    // The window was closed: the tables are to be closed (sent once), then the run ends.
    void closed();
    void runEnded();

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Edit5DblClick();
    void Label1Click();
    void Label1MouseMove();
    void FormMouseMove() override;
    void FormShow() override;
    void FormClose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCard();
    void buildButtons();
    void buildDescription();
    void emptyCard();
    void fillCardFromRegister();

    bool operatorAdmits() const { return !m_operatorGate || m_operatorGate(); }

    std::function<bool()> m_operatorGate;
    bool m_closed = false;
    int m_noteLength = 0;      // length of the note before the edit being checked
    bool m_fillingNote = false; // a note copied from the register is taken whole
};
