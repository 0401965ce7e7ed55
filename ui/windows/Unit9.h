#pragma once

#include "ui/texts/ReferenceTextWindow.h"

#include <QByteArray>

#include <optional>

class QTextEdit;

// The instruction on psychological methods of correcting the functional state of servicemen:
// the rich-text document "TextIn2.rtf" of the data folder, read once at start-up. The window can
// be maximised and its text then fills it. Esc or closing the window leads back to the results window.
class Form9 : public ReferenceTextWindow
{
    Q_OBJECT
public:
    explicit Form9(QWidget *parent = nullptr);
    void FormCreate() {}
    void showDocument(const std::optional<QByteArray> &document);

    QTextEdit *RichEdit1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
