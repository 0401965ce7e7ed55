#pragma once

#include "ui/look/FormWindow.h"

#include <QWidget>

// What the two reference-text windows (the explanation of the conclusion and the instruction on
// correction methods) share: Esc closes the window whichever control has the focus, and closing
// it is announced so that the program can lead back to the results window.
class ReferenceTextWindow : public FormWindow<QWidget>
{
    Q_OBJECT
signals:
    void closed();

protected:
    explicit ReferenceTextWindow(QWidget *parent = nullptr);

    bool FormKeyPress(QObject *receiver, const QKeyEvent &key) override;
    void FormClose() override;
};
