#pragma once

#include <QObject>
#include <QPointer>

#include "ui/views/ProfileWindow.h"
#include "ui/views/SummaryWindow.h"

class TableCursor;
class QWidget;

// The profile and summary windows of the results, each made when it is first asked for (not at
// start-up) and kept for the run, owned by `owner`.
class ResultViewWindows : public QObject
{
    Q_OBJECT
public:
    ResultViewWindows(TableCursor &results, QWidget *owner);

    ProfileWindow *profile() const { return m_profile; }
    SummaryWindow *summary() const { return m_summary; }

public slots:
    void showProfile();
    void showSummary();

private:
    TableCursor &m_results;
    QWidget *m_owner;
    QPointer<ProfileWindow> m_profile;
    QPointer<SummaryWindow> m_summary;
};
