#include "ReferenceTextWindow.h"

#include "Guard.h"
#include "Unit5.h"
#include "Windows.h"

#include <QCloseEvent>
#include <QKeyEvent>

ReferenceTextWindow::ReferenceTextWindow(QWidget *parent)
    : QWidget(parent)
{
}

void ReferenceTextWindow::watchKeysOf(QWidget *control)
{
    control->installEventFilter(this);
}

bool ReferenceTextWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void ReferenceTextWindow::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyPress(event))
        QWidget::keyPressEvent(event);
}

// Esc closes the window, whichever control has the focus.
bool ReferenceTextWindow::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Guard::guarded([&] { close(); });
    return true;
}

void ReferenceTextWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}

// Back to the results window.
void ReferenceTextWindow::FormClose()
{
    Guard::guarded([&] {
        if (isVisible())
            windows().form5->show();
    });
}
