/*
 * Shows one result's answers, times and summary, and prints them or saves them to PDF.
 * showCurrentResult() reads the cursor's current record into m_record, and fill() puts it into the
 * labels and the table. The preview and the PDF are drawn from m_record too, not from the cursor
 * or the widgets, so they match what the window shows even after the grid has moved on.
 * ProtocolPage does the drawing for both.
 */
#include "ui/views/ProtocolWindow.h"

#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "ui/look/FileChooser.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/look/ModalDialogs.h"
#include "ui/look/WindowLook.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString NoResult = QStringLiteral("Нет результатов: протокол показать не для чего.");
const QString PdfType = QStringLiteral("Документ PDF (*.pdf)");

// setTextAlignment() replaces the whole alignment, so the vertical centring is added to the
// horizontal side given. The flags leave out editing but keep selection.
QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Falls back to the home folder when the documents folder does not exist, so that the file dialog
// starts in a real place.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

ProtocolWindow::ProtocolWindow(TableCursor &results, QWidget *parent)
    : FormWindow<QWidget>(parent)
    , m_results(results)
{
    setObjectName(QStringLiteral("ProtocolWindow"));
    WindowLook::setUp(this, QStringLiteral("Протокол обследования"));
    resize(560, 640);

    PersonLabel = new QLabel(this);
    PersonLabel->setObjectName(QStringLiteral("PersonLabel"));
    PersonLabel->setFont(WindowLook::font(13, true));
    PersonLabel->setWordWrap(true);

    AnswersTable = new QTableWidget(0, 3, this);
    AnswersTable->setObjectName(QStringLiteral("AnswersTable"));
    AnswersTable->setHorizontalHeaderLabels({QStringLiteral("№ вопроса"), QStringLiteral("Ответ"), QStringLiteral("Время, с")});
    AnswersTable->verticalHeader()->hide();
    AnswersTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AnswersTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    AnswersTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);
    // Lets the user select the summary with the mouse and copy it.
    SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    PreviewButton = new QPushButton(QStringLiteral("Просмотр и печать…"), this);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    PdfButton = new QPushButton(QStringLiteral("Сохранить в PDF…"), this);
    PdfButton->setObjectName(QStringLiteral("PdfButton"));
    connect(PreviewButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { previewClick(); }); });
    connect(PdfButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { pdfClick(); }); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PreviewButton);
    buttons->addWidget(PdfButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PersonLabel);
    // The table takes the spare height when the window grows; the labels and the buttons keep
    // their own.
    layout->addWidget(AnswersTable, 1);
    layout->addWidget(SummaryLabel);
    layout->addLayout(buttons);
}

void ProtocolWindow::showCurrentResult()
{
    // An empty cursor has no current record to read, so the message comes before any field is
    // asked for and the window stays as it was.
    if (m_results.recordCount() == 0) {
        MessageBoxes::showPlain(NoResult);
        return;
    }
    // ProtocolRecord asks for fields by name through this function and so does not depend on the
    // cursor. The result is kept by value in m_record and stays unchanged until the next call.
    m_record = ProtocolRecord::read([this](QLatin1String field) { return m_results.fieldValue(field); },
                                    CarelessnessThresholds::standard());
    fill();
    show();
    raise();
    activateWindow();
}

void ProtocolWindow::fill()
{
    PersonLabel->setText(QStringLiteral("%1,  В/Ч № %2,  дата обследования %3")
                             .arg(m_record.person, m_record.unit, m_record.date));
    fillTable();
    SummaryLabel->setText(m_record.summary.lines().join(QLatin1Char('\n')));
}

// A row per answer in the order asked; an answer faster than the threshold is tinted.
void ProtocolWindow::fillTable()
{
    const ProtocolSummary &summary = m_record.summary;
    const auto &items = summary.items();
    AnswersTable->clearContents();
    AnswersTable->setRowCount(static_cast<int>(items.size()));
    // The hint takes its number from the thresholds held by the summary, the same object that
    // isFast() is asked on below, so a change of the threshold reaches the text as well.
    const QString fastHint = QStringLiteral("Быстрее %1 с").arg(summary.thresholds().fastAnswerSeconds);
    for (int row = 0; row < AnswersTable->rowCount(); ++row) {
        const ProtocolItem &item = items[static_cast<std::size_t>(row)];
        AnswersTable->setItem(row, 0, cell(QString::number(item.question), Qt::AlignRight));
        AnswersTable->setItem(row, 1, cell(ProtocolText::answer(item.answer), Qt::AlignLeft));
        // The time is optional: an answer without one gets a dash, not zero seconds.
        QTableWidgetItem *time = cell(item.milliseconds ? ProtocolText::seconds(*item.milliseconds) : QStringLiteral("—"),
                                      Qt::AlignRight);
        // The tint and the hint go on the time cell alone; the question number and the answer keep
        // their usual look.
        if (summary.isFast(item)) {
            time->setBackground(ProtocolWindow::MarkTint);
            time->setToolTip(fastHint);
        }
        AnswersTable->setItem(row, 2, time);
    }
}

void ProtocolWindow::printProtocol(QPrinter &printer) const
{
    QPainter painter;
    // begin() gives false when the printer cannot be started, for example when its output cannot
    // be opened. The exception leaves before anything is drawn and goes to the caller, in the
    // preview the Guard around the call.
    if (!painter.begin(&printer))
        throw std::runtime_error("Не удалось начать печать");
    ProtocolPage::drawAll(painter, printer, m_record);
    painter.end();
}

// The preview, from which the protocol prints; A4 with the page's own margins.
void ProtocolWindow::previewClick()
{
    // The dialog keeps a pointer to the printer, so the printer is declared first and outlives it.
    // The page layout is set before the dialog is made, so the preview starts with it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ProtocolPage::pageLayout());
    // Puts the origin at the corner of the paper instead of the printable area, so the printer's
    // margins do not shift the drawing.
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // The signal comes each time the preview needs its pages, for instance after a change of
    // paper, so printProtocol() must be able to run repeatedly; it is const and draws from
    // m_record alone.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { Guard::guarded([&] { printProtocol(*target); }); });
    ModalDialogs::exec(dialog);
}

void ProtocolWindow::pdfClick()
{
    const QString suggested = QDir(documentsFolder()).filePath(QStringLiteral("Протокол %1.pdf").arg(m_record.person).trimmed());
    const std::optional<FileChooser::Choice> choice =
        FileChooser::chooseFileToSave({QStringLiteral("Протокол в PDF"), suggested, {PdfType}}, this);
    if (!choice)
        return;
    QString file = choice->file;
    // "report.PDF" is kept, "report" becomes "report.pdf" and "report.txt" becomes
    // "report.txt.pdf". The message at the end names the file with this ending.
    if (QFileInfo(file).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".pdf");
    try {
        ProtocolPage::writePdf(file, m_record);
    } catch (const StoreError &error) {
        // A StoreError is shown with its own text, and the return keeps the message about a
        // written file from following it. Other exceptions pass on to the Guard in the button's
        // handler.
        MessageBoxes::showStop(error.text());
        return;
    }
    MessageBoxes::showPlain(QStringLiteral("Протокол записан в файл «%1».").arg(QDir::toNativeSeparators(file)));
}
