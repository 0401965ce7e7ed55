#pragma once

#include <QObject>

class OperatorLock;
class QAction;
class QMenu;

// The psychologist's password in the results grid's context menu: "Задать пароль психолога…"
// ("Изменить…" once one is set) and "Снять пароль психолога…" (which says so when none is set). A
// set password is asked for first; a new one is typed twice and an empty one refused.
class OperatorPasswordMenu : public QObject
{
    Q_OBJECT
public:
    OperatorPasswordMenu(QMenu &menu, OperatorLock &lock);

    QAction *setAction() const { return m_set; }
    QAction *removeAction() const { return m_remove; }

    void setPassword();
    void removePassword();

private:
    void showState();
    bool currentPasswordGiven(const QString &why);

    OperatorLock &m_lock;
    QAction *m_set;
    QAction *m_remove;
};
