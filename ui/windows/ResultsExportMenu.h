#pragma once

#include "report/export/ConclusionsPdf.h"

#include <QObject>
#include <QString>

class DataGrid;
class QAction;
class QMenu;
class TableCursor;

// The results grid's context menu: the protocol of the current result (how it was answered), the
// results the grid shows saved to a spreadsheet file (the type chosen in the save dialog decides
// the format), or their conclusions to one PDF, a page per result. Both savings show a progress
// window that can cancel; a cancel or a failure leaves no file.
class ResultsExportMenu : public QObject
{
    Q_OBJECT
public:
    ResultsExportMenu(DataGrid &grid, TableCursor &results);

    QMenu *menu() const { return m_menu; }
    QAction *protocolAction() const { return m_protocol; }
    QAction *saveResultsAction() const { return m_saveResults; }
    QAction *conclusionsAction() const { return m_conclusions; }
    QAction *conclusionsWithProfileAction() const { return m_conclusionsWithProfile; }
    QAction *profileAction() const { return m_profile; }
    QAction *summaryAction() const { return m_summary; }

signals:
    // The profile of the current record (also F3 in the results window), a unit's summary.
    void profileRequested();
    void summaryRequested();

signals:
    void protocolRequested(); // "Протокол обследования…"

private:
    void showMenu(const QPoint &viewportPosition);
    void saveResults();
    void saveConclusions(ConclusionsPdf::Pages pages);
    bool anyResultShown() const;
    QString suggestedFile(const QString &name) const;
    void remember(const QString &file);

    DataGrid &m_grid;
    TableCursor &m_results;
    QMenu *m_menu;
    QAction *m_protocol;
    QAction *m_saveResults;
    QAction *m_conclusions;
    QAction *m_conclusionsWithProfile;
    QAction *m_profile;
    QAction *m_summary;
    QString m_lastFolder;
};
