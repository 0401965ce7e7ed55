#include "ui/views/SessionConsoleMenu.h"

#include <QMenu>

SessionConsoleMenu::SessionConsoleMenu(QMenu &menu)
    : QObject(&menu)
{
    menu.addSeparator();
    m_action = menu.addAction(QStringLiteral("Ход обследования…"));
    m_action->setObjectName(QStringLiteral("sessionConsoleAction"));
    connect(m_action, &QAction::triggered, this, &SessionConsoleMenu::consoleRequested);
}
