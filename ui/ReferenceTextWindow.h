#pragma once

#include <QWidget>

// What the two reference-text windows (the explanation of the conclusion and the instruction on
// correction methods) share: Esc closes the window whichever control has the focus, and closing
// it leads back to the results window.
class ReferenceTextWindow : public QWidget
{
    Q_OBJECT
protected:
    explicit ReferenceTextWindow(QWidget *parent = nullptr);

    // The window sees every key of `control` before the control does.
    void watchKeysOf(QWidget *control);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool FormKeyPress(QKeyEvent *event);
    void FormClose();
};
