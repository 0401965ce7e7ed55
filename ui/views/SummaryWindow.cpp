/*
 * Shows a summary of the results that match the chosen unit and dates, as printable pages. refresh
 * is the centre: it reads the choice, has ResultViews aggregate it from the database and gives
 * m_page a new document. Printing and saving take that document from m_page, so they put out what
 * is shown, even if the unit or dates have been changed since. showWithUnits renews the list of
 * units before it refreshes and shows the window.
 */
#include "ui/views/SummaryWindow.h"

#include "engine/FollowUp.h"
#include "report/views/SummaryPage.h"
#include "store/views/ResultViews.h"
#include "ui/look/Guard.h"
#include "ui/views/ResultChoiceBar.h"
#include "ui/views/ViewOutput.h"
#include "ui/views/ViewPageWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SummaryWindow::SummaryWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_folder(folder)
    , m_choice(new ResultChoiceBar)
    , m_commander(new QCheckBox(QStringLiteral("Для командира")))
    , m_print(new QPushButton(QStringLiteral("Печать…")))
    , m_pdf(new QPushButton(QStringLiteral("Сохранить в PDF…")))
    , m_page(new ViewPageWidget)
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("SummaryWindow"));
    setWindowTitle(QStringLiteral("Сводка по подразделению"));
    // The window's own controls go into the bar's row, after «Показать».
    QHBoxLayout *choice = m_choice->row();
    choice->addWidget(m_commander);
    choice->addStretch();
    choice->addWidget(m_print);
    choice->addWidget(m_pdf);
    m_scroll->setWidget(m_page);
    m_scroll->setAlignment(Qt::AlignHCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_choice);
    layout->addWidget(m_scroll);
    resize(900, 800);
    connect(showButton(), &QPushButton::clicked, this, [this] { Guard::guarded([this] { refresh(); }); });
    // Switching the form rebuilds the page at once, while a new unit or date waits for «Показать».
    connect(m_commander, &QCheckBox::toggled, this, [this] { Guard::guarded([this] { refresh(); }); });
    m_commander->setToolTip(QStringLiteral("Сводка без фамилий и заметок; числа меньше %1 не показываются")
                                .arg(FollowUpSettings::standard().commanderMinimum));
    connect(m_print, &QPushButton::clicked, this,
            [this] { Guard::guarded([this] { ViewOutput::preview(m_page->document(), this); }); });
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        Guard::guarded([this] {
            // The suggested name follows the check box, whose toggling also changes the page.
            ViewOutput::saveAsPdf(m_page->document(),
                                  m_commander->isChecked() ? QStringLiteral("Сводка для командира.pdf")
                                                           : QStringLiteral("Сводка по подразделению.pdf"),
                                  this);
        });
    });
}

QComboBox *SummaryWindow::unitBox() const
{
    return m_choice->unitBox();
}

QDateEdit *SummaryWindow::fromBox() const
{
    return m_choice->fromBox();
}

QDateEdit *SummaryWindow::toBox() const
{
    return m_choice->toBox();
}

QPushButton *SummaryWindow::showButton() const
{
    return m_choice->showButton();
}

ResultFilter SummaryWindow::choice() const
{
    return m_choice->choice();
}

void SummaryWindow::showWithUnits()
{
    {
        // The block ends this HeldDatabase before refresh makes its own for the same folder.
        HeldDatabase db(m_folder);
        // Must come before refresh: if the chosen unit is gone from the list, the choice falls
        // back to «все», and the summary has to be read for that.
        m_choice->offerUnits(ResultViews::units(*db));
    }
    refresh();
    show();
    raise();
    activateWindow();
}

// The database is held only for the reading; the pages are built from the local summary after the
// block ends.
void SummaryWindow::refresh()
{
    UnitSummary summary;
    {
        HeldDatabase db(m_folder);
        summary = ResultViews::summary(*db, choice());
    }
    // The commander's form is derived from the same full summary, with commanderMinimum as its
    // limit, so both forms rest on one query.
    if (m_commander->isChecked())
        m_page->setDocument(SummaryPage::commanderDocument(
            CommanderSummary::of(summary, FollowUpSettings::standard().commanderMinimum)));
    else
        m_page->setDocument(SummaryPage::document(summary));
}
