/*
 * Opens the profile and summary windows on request, making each on its first call and reusing it
 * later. The QPointer members turn null if a window is destroyed, so the next call makes a new
 * one.
 */
#include "ui/views/ResultViewWindows.h"

#include "store/cursor/TableCursor.h"
#include "ui/look/Guard.h"
#include "ui/views/ProfileWindow.h"
#include "ui/views/SummaryWindow.h"

ResultViewWindows::ResultViewWindows(TableCursor &results, QWidget *owner)
    : QObject(owner)
    , m_results(results)
    , m_owner(owner)
{
}

void ResultViewWindows::showProfile()
{
    Guard::guarded([this] {
        if (!m_profile)
            m_profile = new ProfileWindow(m_results, m_owner);
        m_profile->showCurrent();
    });
}

void ResultViewWindows::showSummary()
{
    Guard::guarded([this] {
        if (!m_summary)
            m_summary = new SummaryWindow(m_results.location(), m_owner);
        m_summary->showWithUnits();
    });
}
