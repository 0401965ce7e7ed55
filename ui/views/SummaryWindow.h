#pragma once

#include "store/transfer/ResultFilter.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class ResultChoiceBar;
class QPushButton;
class QScrollArea;
class ViewPageWidget;

// "Сводка по подразделению": a unit (or all) and a range of examination dates chosen, the
// summary the database aggregates for them, as its pages print it — the psychologist's, or the
// commander's without names. It can be previewed, printed and saved to PDF.
class SummaryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SummaryWindow(const QString &folder, QWidget *parent = nullptr);

    // Lists the units anew and shows the window with the summary of the present choice.
    void showWithUnits();
    // The summary of the present choice.
    void refresh();
    ResultFilter choice() const;

    QComboBox *unitBox() const;
    QDateEdit *fromBox() const;
    QDateEdit *toBox() const;
    QPushButton *showButton() const;
    // «Для командира»: the summary without names, small counts withheld.
    QCheckBox *commanderBox() const { return m_commander; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *pdfButton() const { return m_pdf; }
    ViewPageWidget *page() const { return m_page; }

private:
    QString m_folder;
    ResultChoiceBar *m_choice;
    QCheckBox *m_commander;
    QPushButton *m_print;
    QPushButton *m_pdf;
    ViewPageWidget *m_page;
    QScrollArea *m_scroll;
};
