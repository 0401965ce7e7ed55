#include "ui/look/ModalDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace ModalDialogs {
namespace {

struct Shown
{
    QPointer<QDialog> dialog;
    bool cancelled = false;
};

// The dialogs whose exec() has not returned yet, the innermost last.
QList<Shown *> &shown()
{
    static QList<Shown *> open;
    return open;
}

bool &refusal()
{
    static bool on = false;
    return on;
}

// The refusal ends once the event loop runs again with no dialog's exec() left on the stack:
// then the code that opened them has returned.
void endRefusalWhenBack()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (shown().isEmpty())
                refusal() = false;
            else
                endRefusalWhenBack();
        },
        Qt::QueuedConnection);
}

} // namespace

int exec(QDialog &dialog)
{
    if (refusal())
        return Cancelled;
    Shown entry{&dialog};
    shown().append(&entry);
    const int result = dialog.exec();
    shown().removeOne(&entry);
    return entry.cancelled ? Cancelled : result;
}

void cancelAll()
{
    if (shown().isEmpty())
        return;
    refusal() = true;
    endRefusalWhenBack();
    for (auto it = shown().rbegin(); it != shown().rend(); ++it) {
        (*it)->cancelled = true;
        if ((*it)->dialog)
            (*it)->dialog->done(QDialog::Rejected);
    }
}

bool refusing()
{
    return refusal();
}

bool anyOpen()
{
    return !shown().isEmpty();
}

} // namespace ModalDialogs
