/*
 * Builds a resizable window whose single read-only text view is created once, filled by
 * showDocument and stretched again on each resize.
 */
#include "ui/windows/Unit9.h"

#include "ui/texts/RichTextLoader.h"
#include "ui/look/WindowLook.h"

#include <QTextEdit>

Form9::Form9(QWidget *parent)
    : ReferenceTextWindow(parent)
{
    WindowLook::setUp(this, QStringLiteral("ИНСТРУКЦИЯ"), Qt::WindowMaximizeButtonHint);
    // The window is still hidden here, so Qt holds the resize event back until it is shown; by
    // then RichEdit1 exists, which resizeEvent uses without a null check.
    resize(443, 453);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(rect());
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    previewKeys();

    WindowLook::centreOnScreen(this);
}

// The document TextIn2.rtf, read at start-up (RichTextLoader::read).
void Form9::showDocument(const std::optional<QByteArray> &document)
{
    RichTextLoader::show(*RichEdit1, document);
}

// The text fills the whole client area, maximised or not.
void Form9::resizeEvent(QResizeEvent *event)
{
    ReferenceTextWindow::resizeEvent(event);
    RichEdit1->setGeometry(rect());
}
