/*
 * Keeps a window's actions in step with a menu's entries. A Follower adds the entries already
 * there, then watches the menu's events for later additions and removals.
 */
#include "ui/look/MenuShortcuts.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>
#include <QPointer>

namespace MenuShortcuts {
namespace {

class Follower : public QObject
{
public:
    // The menu is the parent and so owns the follower, which needs no other owner.
    Follower(QMenu &menu, QWidget &window)
        : QObject(&menu)
        , m_window(&window)
    {
        for (QAction *action : menu.actions())
            take(action);
        menu.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ActionAdded)
            take(static_cast<QActionEvent *>(event)->action());
        else if (event->type() == QEvent::ActionRemoved && m_window)
            m_window->removeAction(static_cast<QActionEvent *>(event)->action());
        return QObject::eventFilter(watched, event);
    }

private:
    void take(QAction *action)
    {
        if (!m_window || action->isSeparator())
            return;
        // The action fires for focus anywhere in the window that it is added to next.
        action->setShortcutContext(Qt::WindowShortcut);
        m_window->addAction(action);
    }

    // Becomes null if the window is destroyed before the menu, and both handlers check it.
    QPointer<QWidget> m_window;
};

} // namespace

void follow(QMenu &menu, QWidget &window)
{
    new Follower(menu, window);
}

} // namespace MenuShortcuts
