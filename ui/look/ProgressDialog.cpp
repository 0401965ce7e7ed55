/*
 * Shows a progress window for work that runs on the same thread and reports through step(). Each
 * step updates the bar, runs pending events so that a click on "Отмена" is noticed, and tells the
 * worker whether to go on.
 */
#include "ui/look/ProgressDialog.h"

#include "ui/look/MessageBoxes.h"
#include "ui/look/WindowLook.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

std::function<void(QProgressDialog &)> &stepObserver()
{
    static std::function<void(QProgressDialog &)> current;
    return current;
}

int bounded(qint64 count)
{
    // The bar takes int values: 3000000000 becomes 2147483647, and -5 becomes 0.
    return static_cast<int>(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}

} // namespace

ProgressDialog::ProgressDialog(const QString &label, QWidget *parent)
    : m_dialog(label, QStringLiteral("Отмена"), 0, 0, parent)
{
    m_dialog.setWindowTitle(MessageBoxes::ApplicationTitle);
    m_dialog.setWindowModality(Qt::ApplicationModal);
    // The window stays until the work is over, whatever the counts say.
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    // Removes Qt's usual delay before a progress dialog appears.
    m_dialog.setMinimumDuration(0);
    m_dialog.setMinimumWidth(360);
    m_dialog.show();
    WindowLook::centreOnScreen(&m_dialog);
    QCoreApplication::processEvents();
}

ProgressDialog::~ProgressDialog()
{
    m_dialog.close();
}

void ProgressDialog::setStepObserver(std::function<void(QProgressDialog &)> observer)
{
    stepObserver() = std::move(observer);
}

bool ProgressDialog::step(qint64 done, qint64 total)
{
    // After a cancel the bar is left alone, but events and the observer still run.
    if (!m_dialog.wasCanceled()) {
        m_dialog.setMaximum(bounded(total));
        m_dialog.setValue(bounded(std::min(done, total)));
    }
    QCoreApplication::processEvents();
    if (stepObserver())
        stepObserver()(m_dialog);
    // Read last, so a cancel made during the events or by the observer counts in this same step.
    return !m_dialog.wasCanceled();
}
