#pragma once

#include <QProgressDialog>
#include <QString>

#include <functional>

class QWidget;

// A modal progress window with "Отмена" for long work that tells now and then how much of it is
// done. Shown at once and closed when it goes away.
class ProgressDialog
{
public:
    ProgressDialog(const QString &label, QWidget *parent = nullptr);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog &) = delete;
    ProgressDialog &operator=(const ProgressDialog &) = delete;

    // Shows `done` of `total`, lets the program's events run (the user's "Отмена" among them);
    // false once the user has cancelled.
    bool step(qint64 done, qint64 total);

    // Test hook: runs at every step with the shown dialog, after its events have run.
    static void setStepObserver(std::function<void(QProgressDialog &)> observer);

private:
    QProgressDialog m_dialog;
};
