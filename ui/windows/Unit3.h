#pragma once

#include "ui/look/FormWindow.h"

#include <QWidget>

class QPlainTextEdit;
class SpeedButton;

// The instruction window, read by the examinee before the questions.
class Form3 : public FormWindow<QWidget>
{
    Q_OBJECT
public:
    explicit Form3(QWidget *parent = nullptr);
    void FormCreate();

    QPlainTextEdit *Memo1 = nullptr;     // the instruction
    SpeedButton *SpeedButton1 = nullptr; // "Начать тест"

signals:
    void testStartRequested(); // "Начать тест"
    void closed();             // closed by the user

public slots:
    void SpeedButton1Click();
    void FormClose() override;
};
