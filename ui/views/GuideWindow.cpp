/*
 * Shows the guide's text beside a tree of its headings, with search and saving to PDF.
 * GuideDocument fills the browser's document and supplies the headings and anchors; a click in the
 * tree or on a link inside the text ends in showSection(), which scrolls and remembers the anchor.
 * Typing in the search field marks the matches and selects the first, and the buttons and keys
 * then move through them by way of find(), which starts from the browser's text cursor. When the
 * guide is empty, a page naming the searched folders takes its place and the PDF button is
 * disabled.
 */
#include "ui/views/GuideWindow.h"

#include "report/guide/GuideDocument.h"
#include "ui/look/FileChooser.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds Markdown, because the constructor hands the text to setMarkdown(): each folder becomes a
// list item, written with the platform's separators.
QString notFoundText(const QStringList &searched)
{
    QString text = QStringLiteral("# Руководство не найдено\n\nПрограмма искала его в папках:\n\n");
    for (const QString &folder : searched)
        text += QStringLiteral("- `%1`\n").arg(QDir::toNativeSeparators(folder));
    return text + QStringLiteral("\nРуководство устанавливается вместе с программой. Переустановите программу "
                                 "или скопируйте папку `doc` из её поставки рядом с программой.\n");
}

QString suggestedPdf()
{
    // writableLocation() can name a folder that does not exist, so the home folder takes over when
    // it is not there.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Руководство Устоянь.pdf"));
}

} // namespace

GuideWindow::GuideWindow(const QString &folder, const QStringList &searched, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_guide(std::make_unique<GuideDocument>(folder))
{
    setObjectName(QStringLiteral("GuideWindow"));
    setWindowTitle(QStringLiteral("Руководство пользователя — Устоянь"));

    Browser = new QTextBrowser;
    Browser->setOpenExternalLinks(false);
    Browser->setOpenLinks(false); // links inside the guide only: nothing is fetched from outside
    connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
            showSection(link.fragment());
    });
    if (m_guide->isEmpty())
        Browser->document()->setMarkdown(notFoundText(searched));
    else
        m_guide->fill(*Browser->document());

    Contents = new QTreeWidget;
    Contents->setHeaderHidden(true);
    Contents->setColumnCount(1);
    buildContents();
    connect(Contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { contentsClicked(item); });
    // Activation covers the keyboard in the tree. A mouse action that raises both signals shows
    // the same section twice, which changes nothing.
    connect(Contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { contentsClicked(item); });

    SearchEdit = new QLineEdit;
    SearchEdit->setPlaceholderText(QStringLiteral("Найти в руководстве"));
    SearchEdit->setClearButtonEnabled(true);
    SearchEdit->installEventFilter(this);
    // markEveryMatch() writes to SearchState, which is made further down, so no text may be put
    // into the field before then.
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { markEveryMatch(); });
    NextButton = new QPushButton(QStringLiteral("Далее"));
    NextButton->setToolTip(QStringLiteral("Следующее место (Enter, F3)"));
    PreviousButton = new QPushButton(QStringLiteral("Назад"));
    PreviousButton->setToolTip(QStringLiteral("Предыдущее место (Shift+Enter, Shift+F3)"));
    connect(NextButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { findNext(); }); });
    connect(PreviousButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { findPrevious(); }); });
    SearchState = new QLabel;
    PdfButton = new QPushButton(QStringLiteral("Сохранить руководство в PDF…"));
    PdfButton->setEnabled(!m_guide->isEmpty());
    connect(PdfButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { savePdf(); }); });

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Поиск:")));
    searchRow->addWidget(SearchEdit, 1);
    searchRow->addWidget(PreviousButton);
    searchRow->addWidget(NextButton);
    searchRow->addWidget(SearchState);
    searchRow->addStretch();
    searchRow->addWidget(PdfButton);

    auto *splitter = new QSplitter;
    splitter->addWidget(Contents);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(splitter, 1);

    // The window filters its own events as well: keys the focused child leaves unused are passed
    // up to it, so F3 and Esc also work away from the search field.
    installEventFilter(this);
    QSize size(960, 680);
    // Keeps the window within nine tenths of the usable screen: with 1024 by 768 available the
    // bound is 922 by 691, and 960 by 680 becomes 922 by 680.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    resize(size);
}

GuideWindow::~GuideWindow() = default;

void GuideWindow::buildContents()
{
    // The last top-level item, under which level 2 headings are hung. A level 2 heading that comes
    // before any chapter becomes a top-level item and serves as the chapter itself.
    QTreeWidgetItem *chapter = nullptr;
    for (const GuideHeading &heading : m_guide->headings()) {
        if (heading.level > 2 || heading.anchors.isEmpty())
            continue;
        QTreeWidgetItem *item = nullptr;
        if (heading.level == 1 || !chapter) {
            item = new QTreeWidgetItem(Contents, {heading.text});
            chapter = item;
        } else {
            item = new QTreeWidgetItem(chapter, {heading.text});
        }
        // The anchor is kept in the item: contentsClicked() passes it to showSection(), which also
        // compares it to find the item to highlight.
        item->setData(0, Qt::UserRole, heading.anchors.last());
    }
}

void GuideWindow::contentsClicked(QTreeWidgetItem *item)
{
    if (item)
        showSection(item->data(0, Qt::UserRole).toString());
}

void GuideWindow::showSection(const QString &anchor)
{
    // An empty or unknown anchor leads to the beginning of the text and leaves m_shownSection
    // empty.
    const bool known = !anchor.isEmpty() && m_guide->hasAnchor(anchor);
    m_shownSection = known ? anchor : QString();
    if (!known) {
        Browser->verticalScrollBar()->setValue(0);
        Browser->moveCursor(QTextCursor::Start);
        return;
    }
    Browser->scrollToAnchor(anchor);
    // Once more when the events that lay out a window just shown have run.
    QTimer::singleShot(0, this, [this, anchor] {
        // Another section may have been asked for before the timer fires; the comparison keeps
        // this late scroll from pulling the view back.
        if (m_shownSection == anchor)
            Browser->scrollToAnchor(anchor);
    });
    for (QTreeWidgetItemIterator it(Contents); *it; ++it)
        if (m_guide->hasAnchor(anchor) && (*it)->data(0, Qt::UserRole).toString() == anchor)
            Contents->setCurrentItem(*it);
}

bool GuideWindow::findNext()
{
    return find(false);
}

bool GuideWindow::findPrevious()
{
    return find(true);
}

bool GuideWindow::find(bool backward)
{
    const QString text = SearchEdit->text();
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // A hit becomes the browser's selection, and the next search goes on from it. A miss leaves
    // the cursor in place, so the second try has to move it to the far end first; with a single
    // match in the text, "next" comes back to that match.
    bool found = Browser->find(text, flags);
    if (!found) { // on from the other end
        Browser->moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
        found = Browser->find(text, flags);
    }
    SearchState->setText(found ? QString() : QStringLiteral("не найдено"));
    return found;
}

// Every place of the search text tinted, the current one selected as usual.
void GuideWindow::markEveryMatch()
{
    QList<QTextEdit::ExtraSelection> marks;
    const QString text = SearchEdit->text();
    if (!text.isEmpty()) {
        QTextCharFormat tint;
        tint.setBackground(QColor(0xFF, 0xE0, 0x66));
        // Each search starts after the end of the previous match, so matches do not overlap: "aa"
        // in "aaaa" gives two marks. An empty search text skips the loop, and the empty list then
        // clears the old marks.
        for (QTextCursor at = Browser->document()->find(text); !at.isNull(); at = Browser->document()->find(text, at))
            marks.append({at, tint});
    }
    Browser->setExtraSelections(marks);
    SearchState->setText(text.isEmpty() || !marks.isEmpty() ? QString() : QStringLiteral("не найдено"));
    if (!marks.isEmpty()) {
        // Starting from the top at each change of the text selects the first match, not the next
        // one after the previous selection.
        Browser->moveCursor(QTextCursor::Start);
        find(false);
    }
}

void GuideWindow::savePdf()
{
    // The gate is asked before the file dialog opens, and a refusal ends the save without a
    // message.
    if (m_saveGate && !m_saveGate())
        return;
    const std::optional<FileChooser::Choice> choice = FileChooser::chooseFileToSave(
        {QStringLiteral("Сохранить руководство в PDF"), suggestedPdf(), {QStringLiteral("Документ PDF (*.pdf)")}}, this);
    if (!choice)
        return;
    QString file = choice->file;
    // The ending is compared without regard to case: "guide.PDF" stays as it is, while "guide.txt"
    // becomes "guide.txt.pdf".
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".pdf");
    m_guide->writePdf(file);
    MessageBoxes::showPlain(QStringLiteral("Записан файл «%1».").arg(QDir::toNativeSeparators(file)));
}

bool GuideWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool back = key->modifiers() & Qt::ShiftModifier;
    // F3 works wherever the key arrives, but Enter searches just from the field, since in the tree
    // it activates an item. Shift turns the direction round, and returning true stops the key from
    // being handled further.
    if (key->key() == Qt::Key_F3 || (watched == SearchEdit && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))) {
        Guard::guarded([&] { find(back); });
        return true;
    }
    if (watched == this && key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key->matches(QKeySequence::Find)) {
        SearchEdit->setFocus();
        SearchEdit->selectAll();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
