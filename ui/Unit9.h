#pragma once

#include "ui/ReferenceTextWindow.h"

class QTextEdit;

// The instruction on psychological methods of correcting the functional state of servicemen:
// the rich-text document "TextIn2.rtf" of the data folder, loaded once at start-up. The window can
// be maximised and its text then fills it. Esc or closing the window leads back to the results window.
class Form9 : public ReferenceTextWindow
{
    Q_OBJECT
public:
    explicit Form9(QWidget *parent = nullptr);
    void FormCreate();

    QTextEdit *RichEdit1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
