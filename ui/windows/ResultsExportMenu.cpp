#include "ui/windows/ResultsExportMenu.h"

#include "report/export/ConclusionsPdf.h"
#include "report/export/ResultExport.h"
#include "store/base/StoreError.h"
#include "store/cursor/RowFilter.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataGrid.h"
#include "ui/look/FileChooser.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/look/ProgressDialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

namespace {

const QString SavingLabel = QStringLiteral("Сохранение результатов…");
const QString NothingShown = QStringLiteral("Нет результатов для сохранения.");

struct FileType
{
    QString name; // as the save dialog lists it, with its suffix
};

const FileType Workbook{QStringLiteral("Книга Excel (*.xlsx)")};
const FileType Csv{QStringLiteral("CSV для статистических программ (*.csv)")};
const FileType Spss{QStringLiteral("Данные SPSS, PSPP, jamovi (*.sav)")};
const FileType Stata{QStringLiteral("Данные Stata (*.dta)")};
const FileType Pdf{QStringLiteral("Документ PDF (*.pdf)")};

// The results the grid shows: all of them, or those its cursor's filter lets through.
ResultFilter shownResults(const TableCursor &results)
{
    ResultFilter filter;
    if (results.isFiltered()) {
        const RowFilter shown = RowFilter::parse(results.filterText(), results.tableName());
        filter.fieldEquals = ResultFilter::FieldEquals{shown.field, shown.value};
    }
    return filter;
}

// The user's documents folder where there is one, else the home folder.
QString startingFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

using Writing = std::function<ResultExport::Outcome(const ResultExport::Progress &)>;

// Runs the writing under a progress window, then tells how it ended: a plain message naming the
// file and the count (and any unfinished file of another left beside it), the error's own text,
// or nothing after a cancel (the user's, or the program's end asked from outside).
void writeWithProgress(QWidget *parent, const QString &file, const QString &counted, const Writing &write)
{
    ResultExport::Outcome outcome;
    try {
        ProgressDialog progress(SavingLabel, parent);
        outcome = write([&progress](qint64 done, qint64 total) { return progress.step(done, total); });
    } catch (const StoreError &error) {
        MessageBoxes::showStop(error.text());
        return;
    }
    if (!outcome.completed)
        return;
    QStringList told{QStringLiteral("В файл «%1» записано %2: %3.").arg(QDir::toNativeSeparators(file), counted).arg(outcome.written)};
    told += outcome.notes;
    MessageBoxes::showPlain(told.join(u'\n'));
}

} // namespace

ResultsExportMenu::ResultsExportMenu(DataGrid &grid, TableCursor &results)
    : QObject(&grid)
    , m_grid(grid)
    , m_results(results)
    , m_menu(new QMenu(&grid))
    , m_lastFolder(startingFolder())
{
    m_menu->setObjectName(QStringLiteral("ResultsMenu"));
    m_protocol = m_menu->addAction(QStringLiteral("Протокол обследования…"));
    m_menu->addSeparator();
    m_saveResults = m_menu->addAction(QStringLiteral("Сохранить результаты…"));
    m_conclusions = m_menu->addAction(QStringLiteral("Заключения в PDF…"));
    m_conclusionsWithProfile = m_menu->addAction(QStringLiteral("Заключения с профилем в PDF…"));
    m_menu->addSeparator();
    m_profile = m_menu->addAction(QStringLiteral("Профиль"));
    m_profile->setShortcut(QKeySequence(Qt::Key_F3));
    m_profile->setShortcutContext(Qt::WindowShortcut);
    grid.addAction(m_profile); // F3 anywhere in the results window
    m_summary = m_menu->addAction(QStringLiteral("Сводка по подразделению"));
    connect(m_profile, &QAction::triggered, this, [this] { Guard::guarded([this] { emit profileRequested(); }); });
    connect(m_summary, &QAction::triggered, this, [this] { Guard::guarded([this] { emit summaryRequested(); }); });
    connect(m_protocol, &QAction::triggered, this, [this] { Guard::guarded([this] { emit protocolRequested(); }); });
    connect(m_saveResults, &QAction::triggered, this, [this] { Guard::guarded([this] { saveResults(); }); });
    connect(m_conclusions, &QAction::triggered, this,
            [this] { Guard::guarded([this] { saveConclusions(ConclusionsPdf::Pages::ConclusionOnly); }); });
    connect(m_conclusionsWithProfile, &QAction::triggered, this,
            [this] { Guard::guarded([this] { saveConclusions(ConclusionsPdf::Pages::WithProfile); }); });

    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { Guard::guarded([&] { showMenu(position); }); });
}

// A scroll area reports the position in its viewport's coordinates.
void ResultsExportMenu::showMenu(const QPoint &viewportPosition)
{
    m_menu->popup(m_grid.viewport()->mapToGlobal(viewportPosition));
}

// "Сохранить результаты…": XLSX, CSV, SPSS or Stata, as the name's suffix or the type chosen in
// the save dialog says.
void ResultsExportMenu::saveResults()
{
    if (!anyResultShown())
        return;
    const QList<std::pair<FileType, ResultExport::Format>> types = {{Workbook, ResultExport::Format::Xlsx},
                                                                    {Csv, ResultExport::Format::Csv},
                                                                    {Spss, ResultExport::Format::Sav},
                                                                    {Stata, ResultExport::Format::Dta}};
    QStringList typeNames;
    for (const auto &type : types)
        typeNames << type.first.name;
    const std::optional<FileChooser::Choice> choice = FileChooser::chooseFileToSave(
        {QStringLiteral("Сохранить результаты"), suggestedFile(QStringLiteral("Результаты.xlsx")), typeNames,
         QStringLiteral("Время каждого ответа (столбцы T1…T165)")},
        m_grid.window());
    if (!choice || choice->type < 0 || choice->type >= types.size())
        return;
    const ResultExport::Format format = types.at(choice->type).second;
    const QString file = choice->file;
    remember(file);
    const ResultFilter filter = shownResults(m_results);
    writeWithProgress(m_grid.window(), file, QStringLiteral("результатов"), [&](const ResultExport::Progress &progress) {
        return ResultExport::write(m_results.location(), file, format, filter, progress, ExportOptions{choice->option});
    });
}

// "Заключения в PDF…": a page per result shown, drawn as the conclusion's preview draws it;
// "Заключения с профилем в PDF…": each followed by a page with the result's profile.
void ResultsExportMenu::saveConclusions(ConclusionsPdf::Pages pages)
{
    if (!anyResultShown())
        return;
    const std::optional<FileChooser::Choice> choice = FileChooser::chooseFileToSave(
        {QStringLiteral("Заключения в PDF"), suggestedFile(QStringLiteral("Заключения.pdf")), {Pdf.name}},
        m_grid.window());
    if (!choice)
        return;
    const QString file = choice->file;
    remember(file);
    const ResultFilter filter = shownResults(m_results);
    writeWithProgress(m_grid.window(), file, QStringLiteral("заключений"), [&](const ResultExport::Progress &progress) {
        return ConclusionsPdf::write(m_results.location(), file, filter, progress, pages);
    });
}

// A closed result table raises here, as "Заключение" does; an empty grid is told plainly.
bool ResultsExportMenu::anyResultShown() const
{
    if (m_results.recordCount() > 0)
        return true;
    MessageBoxes::showPlain(NothingShown);
    return false;
}

QString ResultsExportMenu::suggestedFile(const QString &name) const
{
    return QDir(m_lastFolder).filePath(name);
}

void ResultsExportMenu::remember(const QString &file)
{
    m_lastFolder = QFileInfo(file).absolutePath();
}
