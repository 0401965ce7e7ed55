#pragma once

#include <QWidget>

class QPlainTextEdit;
class SpeedButton;

// The instruction window, read by the examinee before the questions.
class Form3 : public QWidget
{
    Q_OBJECT
public:
    explicit Form3(QWidget *parent = nullptr);
    void FormCreate();

    QPlainTextEdit *Memo1 = nullptr;     // the instruction
    SpeedButton *SpeedButton1 = nullptr; // "Начать тест"

public slots:
    void SpeedButton1Click();
    void FormClose();

protected:
    void closeEvent(QCloseEvent *event) override;
};
