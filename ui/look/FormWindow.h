#pragma once

#include "ui/look/Guard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWidget>

// The rules every window of the program shares, written once:
// - a show not caused by the user (the program showing the window) runs FormShow;
// - closing the window runs FormClose;
// - the pointer moving over the window's free area (no control under it) runs FormMouseMove;
// - a key press is offered to FormKeyPress, from the window itself and, once previewKeys() was
//   called, from any of its controls before the control sees it.
// Every handler runs inside the guard, so an error is reported and the program goes on.
// `QtWindow` is QWidget for the plain windows and QDialog for the modal ones.
template <typename QtWindow>
class FormWindow : public QtWindow
{
public:
    using QtWindow::QtWindow;

protected:
    virtual void FormShow() {}
    virtual void FormClose() {}
    virtual void FormMouseMove() {}
    // A key pressed while `receiver` (the window or one of its controls) had the focus; true when
    // the window took the key.
    virtual bool FormKeyPress(QObject *receiver, const QKeyEvent &key)
    {
        Q_UNUSED(receiver);
        Q_UNUSED(key);
        return false;
    }

    // The window sees every key of its controls (present now) before they do.
    void previewKeys()
    {
        for (QWidget *child : this->template findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    void showEvent(QShowEvent *event) override
    {
        QtWindow::showEvent(event);
        if (!event->spontaneous())
            Guard::guarded([&] { FormShow(); });
    }

    void closeEvent(QCloseEvent *event) override
    {
        Guard::guarded([&] { FormClose(); });
        QtWindow::closeEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A move over a control reaches here when the control lets it pass; it changes nothing.
        if (!this->childAt(event->position().toPoint()))
            Guard::guarded([&] { FormMouseMove(); });
        QtWindow::mouseMoveEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (takeKey(this, *event)) {
            event->accept();
            return;
        }
        QtWindow::keyPressEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched != this && this->isVisible()
            && takeKey(watched, *static_cast<QKeyEvent *>(event)))
            return true;
        return QtWindow::eventFilter(watched, event);
    }

private:
    bool takeKey(QObject *receiver, const QKeyEvent &key)
    {
        bool taken = false;
        Guard::guarded([&] { taken = FormKeyPress(receiver, key); });
        return taken;
    }
};
