#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Shown in place of the results window when an examination ends while the operator's password
// is set: the examination is over, call the psychologist. Nothing is reachable from it but the
// psychologist's password, asked for by its button and by closing it; the window stays until
// the program takes it away.
class ClosingWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ClosingWindow(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;       // "Обследование завершено"
    QLabel *Label2 = nullptr;       // thanks, and to call the psychologist
    QPushButton *Button1 = nullptr; // "Психологу…"

signals:
    // The psychologist's password is to be asked for (the button, or the window being closed).
    void unlockRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
};
