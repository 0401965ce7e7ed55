#include "Unit8.h"

#include "Guard.h"
#include "RichTextLoader.h"
#include "Unit5.h"
#include "Windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextEdit>

Form8::Form8(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Пояснение к заключению"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);
    setFixedSize(446, 445);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(16, 8, 409, 429);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setAcceptRichText(true);
    // The window sees every key before its controls.
    RichEdit1->installEventFilter(this);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Created at start-up: load the explanation of the conclusion.
void Form8::FormCreate()
{
    RichTextLoader::load(*RichEdit1, QStringLiteral("TextIn.rtf"), QStringLiteral("Ошибка звгрузки инструкйии"));
}

bool Form8::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void Form8::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyPress(event))
        QWidget::keyPressEvent(event);
}

// Esc closes the window, whichever control has the focus.
bool Form8::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Guard::guarded([&] { close(); });
    return true;
}

void Form8::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}

// Back to the results window.
void Form8::FormClose()
{
    Guard::guarded([&] {
        if (isVisible())
            windows().form5->show();
    });
}
