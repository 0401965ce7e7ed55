#pragma once

#include "ui/views/FollowUpWindow.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

// The follow-up lists in the results grid's menu: «Требуют внимания…» and «К повторному
// обследованию…», each opening the lists' window (made at its first use). A seat of a group
// session has no right on the follow-up, so the entries are hidden there.
class FollowUpMenu : public QObject
{
    Q_OBJECT
public:
    FollowUpMenu(QMenu &menu, const QString &folder, QWidget *owner);

    QAction *attentionAction() const { return m_attention; }
    QAction *dueAction() const { return m_due; }
    FollowUpWindow *window() const { return m_window; }

    void showList(FollowUpWindow::List list);

private:
    void showState();

    QString m_folder;
    QWidget *m_owner;
    QAction *m_attention;
    QAction *m_due;
    QPointer<FollowUpWindow> m_window;
};
