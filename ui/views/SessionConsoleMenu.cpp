/*
 * Adds a separator and a console action with a shortcut to the given menu, which becomes this
 * object's parent, and passes its trigger on as consoleRequested.
 */
#include "ui/views/SessionConsoleMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

SessionConsoleMenu::SessionConsoleMenu(QMenu &menu)
    : QObject(&menu)
{
    menu.addSeparator();
    m_action = menu.addAction(QStringLiteral("Ход обследования…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    m_action->setShortcutVisibleInContextMenu(true);
    m_action->setObjectName(QStringLiteral("sessionConsoleAction"));
    connect(m_action, &QAction::triggered, this, &SessionConsoleMenu::consoleRequested);
}
