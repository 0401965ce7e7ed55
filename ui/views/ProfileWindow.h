#pragma once

#include "store/views/ResultViews.h"

#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;
class TableCursor;
class ViewPageWidget;

// "Профиль": the profile of the results grid's current record with the person's history, as the
// page prints it. It follows the grid while it is open; it can be previewed, printed and saved
// to PDF.
class ProfileWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileWindow(TableCursor &results, QWidget *parent = nullptr);

    // Reads the current record and its history again and shows the window.
    void showCurrent();

    ViewPageWidget *page() const { return m_page; }
    const std::optional<ResultCard> &shownResult() const { return m_card; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *pdfButton() const { return m_pdf; }

private:
    void readCurrent(bool again);
    void followGrid();

    TableCursor &m_results;
    ViewPageWidget *m_page;
    QScrollArea *m_scroll;
    QPushButton *m_print;
    QPushButton *m_pdf;
    std::optional<ResultCard> m_card;
};
