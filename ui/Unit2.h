#pragma once

#include <QWidget>

#include <memory>

class DataMemo;
class Examination;
class SpeedButton;
class TableCursor;

// The question window: one question at a time, answered "Да" or "Нет" with the mouse only.
// It owns the question cursor and the result cursor, and opens the three tables at start-up.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);
    ~Form2() override;
    void FormCreate();

    TableCursor *Table1 = nullptr; // the question cursor ("Vopros")
    TableCursor *Table2 = nullptr; // the result cursor ("Result")

    DataMemo *DBMemo1 = nullptr;         // the current question's text
    SpeedButton *SpeedButton1 = nullptr; // "Да"
    SpeedButton *SpeedButton2 = nullptr; // "Нет"

    // The examination in progress (its answer protocol goes into the result record).
    const Examination &examination() const { return *m_examination; }

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton1MouseMove();
    void SpeedButton2MouseMove();
    void FormMouseMove();
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void processAnswer();
    void recordResult();

    std::unique_ptr<Examination> m_examination;
};
