/*
 * Builds a row of controls for choosing results and turns their state into a ResultFilter. Each
 * control has a neutral setting, the first unit entry or the earliest date, and choice() leaves
 * the matching filter field unset for it. offerUnits() refills the unit box and has to keep its
 * first entry in place, because choice() goes by position.
 */
#include "ui/views/ResultChoiceBar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QString AllUnits = QStringLiteral("все");
// The earliest date of a date box stands for "no bound".
const QDate NoBound(1900, 1, 1);

QDateEdit *boundBox()
{
    auto *box = new QDateEdit;
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    box->setCalendarPopup(true);
    box->setMinimumDate(NoBound);
    box->setSpecialValueText(QStringLiteral("не задана"));
    box->setDate(NoBound);
    return box;
}

} // namespace

ResultChoiceBar::ResultChoiceBar(QWidget *parent)
    : QWidget(parent)
    , m_unit(new QComboBox)
    , m_from(boundBox())
    , m_to(boundBox())
    , m_show(new QPushButton(QStringLiteral("Показать")))
    , m_row(new QHBoxLayout(this))
{
    m_unit->setObjectName(QStringLiteral("unit"));
    m_unit->setMinimumContentsLength(10);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(new QLabel(QStringLiteral("В/Ч:")));
    m_row->addWidget(m_unit);
    m_row->addWidget(new QLabel(QStringLiteral("Даты обследования с")));
    m_row->addWidget(m_from);
    m_row->addWidget(new QLabel(QStringLiteral("по")));
    m_row->addWidget(m_to);
    m_row->addWidget(m_show);
}

ResultFilter ResultChoiceBar::choice() const
{
    ResultFilter filter;
    // Index 0 is «все» and an empty box has index -1, so neither sets a unit.
    if (m_unit->currentIndex() > 0)
        filter.unit = m_unit->currentText();
    if (m_from->date() != NoBound)
        filter.from = m_from->date();
    if (m_to->date() != NoBound)
        filter.to = m_to->date();
    return filter;
}

void ResultChoiceBar::offerUnits(const QStringList &units)
{
    // Read before clear(), which drops the current text.
    const QString chosen = m_unit->currentText();
    m_unit->clear();
    m_unit->addItem(AllUnits);
    m_unit->addItems(units);
    // findText gives -1 for a unit no longer listed, and max turns that into 0, «все».
    m_unit->setCurrentIndex(std::max(0, m_unit->findText(chosen)));
}
