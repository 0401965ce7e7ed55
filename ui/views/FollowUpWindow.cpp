/*
 * Shows two filtered lists from the database on two tabs and opens a dialog or a profile for the
 * chosen row. showList() fills the unit choice and calls refresh(), which reads the filter from
 * the bar and refills both tables. Beside each table stands a list of Row values in the same
 * order, and chosenRow() turns the current tab and row into one of them for openTalk() and
 * openProfile(). Database handles are made for each read and are not kept in the window.
 */
#include "ui/views/FollowUpWindow.h"

#include "engine/FollowUp.h"
#include "report/views/ProfilePage.h"
#include "store/base/Plural.h"
#include "store/views/ResultViews.h"
#include "ui/look/Guard.h"
#include "ui/views/FollowUpDialog.h"
#include "ui/views/ResultChoiceBar.h"
#include "ui/views/ViewOutput.h"
#include "ui/views/ViewPageWidget.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Makes an empty read-only list that selects whole rows. Sorting stays off, and the window depends
// on that: chosenRow() uses the table's row number as an index into m_attentionRows or m_dueRows.
QTableWidget *table(const QStringList &captions)
{
    auto *made = new QTableWidget(0, int(captions.size()));
    made->setHorizontalHeaderLabels(captions);
    made->setSelectionBehavior(QAbstractItemView::SelectRows);
    made->setSelectionMode(QAbstractItemView::SingleSelection);
    made->setEditTriggers(QAbstractItemView::NoEditTriggers);
    made->verticalHeader()->hide();
    made->horizontalHeader()->setStretchLastSection(true);
    return made;
}

// The row must exist already, since QTableWidget ignores an item set outside its range. The table
// takes ownership of the items and deletes those they replace.
void setRow(QTableWidget *table, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

// Zero days means the date is today and gets a word of its own; other counts go to Plural with the
// three Russian noun forms.
QString overdueText(qint64 days)
{
    if (days == 0)
        return QStringLiteral("сегодня");
    return Plural::counted(days, {QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней")});
}

} // namespace

FollowUpWindow::FollowUpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_folder(folder)
    , m_choice(new ResultChoiceBar)
    , m_tabs(new QTabWidget)
    , m_attentionTable(table({QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Фамилия, имя, отчество"),
                              QStringLiteral("В/Ч"), QStringLiteral("Почему")}))
    , m_dueTable(table({QStringLiteral("№"), QStringLiteral("Срок"), QStringLiteral("Просрочено"),
                        QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("В/Ч"), QStringLiteral("Обследован")}))
    , m_attentionCount(new QLabel)
    , m_talk(new QPushButton(QStringLiteral("Беседа…")))
    , m_profile(new QPushButton(QStringLiteral("Профиль и история…")))
{
    setObjectName(QStringLiteral("FollowUpWindow"));
    setWindowTitle(QStringLiteral("Работа по результатам обследования"));
    m_choice->row()->addStretch();
    auto *attentionPage = new QWidget;
    auto *attentionLayout = new QVBoxLayout(attentionPage);
    attentionLayout->addWidget(m_attentionCount);
    attentionLayout->addWidget(m_attentionTable);
    // The order of the two addTab() calls must match enum List (Attention 0, Due 1): showList()
    // passes the enum as the tab index, and chosenRow() compares the index with it.
    m_tabs->addTab(attentionPage, QStringLiteral("Требуют внимания"));
    m_tabs->addTab(m_dueTable, QStringLiteral("К повторному обследованию"));
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_talk);
    actions->addWidget(m_profile);
    actions->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_choice);
    layout->addWidget(m_tabs);
    layout->addLayout(actions);
    resize(860, 560);
    connect(m_choice->showButton(), &QPushButton::clicked, this, [this] { Guard::guarded([this] { refresh(); }); });
    connect(m_talk, &QPushButton::clicked, this, [this] { Guard::guarded([this] { openTalk(); }); });
    connect(m_profile, &QPushButton::clicked, this, [this] { Guard::guarded([this] { openProfile(); }); });
    // A double click makes its cell current before the signal comes, so openTalk() finds the row
    // through chosenRow() and needs no arguments.
    for (QTableWidget *list : {m_attentionTable, m_dueTable})
        connect(list, &QTableWidget::cellDoubleClicked, this, [this] { Guard::guarded([this] { openTalk(); }); });
}

QComboBox *FollowUpWindow::unitBox() const
{
    return m_choice->unitBox();
}

ResultFilter FollowUpWindow::choice() const
{
    return m_choice->choice();
}

void FollowUpWindow::showList(List list)
{
    {
        // The units go into the bar before refresh(), which takes the filter from it. The scope
        // ends this database handle before refresh() makes its own.
        HeldDatabase db(m_folder);
        m_choice->offerUnits(ResultViews::units(*db));
    }
    m_tabs->setCurrentIndex(list);
    refresh();
    show();
    raise();
    activateWindow();
}

void FollowUpWindow::refresh()
{
    const FollowUpSettings settings = FollowUpSettings::standard();
    const ResultFilter filter = choice();
    HeldDatabase db(m_folder);
    // Of the two lists this one is read with the ShownAtMost limit. The count uses the same filter
    // without a limit, so fillAttention() can tell when rows were left out.
    fillAttention(AttentionViews::waiting(*db, settings.attention, filter, ShownAtMost),
                  AttentionViews::waitingCount(*db, settings.attention, filter));
    fillDue(AttentionViews::due(*db, QDate::currentDate(), filter));
}

void FollowUpWindow::fillAttention(const QList<AttentionEntry> &entries, qint64 total)
{
    m_attentionRows.clear();
    m_attentionTable->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const AttentionEntry &entry = entries[row];
        // Entry n here belongs to table row n and carries the card and the uuid that the cells do
        // not hold.
        m_attentionRows << Row{entry.card, entry.uuid};
        setRow(m_attentionTable, row,
               {QString::number(entry.card.number), dateText(entry.card.date), entry.card.fullName(), entry.card.unit,
                attentionReasonWords(entry).join(QStringLiteral(", "))});
    }
    QString count = QStringLiteral("Результатов без записи о беседе: %1").arg(total);
    // With 1250 waiting results and 1000 entries read, the label gives 1250 and adds that the last
    // 1000 are shown; with 40 of 40 nothing is added.
    if (entries.size() < total)
        count += QStringLiteral(" (показаны последние %1)").arg(entries.size());
    m_attentionCount->setText(count);
    m_attentionTable->resizeColumnsToContents();
}

void FollowUpWindow::fillDue(const QList<DueEntry> &entries)
{
    m_dueRows.clear();
    m_dueTable->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const DueEntry &entry = entries[row];
        m_dueRows << Row{entry.card, entry.resultUuid};
        // Six cells for the six captions given in the constructor; a column added in one place has
        // to be added in the other.
        setRow(m_dueTable, row,
               {QString::number(entry.card.number), dateText(entry.due), overdueText(entry.daysOverdue),
                entry.card.fullName(), entry.card.unit, dateText(entry.card.date)});
    }
    m_dueTable->resizeColumnsToContents();
}

std::optional<FollowUpWindow::Row> FollowUpWindow::chosenRow() const
{
    const bool attention = m_tabs->currentIndex() == Attention;
    const QTableWidget *list = attention ? m_attentionTable : m_dueTable;
    const QList<Row> &rows = attention ? m_attentionRows : m_dueRows;
    // currentRow() is -1 while no cell is current, and the upper check keeps the index inside the
    // list. The row goes back as a copy, so it stays valid if the lists are refilled while a
    // dialog is open.
    const int row = list->currentRow();
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    return rows[row];
}

void FollowUpWindow::openTalk()
{
    const std::optional<Row> row = chosenRow();
    if (!row)
        return;
    FollowUpDialog dialog(m_folder, row->card, row->uuid, this);
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void FollowUpWindow::openProfile()
{
    const std::optional<Row> row = chosenRow();
    if (!row)
        return;
    ViewDocument document;
    {
        // The document is complete before the scope ends, so the profile window holds no database
        // handle while it is open.
        HeldDatabase db(m_folder);
        document = ProfilePage::document(row->card, ResultViews::history(*db, row->card));
    }
    // show() does not block, so several profiles may be open at once. WA_DeleteOnClose frees the
    // dialog with its page and button when it is closed; otherwise it goes with its parent window.
    auto *window = new QDialog(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Профиль и история: ") + row->card.fullName());
    auto *page = new ViewPageWidget;
    page->setDocument(document);
    auto *scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setAlignment(Qt::AlignHCenter);
    auto *print = new QPushButton(QStringLiteral("Печать…"));
    connect(print, &QPushButton::clicked, window, [window, page] {
        Guard::guarded([window, page] { ViewOutput::preview(page->document(), window); });
    });
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(scroll);
    layout->addWidget(print, 0, Qt::AlignRight);
    window->resize(820, 700);
    window->show();
}
