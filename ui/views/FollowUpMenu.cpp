/*
 * Adds two follow-up entries to an existing menu and opens one window for both. The menu is the
 * parent, so this object goes with it. Each opening of the menu runs showState(), which decides
 * whether the entries are visible.
 */
#include "ui/views/FollowUpMenu.h"

#include "store/base/StoreError.h"
#include "store/views/ResultViews.h"
#include "ui/look/Guard.h"

#include <QAction>
#include <QMenu>

FollowUpMenu::FollowUpMenu(QMenu &menu, const QString &folder, QWidget *owner)
    : QObject(&menu)
    , m_folder(folder)
    , m_owner(owner)
{
    menu.addSeparator();
    m_attention = menu.addAction(QStringLiteral("Требуют внимания…"));
    m_attention->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    m_due = menu.addAction(QStringLiteral("К повторному обследованию…"));
    m_due->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    for (QAction *action : {m_attention, m_due})
        action->setShortcutVisibleInContextMenu(true);
    connect(m_attention, &QAction::triggered, this, [this] { showList(FollowUpWindow::Attention); });
    connect(m_due, &QAction::triggered, this, [this] { showList(FollowUpWindow::Due); });
    connect(&menu, &QMenu::aboutToShow, this, [this] { showState(); });
}

void FollowUpMenu::showList(FollowUpWindow::List list)
{
    Guard::guarded([this, list] {
        // m_window is a QPointer and turns null when the window is deleted, for instance with its
        // owner; the next choice then makes a new one.
        if (!m_window)
            m_window = new FollowUpWindow(m_folder, m_owner);
        m_window->showList(list);
    });
}

// Asks the connection the results window holds open already; when the database cannot be
// reached now, the entries stay and say why when chosen.
void FollowUpMenu::showState()
{
    bool seat = false;
    try {
        HeldDatabase db(m_folder);
        seat = (*db).session().seat;
    } catch (const StoreError &) {
    }
    // Set both ways at each opening, so entries hidden once come back when the session is no
    // longer a seat.
    m_attention->setVisible(!seat);
    m_due->setVisible(!seat);
}
