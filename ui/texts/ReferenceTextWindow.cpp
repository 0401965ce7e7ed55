#include "ui/texts/ReferenceTextWindow.h"

ReferenceTextWindow::ReferenceTextWindow(QWidget *parent)
    : FormWindow<QWidget>(parent)
{
}

// Esc closes the window, whichever control has the focus.
bool ReferenceTextWindow::FormKeyPress(QObject *, const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

// Closed while shown: the program leads back to the results window.
void ReferenceTextWindow::FormClose()
{
    if (isVisible())
        emit closed();
}
