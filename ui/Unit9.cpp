#include "ui/Unit9.h"

#include "ui/RichTextLoader.h"
#include "ui/WindowLook.h"

#include <QTextEdit>

Form9::Form9(QWidget *parent)
    : ReferenceTextWindow(parent)
{
    WindowLook::setUp(this, QStringLiteral("ИНСТРУКЦИЯ"), Qt::WindowMaximizeButtonHint);
    resize(443, 453);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(rect());
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    previewKeys();

    WindowLook::centreOnScreen(this);
}

// Created at start-up: load the instruction on correction methods.
void Form9::FormCreate()
{
    RichTextLoader::load(*RichEdit1, QStringLiteral("TextIn2.rtf"), QStringLiteral("Ошибка звгрузки инструкйии №2"));
}

// The text fills the whole client area, maximised or not.
void Form9::resizeEvent(QResizeEvent *event)
{
    ReferenceTextWindow::resizeEvent(event);
    RichEdit1->setGeometry(rect());
}
