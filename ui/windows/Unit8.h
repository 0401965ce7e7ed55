#pragma once

#include "ui/texts/ReferenceTextWindow.h"

#include <QByteArray>

#include <optional>

class QTextEdit;

// The explanation of the conclusion: the rich-text document "TextIn.rtf" of the data folder,
// read once at start-up. Esc or closing the window leads back to the results window.
class Form8 : public ReferenceTextWindow
{
    Q_OBJECT
public:
    explicit Form8(QWidget *parent = nullptr);
    void FormCreate() {}
    void showDocument(const std::optional<QByteArray> &document);

    QTextEdit *RichEdit1 = nullptr;
};
