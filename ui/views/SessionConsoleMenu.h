#pragma once

#include <QObject>

class QAction;
class QMenu;

// «Ход обследования…» in the results grid's context menu: asks for the group session's console.
class SessionConsoleMenu : public QObject
{
    Q_OBJECT
public:
    explicit SessionConsoleMenu(QMenu &menu);

    QAction *action() const { return m_action; }

signals:
    void consoleRequested();

private:
    QAction *m_action;
};
