/*
 * Lets the user pick a spreadsheet, turns one of its sheets into a plan checked against the
 * register, and shows that plan before writing it. load and the sheet box both lead to readSheet,
 * which replaces m_plan and goes on to showPlan, or to showProblem on a StoreError. addAll writes
 * the plan on show and then reads the sheet again, so that the preview reflects the changed
 * register. Both uses of the database go through withRegister, which pairs the acquiring with a
 * release.
 */
#include "ui/windows/RegisterImportDialog.h"

#include "store/base/Fields.h"
#include "store/base/Plural.h"
#include "store/cursor/TableCursor.h"
#include "store/database/Connection.h"
#include "store/sheets/SheetFile.h"
#include "ui/look/FileChooser.h"
#include "ui/look/Guard.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString addCaption(qint64 count)
{
    return QStringLiteral("Добавить ") + Plural::counted(count, {QStringLiteral("запись"), QStringLiteral("записи"), QStringLiteral("записей")});
}

QColor tintOf(RegisterImport::Fate fate)
{
    // Without a default case, compilers that warn about unhandled enum values can point here when
    // a Fate is added; a value with no case falls through to an invalid QColor.
    switch (fate) {
    case RegisterImport::Fate::Add:
        return QColor(0xE6, 0xF4, 0xE6);
    case RegisterImport::Fate::InRegister:
    case RegisterImport::Fate::Repeated:
        return QColor(0xEE, 0xEE, 0xEE);
    case RegisterImport::Fate::Refused:
        return QColor(0xF8, 0xDD, 0xDD);
    }
    return {};
}

// The register's database, shared with its cursor for as long as `work` runs.
template <typename Work>
void withRegister(TableCursor &cursor, Work &&work)
{
    Database db = Connection::acquireFolder(cursor.location(), Tables::Register);
    // The database must be released on both ways out. The handler releases it and throws again, so
    // a StoreError still reaches readSheet. `work` must not keep the reference, since `db` ends
    // with this call.
    try {
        work(db);
    } catch (...) {
        Connection::release(db);
        throw;
    }
    Connection::release(db);
}

} // namespace

RegisterImportDialog::RegisterImportDialog(TableCursor &registerCursor, QWidget *parent)
    : QDialog(parent)
    , m_registerCursor(registerCursor)
{
    setObjectName(QStringLiteral("RegisterImportDialog"));
    setWindowTitle(QStringLiteral("Загрузка списка личного состава"));
    resize(820, 520);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Файл:"), this), 0, 0);
    fileBox = new QLineEdit(this);
    fileBox->setObjectName(QStringLiteral("fileBox"));
    fileBox->setReadOnly(true);
    fileBox->setPlaceholderText(QStringLiteral("книга Excel (.xlsx), LibreOffice (.ods) или таблица CSV"));
    top->addWidget(fileBox, 0, 1);
    chooseButton = new QPushButton(QStringLiteral("Выбрать файл…"), this);
    chooseButton->setObjectName(QStringLiteral("chooseButton"));
    top->addWidget(chooseButton, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Лист:"), this), 1, 0);
    sheetBox = new QComboBox(this);
    sheetBox->setObjectName(QStringLiteral("sheetBox"));
    sheetBox->setEnabled(false);
    top->addWidget(sheetBox, 1, 1, 1, 2);
    layout->addLayout(top);

    ignoredLabel = new QLabel(this);
    ignoredLabel->setObjectName(QStringLiteral("ignoredLabel"));
    ignoredLabel->setWordWrap(true);
    layout->addWidget(ignoredLabel);

    preview = new QTableWidget(0, ColumnCount, this);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setHorizontalHeaderLabels({QStringLiteral("Строка"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                        QStringLiteral("Отчество"), QStringLiteral("В/Ч"), QStringLiteral("Примечание"),
                                        QStringLiteral("Что будет")});
    // addAll writes m_plan and not the cells, so an edit made here would never reach the register.
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview->verticalHeader()->hide();
    // What becomes of a row takes the rest of the width, its reason wrapped onto more lines.
    preview->horizontalHeader()->setStretchLastSection(true);
    preview->setWordWrap(true);
    layout->addWidget(preview, 1);

    summaryLabel = new QLabel(QStringLiteral("Выберите файл со списком: в нём нужны столбцы Фамилия, Имя, Отчество и В/Ч "
                                             "(или ФИО и В/Ч). До добавления ничего не записывается."),
                              this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setWordWrap(true);
    layout->addWidget(summaryLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addButton = new QPushButton(addCaption(0), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setEnabled(false);
    buttons->addWidget(addButton);
    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(chooseButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { chooseFile(); }); });
    // activated comes from the user's choice alone, not from setCurrentIndex, so showPlan can set
    // the box without starting another read.
    connect(sheetBox, &QComboBox::activated, this, [this](int sheet) { Guard::guarded([this, sheet] { readSheet(sheet); }); });
    connect(addButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { addAll(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void RegisterImportDialog::chooseFile()
{
    // The chooser opens where the last file given to load lies, even if reading that file failed.
    const QString folder = m_file.isEmpty() ? QDir::homePath() : QFileInfo(m_file).absolutePath();
    const std::optional<QString> file =
        FileChooser::chooseFileToOpen({QStringLiteral("Список личного состава"), folder, SheetFile::dialogFilter()}, this);
    if (file)
        load(*file);
}

void RegisterImportDialog::load(const QString &file)
{
    // Has to be set before readSheet, which takes the file from here.
    m_file = file;
    fileBox->setText(QDir::toNativeSeparators(file));
    // showPlan refills the box only when its count differs from the plan's. Without this clearing,
    // a file of three sheets opened after another of three would keep the old names.
    sheetBox->clear();
    readSheet(0);
}

void RegisterImportDialog::readSheet(int sheet)
{
    // The old plan goes first, so that a failed read leaves addAll nothing to write.
    m_plan.reset();
    try {
        withRegister(m_registerCursor, [&](Database &db) { m_plan = RegisterImport::prepare(db, m_file, sheet); });
    } catch (const StoreError &error) {
        showProblem(error.text());
        return;
    }
    showPlan();
}

void RegisterImportDialog::showProblem(const QString &text)
{
    // The sheet box is left alone: when one sheet of a listed file cannot be read, the user can
    // still choose another.
    preview->setRowCount(0);
    ignoredLabel->clear();
    summaryLabel->setText(text);
    addButton->setText(addCaption(0));
    addButton->setEnabled(false);
}

void RegisterImportDialog::showPlan()
{
    // m_plan must hold a value here; readSheet, the one caller, arrives only after prepare has
    // returned a plan.
    const RegisterImport::Plan &plan = *m_plan;
    // Switching sheets within a file keeps the count, so the names are not rebuilt. A nameless
    // sheet is listed by its place, the second one as "Лист 2".
    if (sheetBox->count() != plan.sheetNames.size()) {
        sheetBox->clear();
        for (int i = 0; i < plan.sheetNames.size(); ++i)
            sheetBox->addItem(plan.sheetNames[i].isEmpty() ? QStringLiteral("Лист %1").arg(i + 1) : plan.sheetNames[i]);
    }
    sheetBox->setCurrentIndex(plan.sheet);
    sheetBox->setEnabled(plan.sheetNames.size() > 1);
    ignoredLabel->setText(plan.ignoredColumns.isEmpty()
                              ? QString()
                              : QStringLiteral("Не загружаются столбцы: %1.").arg(plan.ignoredColumns.join(QStringLiteral(", "))));
    preview->setRowCount(static_cast<int>(plan.entries.size()));
    for (int row = 0; row < plan.entries.size(); ++row) {
        const RegisterImport::Entry &entry = plan.entries[row];
        // The order must follow the Column enum and the list must hold ColumnCount texts, since
        // the loop below indexes it by column number.
        const QStringList texts{QString::number(entry.row), entry.surname, entry.name, entry.patronymic,
                                entry.unit, entry.note, RegisterImport::fateText(entry)};
        for (int column = 0; column < ColumnCount; ++column) {
            // setItem passes ownership to the table, which deletes the item when its row goes or
            // the cell gets another one.
            auto *item = new QTableWidgetItem(texts[column]);
            item->setBackground(tintOf(entry.fate));
            item->setToolTip(texts[column]);
            preview->setItem(row, column, item);
        }
    }
    for (int column = 0; column < FateColumn; ++column)
        preview->resizeColumnToContents(column);
    // Row heights depend on where the text wraps, so they are fitted after the column widths are
    // set.
    preview->resizeRowsToContents();
    const qint64 toAdd = plan.count(RegisterImport::Fate::Add);
    summaryLabel->setText(RegisterImport::summary(plan));
    addButton->setText(addCaption(toAdd));
    // Only rows with the fate Add count, so a sheet whose people are all in the register already
    // leaves the button disabled.
    addButton->setEnabled(toAdd > 0);
}

void RegisterImportDialog::addAll()
{
    // There is no plan before the first reading or after a failed one.
    if (!m_plan)
        return;
    qint64 added = 0;
    // If add throws, the steps below are skipped, and the plan and its preview stay as they were.
    withRegister(m_registerCursor, [&](Database &db) { added = RegisterImport::add(db, *m_plan); });
    // The records went in through the database and not through the cursor, which has to read them
    // anew.
    m_registerCursor.refresh();
    // The sheet number is passed by value, so it outlives the reset of m_plan inside readSheet.
    readSheet(m_plan->sheet);
    // Has to come last: readSheet has just set the label to the new summary or to an error text,
    // and the count goes in front of either.
    summaryLabel->setText(QStringLiteral("Добавлено в список обследуемых: %1. ").arg(added) + summaryLabel->text());
}
