#include "ui/views/SummaryWindow.h"

#include "engine/FollowUp.h"
#include "report/views/SummaryPage.h"
#include "store/views/ResultViews.h"
#include "ui/look/Guard.h"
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

namespace {

const QString AllUnits = QStringLiteral("все");
// The earliest date of a date box stands for "no bound".
const QDate NoBound(1900, 1, 1);

} // namespace

SummaryWindow::SummaryWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_folder(folder)
    , m_unit(new QComboBox)
    , m_from(dateBox())
    , m_to(dateBox())
    , m_show(new QPushButton(QStringLiteral("Показать")))
    , m_commander(new QCheckBox(QStringLiteral("Для командира")))
    , m_print(new QPushButton(QStringLiteral("Печать…")))
    , m_pdf(new QPushButton(QStringLiteral("Сохранить в PDF…")))
    , m_page(new ViewPageWidget)
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("SummaryWindow"));
    setWindowTitle(QStringLiteral("Сводка по подразделению"));
    m_unit->setObjectName(QStringLiteral("unit"));
    m_unit->setMinimumContentsLength(10);
    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("В/Ч:")));
    choice->addWidget(m_unit);
    choice->addWidget(new QLabel(QStringLiteral("Даты обследования с")));
    choice->addWidget(m_from);
    choice->addWidget(new QLabel(QStringLiteral("по")));
    choice->addWidget(m_to);
    choice->addWidget(m_show);
    choice->addWidget(m_commander);
    choice->addStretch();
    choice->addWidget(m_print);
    choice->addWidget(m_pdf);
    m_scroll->setWidget(m_page);
    m_scroll->setAlignment(Qt::AlignHCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_scroll);
    resize(900, 800);
    connect(m_show, &QPushButton::clicked, this, [this] { Guard::guarded([this] { refresh(); }); });
    connect(m_commander, &QCheckBox::toggled, this, [this] { Guard::guarded([this] { refresh(); }); });
    m_commander->setToolTip(QStringLiteral("Сводка без фамилий и заметок; числа меньше %1 не показываются")
                                .arg(FollowUpSettings::standard().commanderMinimum));
    connect(m_print, &QPushButton::clicked, this,
            [this] { Guard::guarded([this] { ViewOutput::preview(m_page->document(), this); }); });
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        Guard::guarded([this] {
            ViewOutput::saveAsPdf(m_page->document(),
                                  m_commander->isChecked() ? QStringLiteral("Сводка для командира.pdf")
                                                           : QStringLiteral("Сводка по подразделению.pdf"),
                                  this);
        });
    });
}

QDateEdit *SummaryWindow::dateBox()
{
    auto *box = new QDateEdit;
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    box->setCalendarPopup(true);
    box->setMinimumDate(NoBound);
    box->setSpecialValueText(QStringLiteral("не задана"));
    box->setDate(NoBound);
    return box;
}

ResultFilter SummaryWindow::choice() const
{
    ResultFilter filter;
    if (m_unit->currentIndex() > 0)
        filter.unit = m_unit->currentText();
    if (m_from->date() != NoBound)
        filter.from = m_from->date();
    if (m_to->date() != NoBound)
        filter.to = m_to->date();
    return filter;
}

void SummaryWindow::showWithUnits()
{
    const QString chosen = m_unit->currentText();
    QStringList units;
    {
        HeldDatabase db(m_folder);
        units = ResultViews::units(*db);
    }
    m_unit->clear();
    m_unit->addItem(AllUnits);
    m_unit->addItems(units);
    m_unit->setCurrentIndex(std::max(0, m_unit->findText(chosen)));
    refresh();
    show();
    raise();
    activateWindow();
}

void SummaryWindow::refresh()
{
    UnitSummary summary;
    {
        HeldDatabase db(m_folder);
        summary = ResultViews::summary(*db, choice());
    }
    if (m_commander->isChecked())
        m_page->setDocument(SummaryPage::commanderDocument(
            CommanderSummary::of(summary, FollowUpSettings::standard().commanderMinimum)));
    else
        m_page->setDocument(SummaryPage::document(summary));
}
