#include "Unit9.h"

#include "Guard.h"
#include "RichTextLoader.h"
#include "Unit5.h"
#include "Windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextEdit>

Form9::Form9(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("ИНСТРУКЦИЯ"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);
    resize(443, 453);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(rect());
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window sees every key before its controls.
    RichEdit1->installEventFilter(this);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Created at start-up: load the instruction on correction methods.
void Form9::FormCreate()
{
    RichTextLoader::load(*RichEdit1, QStringLiteral("TextIn2.rtf"), QStringLiteral("Ошибка звгрузки инструкйии №2"));
}

// The text fills the whole client area, maximised or not.
void Form9::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RichEdit1->setGeometry(rect());
}

bool Form9::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void Form9::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyPress(event))
        QWidget::keyPressEvent(event);
}

// Esc closes the window, whichever control has the focus.
bool Form9::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Guard::guarded([&] { close(); });
    return true;
}

void Form9::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}

// Back to the results window.
void Form9::FormClose()
{
    Guard::guarded([&] {
        if (isVisible())
            windows().form5->show();
    });
}
