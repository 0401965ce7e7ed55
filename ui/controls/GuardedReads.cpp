/*
 * Keeps, in a state shared with a queued timer call, whether the next failure is reported and
 * whether reads are resting.
 */
#include "ui/controls/GuardedReads.h"

#include "ui/look/Guard.h"

#include <QTimer>

GuardedReads::GuardedReads()
    : m_state(std::make_shared<State>())
{
}

void GuardedReads::rearm() const
{
    m_state->armed = true;
    m_state->resting = false;
}

void GuardedReads::succeeded(int key) const
{
    // After row 5 fails, success on row 6 leaves reports off; success on row 5 turns them on.
    if (!m_state->armed && key == m_state->failedKey)
        m_state->armed = true;
}

void GuardedReads::failed(int key, const QString &errorText) const
{
    m_state->resting = true;
    const bool report = m_state->armed;
    m_state->armed = false;
    m_state->failedKey = key;
    // Reported once the painting is over: a message box must not open inside a paint event.
    QTimer::singleShot(0, [weak = std::weak_ptr<State>(m_state), report, errorText] {
        // The view may be gone by now; the error is still reported.
        if (const auto state = weak.lock())
            state->resting = false;
        if (report)
            Guard::report(errorText);
    });
}
