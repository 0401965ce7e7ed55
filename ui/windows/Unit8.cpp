/*
 * Builds a fixed-size window around one rich-text view that is created in the constructor, so
 * showDocument can fill it at any later time.
 */
#include "ui/windows/Unit8.h"

#include "ui/texts/RichTextLoader.h"
#include "ui/look/WindowLook.h"

#include <QTextEdit>

Form8::Form8(QWidget *parent)
    : ReferenceTextWindow(parent)
{
    WindowLook::setUp(this, QStringLiteral("Пояснение к заключению"));
    setFixedSize(446, 445);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // No layout is used: the view ends at x 425 and y 437, so these numbers must change together
    // with the 446 by 445 window.
    RichEdit1->setGeometry(16, 8, 409, 429);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setAcceptRichText(true);
    previewKeys();

    WindowLook::centreOnScreen(this);
}

// The document TextIn.rtf, read at start-up (RichTextLoader::read).
void Form8::showDocument(const std::optional<QByteArray> &document)
{
    RichTextLoader::show(*RichEdit1, document);
}
