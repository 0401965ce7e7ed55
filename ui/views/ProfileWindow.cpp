/*
 * Shows the profile of the results cursor's current record and follows the cursor while the window
 * is visible. showCurrent() reads anew and brings the window up, while followGrid() answers
 * currentChanged; both go through readCurrent(), which loads the card and its history, then sets
 * the page and the title. m_card remembers what is shown.
 */
#include "ui/views/ProfileWindow.h"

#include "report/views/ProfilePage.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/views/ViewOutput.h"
#include "ui/views/ViewPageWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString NoResults = QStringLiteral("Невозможно показать профиль. Нет обследуемых");
}

ProfileWindow::ProfileWindow(TableCursor &results, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_results(results)
    , m_page(new ViewPageWidget)
    , m_scroll(new QScrollArea)
    , m_print(new QPushButton(QStringLiteral("Печать…")))
    , m_pdf(new QPushButton(QStringLiteral("Сохранить в PDF…")))
{
    setObjectName(QStringLiteral("ProfileWindow"));
    setWindowTitle(QStringLiteral("Профиль"));
    m_scroll->setWidget(m_page);
    m_scroll->setAlignment(Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_pdf);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_scroll);
    resize(m_page->sizeHint().expandedTo(QSize(860, 760)));
    connect(m_print, &QPushButton::clicked, this,
            [this] { Guard::guarded([this] { ViewOutput::preview(m_page->document(), this); }); });
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        Guard::guarded([this] {
            // m_card is empty until a record has been read, and the suggested file name needs it.
            if (m_card)
                ViewOutput::saveAsPdf(m_page->document(), QStringLiteral("Профиль %1.pdf").arg(m_card->fullName()), this);
        });
    });
    connect(&m_results, &TableCursor::currentChanged, this, [this] { followGrid(); });
}

void ProfileWindow::showCurrent()
{
    if (m_results.recordCount() == 0) {
        MessageBoxes::showPlain(NoResults);
        return;
    }
    readCurrent(true);
    show();
    raise();
    activateWindow();
}

// The grid moved: an open profile shows the new current record.
void ProfileWindow::followGrid()
{
    if (!isVisible())
        return;
    Guard::guarded([this] {
        // Reads just in the Browse state with rows in view, so other cursor states leave the shown
        // profile as it was.
        if (m_results.isOpen() && m_results.state() == TableCursor::State::Browse && m_results.visibleRowCount() > 0)
            readCurrent(false);
    });
}

void ProfileWindow::readCurrent(bool again)
{
    const qint64 number = m_results.fieldInteger(ResultField::NN);
    // With record 12 shown, another signal for 12 reads nothing; showCurrent() passes true and
    // reads it again.
    if (!again && m_card && m_card->number == number)
        return;
    HeldDatabase db(m_results.location());
    const std::optional<ResultCard> card = ResultViews::result(*db, number);
    if (!card) {
        MessageBoxes::showPlain(NoResults);
        return;
    }
    const QList<ResultCard> history = ResultViews::history(*db, *card);
    // Set after both reads have succeeded: an exception from the history leaves m_card and the
    // page on the previous person.
    m_card = card;
    m_page->setDocument(ProfilePage::document(*card, history));
    setWindowTitle(QStringLiteral("Профиль — ") + ProfilePage::titleLine(*card));
}
