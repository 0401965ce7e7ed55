#pragma once

#include "ui/ReferenceTextWindow.h"

class QTextEdit;

// The explanation of the conclusion: the rich-text document "TextIn.rtf" of the data folder,
// loaded once at start-up. Esc or closing the window leads back to the results window.
class Form8 : public ReferenceTextWindow
{
    Q_OBJECT
public:
    explicit Form8(QWidget *parent = nullptr);
    void FormCreate();

    QTextEdit *RichEdit1 = nullptr;
};
