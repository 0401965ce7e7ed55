// The results window: its layout, the grid over the result cursor with the note box, the tool-bar
// routes, the end of the run, "Заключение" without records or without the table, the grid's
// context menu (results to XLSX or CSV, conclusions to one PDF, with progress and cancel), and
// other writers' results showing each time the window is shown.
#include "app/EndOnRequest.h"
#include "app/ErrorReporting.h"
#include "app/Windows.h"
#include "DocumentReaders.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "store/platform/StopRequest.h"
#include "ui/controls/DataEdit.h"
#include "ui/controls/DataGrid.h"
#include "ui/look/FileChooser.h"
#include "ui/look/ProgressDialog.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit8.h"
#include "ui/windows/Unit9.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <csignal>

#include <unistd.h>

namespace {

// Stores one finished examination through GuiHelpers, with everything but surname and note (and
// the lie score, 5 unless given) held constant, so a test can tell its records apart by those two
// texts. The date matters too: gridMovesCursorAndNoteFollows() reads 2024-04-15 back from the grid
// as "15.04.2024".
void addResult(const QString &surname, const QString &note, int lieScore = 5)
{
    // The figures agree with each other: Leg4 is the sum of PR, KP and MN, 20 + 21 + 22 = 63.
    // Change one of the three and the sum has to follow.
    GuiHelpers::addResult({.F = surname,
                           .I = QStringLiteral("Иван"),
                           .O = QStringLiteral("Иванович"),
                           .CH = QStringLiteral("12345"),
                           .PRIM = note,
                           .DAT = QDate(2024, 4, 15),
                           .LOG = lieScore,
                           .PR = 20,
                           .KP = 21,
                           .MN = 22,
                           .Leg4 = 63,
                           .Leg4Sten = 6,
                           .Leg4Grup = 2,
                           .PRSten = 4,
                           .KPSten = 5,
                           .MNSten = 7});
}

// Looks the button up by its object name anywhere below the results window. The result is null if
// no QToolButton has that name; toolButtons() checks for this, while routes() clicks the result
// straight away and so relies on the names in its table being right.
QToolButton *toolButton(const QString &name)
{
    return windows().form5->findChild<QToolButton *>(name);
}

// A window of the program, found once the windows exist.
using WindowOf = std::function<QWidget *()>;

// A grid of the program, found once the windows exist.
using GridOf = std::function<DataGrid *()>;

// Another connection to the same database file holding an exclusive lock while it lives.
class ExclusiveLock
{
public:
    // Takes the lock at once and aborts the whole test program if it can't, since a test run
    // without the lock would prove nothing. The connection has its own name, so it is separate
    // from the program's connections and SQLite treats it as another writer. The name is a
    // constant, so one such object may live at a time.
    explicit ExclusiveLock(const QString &databaseFile)
    {
        // The local handle goes away at the end of the constructor, but Qt keeps the connection
        // registered under its name. That keeps the transaction, and with it the lock, open until
        // release().
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(databaseFile);
        // The order counts: the query is tried only after open() has succeeded, and either failure
        // ends the run.
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")))
            qFatal("cannot lock %s: %s", qPrintable(databaseFile), qPrintable(db.lastError().text()));
    }
    // Gives the lock back also when a failed check leaves the test early, so the next test doesn't
    // start on a locked connection name.
    ~ExclusiveLock() { release(); }

    // May be called more than once: after the first call the name is no longer registered and the
    // method returns at once. lockedDatabaseWhileScrolling() depends on this, calling it by hand
    // in mid-test and again through the destructor.
    void release()
    {
        if (!QSqlDatabase::contains(Name))
            return;
        {
            // The inner block makes the handle die before removeDatabase() below. Qt warns that a
            // connection is still in use when it is removed while a QSqlDatabase object refers to
            // it.
            QSqlDatabase db = QSqlDatabase::database(Name);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(Name);
    }

private:
    static inline const QString Name = QStringLiteral("second-writer");
};

// The grid's last row as the view shows it, painted after scrolling there.
QString lastRowShown(DataGrid *grid)
{
    // Setting the scroll bar to its maximum brings the last rows into view, and grab() paints them
    // at once, without waiting for the event loop. Only then is the text read from the model, so
    // it is what the grid has after a real attempt to paint that row; an empty text means the row
    // could not be read.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->grab();
    return grid->model()->index(grid->model()->rowCount() - 1, 0).data().toString();
}


// ---------------------------------------------------------------- the grid's context menu

const QString SaveResultsEntry = QStringLiteral("Сохранить результаты…");
const QString ConclusionsEntry = QStringLiteral("Заключения в PDF…");
// The file types as the save dialog lists them. A test chooses one by its place in the list
// savingResults() expects: 0 is the workbook, 1 is CSV. The conclusions have a list of their own,
// where 0 is PDF.
const QString WorkbookType = QStringLiteral("Книга Excel (*.xlsx)");
const QString CsvType = QStringLiteral("CSV для статистических программ (*.csv)");
const QString SpssType = QStringLiteral("Данные SPSS, PSPP, jamovi (*.sav)");
const QString StataType = QStringLiteral("Данные Stata (*.dta)");
const QString PdfType = QStringLiteral("Документ PDF (*.pdf)");

// Three results stored before the program starts, the first two with an answer protocol:
// Иванов answered question 1 "Да", 2 "Нет", 165 "Да"; Петров 1 "Нет", 3 "Да"; Сидоров has none.
void addProtocolResults(const QString &databaseFile)
{
    // Five values are bound per record: surname, CH, the note, the date and the answers. The rest
    // is the same for all three, again with Leg4 as the sum 20 + 10 + 8 = 38.
    const QString insert = QStringLiteral(
        "INSERT INTO Result (F, I, O, CH, PRIM, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, KPSten, MNSten, Answers) "
        "VALUES (?, 'Иван', 'Иванович', ?, ?, ?, 3, 20, 10, 8, 38, 7, 1, 6, 9, 8, ?)");
    // The order of insertion is relied on elsewhere: showOnlyRecord(2) is expected to leave Петров
    // and showOnlyRecord(3) Сидоров, and moveTo(1) in showingAgainShowsOtherWriters() lands on
    // Петров.
    SqlHelpers::exec(databaseFile, insert, {"Иванов", "1234", "первое", "2026-03-01", "1Д 2Н 165Д"});
    SqlHelpers::exec(databaseFile, insert, {"Петров", "5678", "второе", "2026-03-02", "1Н 3Д"});
    // An invalid QVariant is bound as NULL, which makes this the record without a protocol;
    // savingResults() expects its question cells to be empty, not "0".
    SqlHelpers::exec(databaseFile, insert, {"Сидоров", "1234", "третье", "2026-04-10", QVariant()});
}

// A right click on the results grid, as the window system reports it: the menu it opens, if any.
QMenu *openResultsMenu()
{
    // Sends the context menu event to the viewport itself, because a right click simulated with
    // QTest does not produce one. The event goes to the viewport and not to the grid, as it would
    // for a real click on a cell.
    DataGrid *grid = windows().form5->DBGrid1;
    // Aims at the middle of the first cell when there is one. An empty grid has no cell to aim at,
    // so a fixed point inside the viewport is used; nothingToSave() takes this way.
    const QPoint at = grid->model()->rowCount() > 0 ? grid->visualRect(grid->model()->index(0, 0)).center()
                                                    : QPoint(20, 40);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    // sendEvent() has already run the grid's handler, so the menu has to be still open at this
    // point to be found as the active popup. Null comes back when no popup is open or when it is
    // not a QMenu, and both callers check for it.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Right click on the grid, then a click on the entry; returns when the entry's work is done.
void chooseFromResultsMenu(const QString &entry)
{
    // Works through the real menu with a real click on the entry's rectangle, so the connection
    // from the entry to its work is tested as well. Everything the entry opens must be answered
    // without a user: the save dialog by SaveDialogAnswer, message boxes by the fixture, which
    // records them.
    QMenu *menu = openResultsMenu();
    // QVERIFY would leave just this helper and let the calling test go on, so a missing menu or
    // entry aborts the run instead. Otherwise a test that expects no file could pass because
    // nothing was clicked.
    if (!menu)
        qFatal("the results grid opened no menu");
    for (QAction *action : menu->actions()) {
        if (action->text() == entry) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    qFatal("no entry %s", qPrintable(entry));
}

// Answers the save dialog as the user would: a name typed and a type chosen.
class SaveDialogAnswer
{
public:
    // Installs itself as the responder, notes each request and hands back the same answer every
    // time; std::nullopt means that no file is chosen. The lambda holds this object's address, so
    // the object has to stay in place and outlive each dialog opened in the test.
    explicit SaveDialogAnswer(std::optional<FileChooser::Choice> answer)
    {
        FileChooser::setResponder([this, answer](const FileChooser::SaveRequest &request) {
            requests << request;
            return answer;
        });
    }
    // Puts an empty responder in place and does not restore an earlier one, so two of these
    // objects must not overlap.
    ~SaveDialogAnswer() { FileChooser::setResponder({}); }

    QList<FileChooser::SaveRequest> requests;
};

// Runs at every step of the progress window while it lives.
class ProgressWatch
{
public:
    // The observer is shared by the whole process, hence the reset in the destructor. The
    // callbacks passed in here capture local variables of the test by reference, so the watch has
    // to be declared after those variables: it is then destroyed before them.
    explicit ProgressWatch(std::function<void(QProgressDialog &)> watch) { ProgressDialog::setStepObserver(std::move(watch)); }
    ~ProgressWatch() { ProgressDialog::setStepObserver({}); }
};

// A file's rows, header first, each as a list of texts: CSV split on its separators (the fixture
// has no quoted fields), XLSX read by openpyxl (numbers as whole numbers, dates as yyyy-MM-dd).
using FileRows = QList<QStringList>;

// Returns no rows when the file can't be opened or lacks the UTF-8 byte order mark, so the
// caller's check of the row count fails instead of the contents being misread.
FileRows csvRows(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    FileRows rows;
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return rows; // not the CSV the program writes
    // Skips the three bytes of the mark, then cuts at line feeds. The piece after the last line
    // feed is empty and dropped, and a carriage return at the end of a line is cut off: "F;I\r\n"
    // becomes "F" and "I". Splitting at the semicolon keeps empty fields, so each value stays
    // under its header.
    for (const QByteArray &line : bytes.mid(3).split('\n'))
        if (!line.isEmpty())
            rows << QString::fromUtf8(line.chopped(line.endsWith('\r') ? 1 : 0)).split(';');
    return rows;
}

// Converts the workbook into the same lists of texts that csvRows() gives, so that savingResults()
// can check both formats with one set of expectations.
FileRows workbookRows(const QString &file)
{
    // savingResults() skips its workbook cases beforehand when openpyxl is not there, so this
    // abort is reached only if a caller forgets that check.
    const QString python = DocumentReaders::pythonWithOpenpyxl();
    if (python.isEmpty())
        qFatal("python3-openpyxl is not installed");
    FileRows rows;
    for (const QJsonValue &row : DocumentReaders::readWorkbook(python, file)["rows"].toArray()) {
        QStringList texts;
        for (const QJsonValue &cell : row.toArray()) {
            const QJsonArray value = cell.toArray();
            // A cell arrives as an empty array when blank, otherwise as a pair of kind and value,
            // where "n" marks a number. The number is a double, and QString::number() turns 1.0
            // into "1", which matches the CSV text. It keeps six significant digits, enough for
            // the small figures of the fixture.
            texts << (value.isEmpty() ? QString()
                      : value[0] == QStringLiteral("n") ? QString::number(value[1].toDouble())
                                                        : value[1].toString());
        }
        rows << texts;
    }
    return rows;
}

using ReadRows = std::function<FileRows(const QString &file)>;
// Prepares the window before the menu is used (e.g. a filter on the grid's cursor).
using Preparation = std::function<void()>;

// Fills the column for cases that need no preparation. An empty std::function would not do, since
// calling it throws std::bad_function_call.
void noPreparation() {}

// Narrows the grid to one record by filtering the cursor it shows, Table2 of Form2. The export is
// expected to follow: one row or one page instead of three.
void showOnlyRecord(int number)
{
    TableCursor &results = *windows().form2->Table2;
    results.setFilterText(QStringLiteral("NN='%1'").arg(number));
    results.setFiltered(true);
}

// A change another seat or program makes to the database while the window is hidden.
using OtherWriter = std::function<void(const QString &databaseFile)>;

} // namespace

// Lets QTest::addColumn() and QFETCH carry these function types. The macro specialises a Qt
// template for the type, so it must stand at global scope, outside the unnamed namespace, and each
// alias must be a different std::function type: two names for the same signature would define the
// specialisation twice.
Q_DECLARE_METATYPE(GridOf)
Q_DECLARE_METATYPE(WindowOf)
Q_DECLARE_METATYPE(ReadRows)
Q_DECLARE_METATYPE(Preparation)
Q_DECLARE_METATYPE(OtherWriter)

class ResultsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void windowLayout();
    // Qt Test pairs slots by name: columns_data() runs first and fills a table, then columns()
    // runs once for every row of it. The same holds for each "_data" pair below. A new test has to
    // be a private slot to be run, and like the present ones it should build its own
    // ProgramFixture, so that it starts from fresh windows and data.
    void columns_data();
    void columns();
    void toolButtons_data();
    void toolButtons();
    void gridMovesCursorAndNoteFollows();
    void rowMarkerStandsOnCurrentRecord();
    void newRecordIsCurrent();
    void routes_data();
    void routes();
    void testingAgainShowsEmptyCard();
    void addingOpensRegisterModally();
    void closingEndsRunWithStartWindowHidden();
    void emptyResultTable();
    void closedResultTable();
    void lockedDatabaseWhileScrolling_data();
    void lockedDatabaseWhileScrolling();
    void contextMenuEntries();
    void savingResults_data();
    void savingResults();
    void conclusionsPdf_data();
    void conclusionsPdf();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void signalEndsTheProgramAndItsExport_data();
    void signalEndsTheProgramAndItsExport();
    void unwritableTarget_data();
    void unwritableTarget();
    void nothingToSave_data();
    void nothingToSave();
    void showingAgainShowsOtherWriters_data();
    void showingAgainShowsOtherWriters();
};

void ResultsWindowTest::windowLayout()
{
    // The fixture starts the program's windows; windows() is used after it in each test and must
    // not be used before.
    ProgramFixture fixture;
    Form5 *form = windows().form5;
    QCOMPARE(form->windowTitle(), QStringLiteral("Обработка результатов"));
    QCOMPARE(form->size(), QSize(806, 248));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window. This is
    // why the fixed rectangles below can be compared to the pixel.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    // The three parts lie one under another without overlap: the grid ends at 165, the note box
    // takes 172 to 193 and the tool bar starts at 204.
    QCOMPARE(form->DBGrid1->geometry(), QRect(0, 0, 806, 165));
    QVERIFY(form->DBGrid1->showGrid());
    QVERIFY(!form->DBGrid1->verticalHeader()->isHidden()); // the row marker
    QCOMPARE(form->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);

    QCOMPARE(form->Label1->text(), QStringLiteral("Примечание :"));
    QCOMPARE(form->Label1->pos(), QPoint(4, 176));
    QCOMPARE(form->Label1->font().pixelSize(), 13);
    QVERIFY(form->Label1->font().bold());
    QVERIFY(form->Label1->font().underline());

    QCOMPARE(form->DBEdit1->geometry(), QRect(114, 172, 691, 21));
    QVERIFY(form->DBEdit1->isReadOnly());
    QCOMPARE(form->ToolBar1->geometry(), QRect(0, 204, 805, 45));
}

// One row per grid column, in the order shown. Four columns have a set width (44, 68, 51 and 72
// pixels); the others have 0 here and are checked against a lower limit, because their width
// depends on the font.
void ResultsWindowTest::columns_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width"); // 0: the default width

    QTest::newRow("Фамилия") << 0 << QStringLiteral("Фамилия") << QStringLiteral("F") << 0;
    QTest::newRow("Имя") << 1 << QStringLiteral("Имя") << QStringLiteral("I") << 0;
    QTest::newRow("Отчество") << 2 << QStringLiteral("Отчество") << QStringLiteral("O") << 0;
    QTest::newRow("№ В/Ч") << 3 << QStringLiteral("№ В/Ч") << QStringLiteral("CH") << 44;
    QTest::newRow("Дата обслед.") << 4 << QStringLiteral("Дата обслед.") << QStringLiteral("DAT") << 68;
    QTest::newRow("Бал лжи") << 5 << QStringLiteral("Бал лжи") << QStringLiteral("LOG") << 51;
    QTest::newRow("Повед. регуляция") << 6 << QStringLiteral("Повед. регуляция") << QStringLiteral("PRSTEN") << 72;
    QTest::newRow("Коммуникативный потенциал") << 7 << QStringLiteral("Коммуникативный потенциал")
                                               << QStringLiteral("KPSTEN") << 0;
    QTest::newRow("М-н нормативность") << 8 << QStringLiteral("М-н нормативность") << QStringLiteral("MNSTEN") << 0;
    QTest::newRow("Балы 4-ого уровня") << 9 << QStringLiteral("Балы 4-ого уровня") << QStringLiteral("LEG4STEN") << 0;
    QTest::newRow("Уровень боеготовности") << 10 << QStringLiteral("Уровень боеготовности")
                                           << QStringLiteral("LEG4GRUP") << 0;
}

void ResultsWindowTest::columns()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(int, width);

    ProgramFixture fixture;
    DataGrid *grid = windows().form5->DBGrid1;
    // Has to equal the number of rows in columns_data(). The index there would not reveal an extra
    // column at the end, but this count does.
    QCOMPARE(grid->model()->columnCount(), 11);
    QCOMPARE(grid->cursorModel()->columns().at(index).caption, caption);
    // Field names are told apart without regard to letter case, as the database does.
    QCOMPARE(grid->cursorModel()->columns().at(index).field.toUpper(), field.toUpper());
    QCOMPARE(grid->model()->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString(), caption);
    QHeaderView *header = grid->horizontalHeader();
    // Interactive sections keep the size they were given until the user drags them, so the widths
    // checked next do not depend on the space available or on the contents.
    QCOMPARE(header->sectionResizeMode(index), QHeaderView::Interactive);
    if (width > 0) {
        QCOMPARE(header->sectionSize(index), width);
    } else {
        // At least the caption plus 4 pixels, and at least the field's display width plus 4.
        QVERIFY(header->sectionSize(index) >= header->fontMetrics().horizontalAdvance(caption) + 4);
        // The caption is measured in the header's font, this limit in the grid's own font, as
        // eleven zeros wide. Both have to hold, so the column is at least as wide as the larger of
        // the two.
        QVERIFY(header->sectionSize(index) >= 11 * grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 4);
    }
}

// The position column gives the order on the tool bar, which does not follow the numbers in the
// names: 2, 3, 1, 5, 4. Captions and hints are compared letter for letter, so a change of wording
// in the window needs the same change here.
void ResultsWindowTest::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");

    QTest::newRow("ToolButton2") << QStringLiteral("ToolButton2") << 0 << QStringLiteral("Выполнить тестирование")
                                 << QStringLiteral("Тестирование начинается с указания обследуемого лица");
    QTest::newRow("ToolButton3") << QStringLiteral("ToolButton3") << 1 << QStringLiteral("Добавит обследуемого")
                                 << QStringLiteral("Заполнение базы данных с параметрами обследуемых лиц");
    QTest::newRow("ToolButton1") << QStringLiteral("ToolButton1") << 2 << QStringLiteral("Заключение")
                                 << QStringLiteral("Вывести заключение по текущему обследуемомому");
    QTest::newRow("ToolButton5") << QStringLiteral("ToolButton5") << 3 << QStringLiteral("Оценка результата")
                                 << QStringLiteral("Правила интерпертации результатов");
    QTest::newRow("ToolButton4") << QStringLiteral("ToolButton4") << 4 << QStringLiteral("Инструкция")
                                 << QStringLiteral("Иструкция по применению психологических методов коррекции "
                                                   "функцианального состояния военнослужащих");
}

void ResultsWindowTest::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QString, hint);

    ProgramFixture fixture;
    QToolButton *button = toolButton(name);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), windows().form5->ToolBar1);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
    QCOMPARE(button->size(), QSize(159, 36));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(button->iconSize(), QSize(16, 16));
    QVERIFY(!button->icon().isNull());
    // A QIcon can be non-null and still give no picture, for instance when its image file can't be
    // read. Asking for the pixmap shows that there is something to draw.
    QVERIFY(!button->icon().pixmap(16, 16).isNull());
    QVERIFY(button->font().bold());
    // Side by side, left to right in the tool bar's order.
    const int firstLeft = toolButton(QStringLiteral("ToolButton2"))->x();
    // Each button is 159 wide and they touch, so with the first one at x = 2 the others stand at
    // 161, 320, 479 and 638. A separator or a gap between two of them would fail here.
    QCOMPARE(button->x(), firstLeft + position * 159);
    // Allows a small margin at the left edge instead of one exact value; the buttons' distances
    // from each other are still checked exactly.
    QVERIFY(firstLeft >= 1 && firstLeft <= 4);
}

void ResultsWindowTest::gridMovesCursorAndNoteFollows()
{
    ProgramFixture fixture;
    addResult(QStringLiteral("Первый"), QStringLiteral("первое примечание"));
    addResult(QStringLiteral("Второй"), QStringLiteral("второе примечание"));
    addResult(QStringLiteral("Третий"), QStringLiteral("третье примечание"));
    Form5 *form = windows().form5;
    form->show();
    // Cell rectangles are needed for the clicks below, so the test waits until the window is
    // really on the screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    TableCursor &results = *windows().form2->Table2;
    QCOMPARE(form->DBGrid1->model()->rowCount(), 3);

    const QRect second = form->DBGrid1->visualRect(form->DBGrid1->model()->index(1, 0));
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(results.currentRow(), 1);
    QCOMPARE(form->DBEdit1->text(), QStringLiteral("второе примечание"));

    // Clicks column 3 this time, to show that a click on any part of a row, not just its first
    // cell, takes the cursor to that record.
    const QRect first = form->DBGrid1->visualRect(form->DBGrid1->model()->index(0, 3));
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(results.currentRow(), 0);
    QCOMPARE(form->DBEdit1->text(), QStringLiteral("первое примечание"));

    // The other way round: moving the cursor moves the selection.
    results.moveTo(2);
    QCOMPARE(form->DBGrid1->currentIndex().row(), 2);
    QCOMPARE(form->DBEdit1->text(), QStringLiteral("третье примечание"));
    QCOMPARE(form->DBGrid1->model()->index(2, 4).data().toString(), QStringLiteral("15.04.2024"));
}

// Records stored before the program starts: the marker stands on the first one at once.
void ResultsWindowTest::rowMarkerStandsOnCurrentRecord()
{
    // The callback fills the database file before the program opens it. That matters here: the
    // marker has to be right from the first read, without any record being added or selected while
    // the grid exists.
    ProgramFixture fixture(TempDataFolder::Full,
                           [](const QString &databaseFile) { SqlHelpers::fillResults(databaseFile, 3); });
    QAbstractItemModel *model = windows().form5->DBGrid1->model();
    // The marker is a picture, never a glyph: a row header carries no text at all.
    const auto marked = [model](int row) {
        return !model->headerData(row, Qt::Vertical, Qt::DecorationRole).value<QIcon>().isNull();
    };
    for (int row = 0; row < 3; ++row)
        QCOMPARE(model->headerData(row, Qt::Vertical, Qt::DisplayRole).toString(), QString());
    QVERIFY(marked(0));
    QVERIFY(!marked(1));
    QVERIFY(!marked(2));
    // Selecting another row has to take the marker away from the first row as well as put it on
    // the third; the two checks after this cover both halves.
    windows().form5->DBGrid1->selectRow(2);
    QVERIFY(!marked(0));
    QVERIFY(marked(2));
}

// After an examination the new record is in the grid and current.
void ResultsWindowTest::newRecordIsCurrent()
{
    // The first record is added before the window is shown and the second while it is visible. The
    // second therefore has to reach the grid, become the selected row and fill the note box
    // without the window being shown again.
    ProgramFixture fixture;
    addResult(QStringLiteral("Первый"), QStringLiteral("раз"));
    windows().form5->show();
    addResult(QStringLiteral("Новый"), QStringLiteral("только что"));
    DataGrid *grid = windows().form5->DBGrid1;
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Новый"));
    QCOMPARE(windows().form5->DBEdit1->text(), QStringLiteral("только что"));
}

// The targets are functions and not window pointers because this table is built before routes()
// creates its ProgramFixture, when there are no windows of that run to point to. The two other
// buttons have tests of their own: ToolButton3 in addingOpensRegisterModally(), ToolButton1 in
// emptyResultTable() and closedResultTable().
void ResultsWindowTest::routes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<WindowOf>("target");
    QTest::newRow("Выполнить тестирование") << QStringLiteral("ToolButton2") << WindowOf([] { return windows().form1; });
    QTest::newRow("Оценка результата") << QStringLiteral("ToolButton5") << WindowOf([] { return windows().form8; });
    QTest::newRow("Инструкция") << QStringLiteral("ToolButton4") << WindowOf([] { return windows().form9; });
}

// Each route hides the results window and shows the window it leads to.
void ResultsWindowTest::routes()
{
    QFETCH(QString, button);
    QFETCH(WindowOf, target);

    ProgramFixture fixture;
    // Form1 is one of the targets. If it were still visible from the start, the check after the
    // click would pass even if the button did nothing.
    windows().form1->hide();
    windows().form5->show();
    QTest::mouseClick(toolButton(button), Qt::LeftButton);
    QVERIFY(target()->isVisible());
    QVERIFY(!windows().form5->isVisible());
    QVERIFY(fixture.messages.requests.isEmpty());
}

void ResultsWindowTest::testingAgainShowsEmptyCard()
{
    ProgramFixture fixture;
    Form1 *start = windows().form1;
    start->hide();
    // Puts text into all five boxes first, so that finding them empty afterwards can be put down
    // to the click and not to boxes that nobody had filled.
    for (QLineEdit *box : {start->Edit1, start->Edit2, start->Edit3, start->Edit4, start->Edit5})
        box->setText(QStringLiteral("старое"));
    windows().form5->show();
    QTest::mouseClick(windows().form5->ToolButton2, Qt::LeftButton);
    QVERIFY(start->isVisible());
    for (QLineEdit *box : {start->Edit1, start->Edit2, start->Edit3, start->Edit4, start->Edit5})
        QVERIFY(box->text().isEmpty());
}

void ResultsWindowTest::addingOpensRegisterModally()
{
    ProgramFixture fixture;
    windows().form5->show();
    bool shown = false, modal = false;
    QWidget *modalWidget = nullptr;
    int height = 0;
    // Has to be scheduled before the click, because the click does not return until the modal
    // window is closed. The timer fires inside that window's own event loop, notes its state and
    // closes it. The values are copied out and checked later, since a failed QVERIFY here would
    // leave the lambda but not the test.
    QTimer::singleShot(0, [&] {
        Form4 *form = windows().form4;
        shown = form->isVisible();
        modal = form->isModal();
        modalWidget = QApplication::activeModalWidget();
        height = form->frameGeometry().height();
        form->close();
    });
    QTimer::singleShot(10000, [] { windows().form4->close(); }); // never left waiting
    QTest::mouseClick(windows().form5->ToolButton3, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(modal);
    QCOMPARE(modalWidget, windows().form4);
    // The height includes the frame, whose size depends on the window system, so anything from 381
    // to 461 is accepted.
    QVERIFY(height >= 421 - 40 && height <= 421 + 40);
    // Nothing else happens afterwards: the results window stays.
    QVERIFY(windows().form5->isVisible());
    QVERIFY(!windows().form4->isVisible());
}

// Goes through the start window as a user would, so that it is hidden, not closed, when the
// results window is closed. With no visible window left the run must still end in an orderly way.
void ResultsWindowTest::closingEndsRunWithStartWindowHidden()
{
    ProgramFixture fixture;
    Form1 *start = windows().form1;
    start->show();
    QVERIFY(QTest::qWaitForWindowExposed(start));
    QTest::mouseClick(start->SpeedButton3, Qt::LeftButton); // "Обработка"
    QVERIFY(!start->isVisible());
    QVERIFY(windows().form5->isVisible());

    // The spy has to be connected before close(), because the signal is expected during that call.
    // The count must be exactly one: a run that ended twice would fail too.
    QSignalSpy runEnded(start, &Form1::runEnded);
    windows().form5->close();
    QCOMPARE(runEnded.count(), 1);
    QVERIFY(!windows().form5->isVisible());
    // Ending the run must also close the three cursors, one in the start window and two in Form2,
    // so that no table stays open behind the hidden windows.
    QVERIFY(!start->Table1->isOpen());
    QVERIFY(!windows().form2->Table1->isOpen());
    QVERIFY(!windows().form2->Table2->isOpen());
    QVERIFY(fixture.messages.requests.isEmpty());
}

void ResultsWindowTest::emptyResultTable()
{
    ProgramFixture fixture;
    windows().form5->show();
    QCOMPARE(windows().form5->DBGrid1->model()->rowCount(), 0);
    QVERIFY(windows().form5->DBEdit1->text().isEmpty());

    // With no record to report on, the button must answer with a plain message, open no preview
    // and leave the cursor unfiltered. The last point matters because a filter left behind would
    // hide records added later.
    QTest::mouseClick(windows().form5->ToolButton1, Qt::LeftButton);
    QCOMPARE(fixture.messages.texts(), QStringList{QStringLiteral("Невозможно вывести заключение. Нет обследуемых")});
    QCOMPARE(fixture.messages.requests.first().icon, MessageBoxes::Icon::None);
    QCOMPARE(windows().form6->previewWindow(), nullptr);
    QVERIFY(!windows().form2->Table2->isFiltered());
}

// The result table is not open: the store's own error through the general error reporting.
void ResultsWindowTest::closedResultTable()
{
    ProgramFixture fixture;
    TableCursor &results = *windows().form2->Table2;
    results.close();
    QString storeError;
    // Provokes the error once directly on the closed cursor to learn its text, so the expected
    // message is the store's own and is not repeated here. If recordCount() threw nothing, the
    // text would stay empty and the check below would stop the test.
    try {
        results.recordCount();
    } catch (const StoreError &error) {
        storeError = error.text();
    }
    QVERIFY(!storeError.isEmpty());

    windows().form5->show();
    QTest::mouseClick(windows().form5->ToolButton1, Qt::LeftButton);
    // Counts over both the showing and the click: together they have to produce a single message.
    QCOMPARE(fixture.messages.requests.size(), 1);
    QCOMPARE(fixture.messages.requests.first().icon, MessageBoxes::Icon::Stop);
    QCOMPARE(fixture.messages.requests.first().text, ErrorReporting::withFullStop(storeError));
    QCOMPARE(windows().form6->previewWindow(), nullptr);
    QVERIFY(!results.isFiltered());
}




// Each case fills one table and names the grid that shows it, with the text expected in the last
// row. With 3000 rows the end of the table lies far beyond the first screen, so scrolling there
// needs rows that have not been read.
void ResultsWindowTest::lockedDatabaseWhileScrolling_data()
{
    QTest::addColumn<QString>("fill");
    QTest::addColumn<GridOf>("grid");
    QTest::addColumn<QString>("lastRow");
    constexpr int Rows = 3000;
    // The recursive query counts from 1 and adds 1 while i is below the limit: 2999 still yields
    // 3000, then it stops. The last surname is therefore "Фамилия3000", as the last column of this
    // case says.
    QTest::newRow("results grid") << QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Result (F, I, O, CH, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, KPSten, MNSten) "
        "SELECT 'Фамилия' || i, 'Имя', 'Отчество', '1', '2026-01-15', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 FROM n").arg(Rows)
                                  << GridOf([] { return windows().form5->DBGrid1; })
                                  << QStringLiteral("Фамилия%1").arg(Rows);
    // The register grid belongs to Form4, which the test does not show. lastRowShown() paints with
    // grab(), which also works on a hidden widget.
    QTest::newRow("register grid") << QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO FIO (F, I, O, CH) SELECT 'Человек' || i, 'Имя', 'Отчество', '1' FROM n").arg(Rows)
                                   << GridOf([] { return windows().form4->DBGrid1; })
                                   << QStringLiteral("Человек%1").arg(Rows);
}

// Another program holds an exclusive lock on the database while the grid scrolls to rows it has
// not read yet: the cells stay empty, the error is reported once however often the grid paints,
// and once the lock is gone the rows show and the program has gone on.
void ResultsWindowTest::lockedDatabaseWhileScrolling()
{
    QFETCH(QString, fill);
    QFETCH(GridOf, grid);
    QFETCH(QString, lastRow);
    ProgramFixture fixture(TempDataFolder::Full, [&](const QString &databaseFile) {
        SqlHelpers::exec(databaseFile, fill);
    });
    // Makes sure the start itself reported nothing, so the message counted further down comes from
    // the lock.
    QVERIFY(fixture.messages.requests.isEmpty());
    windows().form5->show();

    // Taken after the window is shown: the start and the first screen need the database, while the
    // last rows are to be asked for under the lock.
    ExclusiveLock lock(fixture.folder.databaseFile());
    QCOMPARE(lastRowShown(grid()), QString());
    // Runs the event loop until the message arrives, because the report may come after the
    // painting call has returned. The cells, in contrast, must be empty straight away.
    QTRY_COMPARE(fixture.messages.requests.size(), 1);
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::Stop);
    QVERIFY(!fixture.messages.requests[0].text.isEmpty());

    // Painting again while the lock is held reports nothing new.
    QCOMPARE(lastRowShown(grid()), QString());
    // Gives a second report time to arrive before the count. Without the wait the check could pass
    // simply because a late message was not there yet.
    QTest::qWait(50);
    QCOMPARE(fixture.messages.requests.size(), 1);

    // Nothing but the lock changes here. The same scrolling and painting now has to give the real
    // text, which shows that the grid tries the failed rows again and does not keep them as empty.
    lock.release();
    QCOMPARE(lastRowShown(grid()), lastRow);
    QTest::qWait(50);
    QCOMPARE(fixture.messages.requests.size(), 1);
    QVERIFY(windows().form5->isVisible());
}

// A right click on the results grid offers the two entries, with these very texts, and changes
// nothing by itself.
void ResultsWindowTest::contextMenuEntries()
{
    ProgramFixture fixture(TempDataFolder::Full, addProtocolResults);
    windows().form5->show();
    QVERIFY(QTest::qWaitForWindowExposed(windows().form5));
    TableCursor &results = *windows().form2->Table2;
    // Puts the cursor on the third record while openResultsMenu() clicks on the first row. The
    // check of the current row at the end thus proves that a right click does not move the cursor.
    results.moveTo(2);
    QMenu *menu = openResultsMenu();
    QVERIFY(menu);
    QStringList entries;
    for (QAction *action : menu->actions()) {
        entries << action->text();
        QVERIFY(action->isEnabled());
    }
    // Separators are actions too and have an empty text, so they appear in the list as QString().
    // This fixes the grouping as well as the order: ten entries with four separators between them.
    QCOMPARE(entries, (QStringList{QStringLiteral("Протокол обследования…"), QString(), SaveResultsEntry, ConclusionsEntry,
                                   QStringLiteral("Заключения с профилем в PDF…"), QString(), QStringLiteral("Профиль"),
                                   QStringLiteral("Сводка по подразделению"), QString(),
                                   QStringLiteral("Задать пароль психолога…"), QStringLiteral("Снять пароль психолога…"),
                                   QString(), QStringLiteral("Требуют внимания…"),
                                   QStringLiteral("К повторному обследованию…")}));
    menu->close();
    QCOMPARE(results.currentRow(), 2);
    QVERIFY(fixture.messages.requests.isEmpty());
}

// The cases differ in how the typed name and the chosen type combine. A known suffix wins over the
// type, in capitals too ("один.XLSX" is kept as typed); a missing or unknown one is completed, so
// "итоги.2026" with CSV becomes "итоги.2026.csv". The first header cell tells the formats apart: a
// caption in the workbook, the field name "F" in CSV.
void ResultsWindowTest::savingResults_data()
{
    QTest::addColumn<QString>("typed");   // the name typed in the save dialog
    QTest::addColumn<int>("type");        // the type chosen there: 0 the workbook, 1 CSV
    QTest::addColumn<QString>("written"); // the file that must appear
    QTest::addColumn<Preparation>("prepare");
    QTest::addColumn<ReadRows>("read");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<QStringList>("surnames"); // the rows, in order

    const QStringList all{"Иванов", "Петров", "Сидоров"};
    QTest::newRow("workbook") << "итоги" << 0 << "итоги.xlsx" << Preparation(noPreparation) << ReadRows(workbookRows)
                              << "Фамилия" << all;
    QTest::newRow("csv") << "итоги.csv" << 1 << "итоги.csv" << Preparation(noPreparation) << ReadRows(csvRows) << "F" << all;
    QTest::newRow("the typed suffix decides, not the type chosen")
        << "итоги.csv" << 0 << "итоги.csv" << Preparation(noPreparation) << ReadRows(csvRows) << "F" << all;
    QTest::newRow("another suffix gets the chosen type's") << "итоги.2026" << 1 << "итоги.2026.csv"
                                                           << Preparation(noPreparation) << ReadRows(csvRows) << "F" << all;
    QTest::newRow("only the record the grid shows") << "один.XLSX" << 0 << "один.XLSX"
                                                    << Preparation([] { showOnlyRecord(2); }) << ReadRows(workbookRows)
                                                    << "Фамилия" << QStringList{"Петров"};
}

void ResultsWindowTest::savingResults()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, written);
    QFETCH(Preparation, prepare);
    QFETCH(ReadRows, read);
    QFETCH(QString, firstCaption);
    QFETCH(QStringList, surnames);
    if (type == 0 && DocumentReaders::pythonWithOpenpyxl().isEmpty())
        QSKIP("python3-openpyxl is not installed");

    ProgramFixture fixture(TempDataFolder::Full, addProtocolResults);
    windows().form5->show();
    // Runs after the window is shown and before the menu is opened, so the export starts from the
    // grid as the user would have it at that moment.
    prepare();
    QTemporaryDir out;
    SaveDialogAnswer dialog(FileChooser::Choice{out.filePath(typed), type});
    chooseFromResultsMenu(SaveResultsEntry);

    QCOMPARE(dialog.requests.size(), 1);
    QCOMPARE(dialog.requests[0].types, (QStringList{WorkbookType, CsvType, SpssType, StataType}));
    QCOMPARE(dialog.requests[0].option, QStringLiteral("Время каждого ответа (столбцы T1…T165)"));
    const QString file = out.filePath(written);
    // The folder is new and hidden files are listed too, so this shows both that the file has the
    // right name and that no temporary file was left beside it.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{written});
    QCOMPARE(fixture.messages.texts(),
             QStringList{QStringLiteral("В файл «%1» записано результатов: %2.").arg(file).arg(surnames.size())});
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::None);

    const FileRows rows = read(file);
    QCOMPARE(rows.size(), 1 + surnames.size());
    const QStringList &header = rows[0];
    // 188 columns in both formats. 165 of them hold the answers, and the ones checked below are
    // found by their headers Q1, Q2, Q3 and Q165, not by position.
    QCOMPARE(header.size(), 23 + 165);
    QCOMPARE(header[0], firstCaption);
    // Questions 1, 2, 3 and 165 as each result's protocol answered them: 1 "Да", 0 "Нет", empty
    // when not asked or when the result has no protocol.
    const QMap<QString, QStringList> items{{"Иванов", {"1", "0", "", "1"}},
                                           {"Петров", {"0", "", "1", ""}},
                                           {"Сидоров", {"", "", "", ""}}};
    // Row 0 is the header, so result r stands in row r + 1. Equal row and header sizes are checked
    // first, because the lookups by header position are valid only then.
    for (int r = 0; r < surnames.size(); ++r) {
        const QStringList &row = rows[r + 1];
        QCOMPARE(row.size(), header.size());
        QCOMPARE(row[0], surnames[r]);
        const QStringList answered{row[header.indexOf("Q1")], row[header.indexOf("Q2")], row[header.indexOf("Q3")],
                                   row[header.indexOf("Q165")]};
        QCOMPARE(answered, items[surnames[r]]);
    }
}

void ResultsWindowTest::conclusionsPdf_data()
{
    QTest::addColumn<Preparation>("prepare");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("firstSurname");
    QTest::newRow("every result") << Preparation(noPreparation) << 3 << "Иванов";
    QTest::newRow("only the record the grid shows") << Preparation([] { showOnlyRecord(3); }) << 1 << "Сидоров";
}

// One page per result the grid shows, counted by pdfinfo.
void ResultsWindowTest::conclusionsPdf()
{
    QFETCH(Preparation, prepare);
    QFETCH(int, pages);
    QFETCH(QString, firstSurname);
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils is not installed");

    ProgramFixture fixture(TempDataFolder::Full, addProtocolResults);
    windows().form5->show();
    prepare();
    QTemporaryDir out;
    // The name is typed without a suffix; the file is then expected as "заключения.pdf", so the
    // completion of names is covered for this entry as well.
    SaveDialogAnswer dialog(FileChooser::Choice{out.filePath("заключения"), 0});
    chooseFromResultsMenu(ConclusionsEntry);

    QCOMPARE(dialog.requests.size(), 1);
    QCOMPARE(dialog.requests[0].types, QStringList{PdfType});
    const QString file = out.filePath("заключения.pdf");
    QCOMPARE(fixture.messages.texts(), QStringList{QStringLiteral("В файл «%1» записано заключений: %2.").arg(file).arg(pages)});
    // The grid must still show the same records after the export: a filter set beforehand stays,
    // and walking through the records for the pages must not leave a different one.
    QCOMPARE(windows().form5->DBGrid1->model()->rowCount(), pages);
    QCOMPARE(DocumentReaders::pdfPageCount(file), pages);
    // Reads the text of page 1 alone, written to standard output. The page count could be right
    // with the wrong records; the surname shows that the first page belongs to the first record
    // the grid shows.
    const QString firstPage = DocumentReaders::run("pdftotext", {"-f", "1", "-l", "1", file, "-"});
    QVERIFY2(firstPage.contains(firstSurname), qPrintable(firstPage));
}

// Three signals are spread over the kinds of export, so each signal and each writer is met once
// without a case for every combination.
void ResultsWindowTest::signalEndsTheProgramAndItsExport_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("signal");
    QTest::newRow("workbook, SIGTERM") << SaveResultsEntry << 0 << "r.xlsx" << SIGTERM;
    QTest::newRow("csv over an earlier file, SIGINT") << SaveResultsEntry << 1 << "r.csv" << SIGINT;
    QTest::newRow("conclusions, SIGHUP") << ConclusionsEntry << 0 << "c.pdf" << SIGHUP;
}

// A signal that arrives while the program writes a file: the writing stops as a cancel stops it
// (no file, an earlier one unchanged, no message), and the program's event loop ends with
// 128 + the signal.
void ResultsWindowTest::signalEndsTheProgramAndItsExport()
{
    QFETCH(QString, entry);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(int, signal);
    EndOnRequest::install();
    // The stop request belongs to the process, so it has to be forgotten on every way out of the
    // test, early failures included; otherwise later tests in the same run would begin with a stop
    // pending. Being declared before the fixture, the guard acts after the fixture is gone.
    const auto forget = qScopeGuard([] { StopRequest::forgetForTesting(); });

    ProgramFixture fixture(TempDataFolder::Full, addProtocolResults);
    windows().form5->show();
    QTemporaryDir out;
    const QString file = out.filePath(name);
    const QByteArray earlier = "an earlier file";
    {
        // The block closes the file, and so writes its contents out, before the export meets it.
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write(earlier);
    }
    SaveDialogAnswer dialog(FileChooser::Choice{file, type});
    int steps = 0;
    ProgressWatch watch([&](QProgressDialog &) {
        // raise() returns after the signal handler has run, so the request is already there when
        // the first step ends. Raising once is enough; further steps would only be counted, and
        // the check after the loop expects none.
        if (++steps == 1)
            ::raise(signal);
    });
    // The export has to run inside the event loop started on the next line, as in the real
    // program. Started directly, it would be over before there was a loop for the signal to end.
    QTimer::singleShot(0, [&] { chooseFromResultsMenu(entry); });
    // The exit code follows the shell's custom: SIGTERM is 15 and gives 143, SIGINT is 2 and gives
    // 130, SIGHUP is 1 and gives 129.
    QCOMPARE(QApplication::exec(), 128 + signal);

    QCOMPARE(steps, 1);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), earlier);
    QVERIFY(fixture.messages.requests.isEmpty());
}

// The type is the place in the dialog's list for that entry, so 0 means the workbook for the
// results but PDF for the conclusions. One case starts with a file of the same name, to see that a
// cancelled export does not touch it.
void ResultsWindowTest::cancelLeavesNoFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("earlierFile"); // a file of that name was there before
    QTest::newRow("workbook") << SaveResultsEntry << 0 << "r.xlsx" << false;
    QTest::newRow("csv over an earlier file") << SaveResultsEntry << 1 << "r.csv" << true;
    QTest::newRow("conclusions") << ConclusionsEntry << 0 << "c.pdf" << false;
}

// "Отмена" pressed in the progress window at its first step: no file, an earlier one unchanged,
// no message, and the progress window gone.
void ResultsWindowTest::cancelLeavesNoFile()
{
    QFETCH(QString, entry);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(bool, earlierFile);

    ProgramFixture fixture(TempDataFolder::Full, addProtocolResults);
    windows().form5->show();
    QTemporaryDir out;
    const QString file = out.filePath(name);
    const QByteArray earlier = "an earlier file";
    if (earlierFile) {
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write(earlier);
    }
    SaveDialogAnswer dialog(FileChooser::Choice{file, type});
    int steps = 0;
    QString label, cancelText, caption;
    bool shown = false;
    Qt::WindowModality modality = Qt::NonModal;
    // Does its work at the first step and merely counts later ones, so an export that ignored the
    // cancel would show up as a count above 1. The window's properties are noted here because it
    // is gone by the time they can be compared.
    ProgressWatch watch([&](QProgressDialog &progress) {
        if (++steps > 1)
            return;
        label = progress.labelText();
        caption = progress.windowTitle();
        shown = progress.isVisible();
        modality = progress.windowModality();
        QPushButton *cancel = progress.findChild<QPushButton *>();
        QVERIFY(cancel);
        cancelText = cancel->text();
        // The click is made from within the step, so the export finds the cancel as soon as the
        // observer returns and has no chance to finish first.
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    chooseFromResultsMenu(entry);

    QCOMPARE(steps, 1);
    QVERIFY(shown);
    // The same label is expected in all three cases, the conclusions included.
    QCOMPARE(label, QStringLiteral("Сохранение результатов…"));
    QCOMPARE(cancelText, QStringLiteral("Отмена"));
    QCOMPARE(caption, QStringLiteral("Устоянь"));
    QCOMPARE(modality, Qt::ApplicationModal);
    const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Hidden files are listed as well, so a half-written temporary file would be found here. What
    // may be left is the earlier file, where there was one.
    QCOMPARE(left, earlierFile ? QStringList{name} : QStringList{});
    if (earlierFile) {
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), earlier);
    }
    QVERIFY(fixture.messages.requests.isEmpty());
    // A progress window may still exist as a hidden object; what must not happen is that it stays
    // visible and blocks the program.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<QProgressDialog *>(window) && window->isVisible()));
}

using TargetOf = std::function<QString(const QString &out)>; // prepares and names the target
// The target is a function of the temporary folder, because that folder does not exist yet when
// the table is built. The function also sets up the obstacle, such as a folder bearing the file's
// name.
Q_DECLARE_METATYPE(TargetOf)

void ResultsWindowTest::unwritableTarget_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("type");
    QTest::addColumn<TargetOf>("target");
    QTest::addColumn<bool>("onlyOrdinaryUser"); // file permissions do not stop root
    QTest::newRow("workbook, no such folder") << SaveResultsEntry << 0
                                              << TargetOf([](const QString &out) { return out + "/нет/r.xlsx"; }) << false;
    QTest::newRow("csv, the name is a folder") << SaveResultsEntry << 1 << TargetOf([](const QString &out) {
        QDir(out).mkdir("r.csv");
        return out + "/r.csv";
    }) << false;
    // /sys takes no new files from anyone, root included, so this case needs no skip, unlike the
    // read-only folder, whose permissions root is free to ignore.
    QTest::newRow("conclusions, a file system no one writes to") << ConclusionsEntry << 0
                                                                 << TargetOf([](const QString &) { return QStringLiteral("/sys/c.pdf"); })
                                                                 << false;
    QTest::newRow("workbook, a read-only folder") << SaveResultsEntry << 0 << TargetOf([](const QString &out) {
        QDir(out).mkdir("ro");
        QFile::setPermissions(out + "/ro", QFile::ReadOwner | QFile::ExeOwner);
        return out + "/ro/r.xlsx";
    }) << true;
}

// A target that cannot be written: the reason in a Russian error box, and no file anywhere.
void ResultsWindowTest::unwritableTarget()
{
    QFETCH(QString, entry);
    QFETCH(int, type);
    QFETCH(TargetOf, target);
    QFETCH(bool, onlyOrdinaryUser);
    if (onlyOrdinaryUser && geteuid() == 0)
        QSKIP("file permissions do not stop this user from writing");

    ProgramFixture fixture(TempDataFolder::Full, addProtocolResults);
    windows().form5->show();
    QTemporaryDir out;
    // Has to come before the listing below: the obstacle it creates must be part of the "before"
    // state, or the comparison at the end would report it as left by the export.
    const QString file = target(out.path());
    const QFileInfo folder(QFileInfo(file).absolutePath());
    const QStringList before = folder.exists() ? QDir(folder.filePath()).entryList(QDir::AllEntries | QDir::Hidden) : QStringList{};
    SaveDialogAnswer dialog(FileChooser::Choice{file, type});
    chooseFromResultsMenu(entry);

    QCOMPARE(fixture.messages.requests.size(), 1);
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::Stop);
    const QString text = fixture.messages.requests[0].text;
    // The message is checked up to the colon. The reason that follows differs with the obstacle,
    // so it is left open and printed if the check fails.
    QVERIFY2(text.startsWith(QStringLiteral("Не удалось записать файл «%1»: ").arg(file)), qPrintable(text));
    // Asks for a file and not just for existence, because in one case the path does exist, as a
    // folder.
    QVERIFY(!QFileInfo(file).isFile());
    if (folder.exists())
        QCOMPARE(QDir(folder.filePath()).entryList(QDir::AllEntries | QDir::Hidden), before);
    // Gives the owner the write permission back before QTemporaryDir clears the folder away. In
    // the other cases there is no such folder and the call changes nothing.
    QFile::setPermissions(out.path() + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ResultsWindowTest::nothingToSave_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("results") << SaveResultsEntry;
    QTest::newRow("conclusions") << ConclusionsEntry;
}

// An empty grid: a plain message, and no save dialog.
void ResultsWindowTest::nothingToSave()
{
    QFETCH(QString, entry);
    ProgramFixture fixture;
    windows().form5->show();
    // Answers with no choice if a dialog should open after all, but the real purpose is the list
    // of requests: it has to stay empty, which shows that the check for records comes before the
    // dialog.
    SaveDialogAnswer dialog(std::nullopt);
    chooseFromResultsMenu(entry);
    QCOMPARE(fixture.messages.texts(), QStringList{QStringLiteral("Нет результатов для сохранения.")});
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::None);
    QVERIFY(dialog.requests.isEmpty());
}

// Each case starts from Иванов, Петров, Сидоров with Петров current. An added result or the
// removal of another one leaves Петров current; when Петров is removed, Сидоров moves up into the
// second row and becomes current, with its note.
void ResultsWindowTest::showingAgainShowsOtherWriters_data()
{
    QTest::addColumn<OtherWriter>("change");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("currentNote");
    QTest::addColumn<QString>("lastRow");
    // Builds the change for a given surname. The surname is captured by value, because the change
    // runs in the test, long after this call has ended.
    const auto removes = [](const QString &surname) {
        return OtherWriter([surname](const QString &db) { SqlHelpers::exec(db, "DELETE FROM Result WHERE F = ?", {surname}); });
    };
    QTest::newRow("a result added") << OtherWriter([](const QString &db) {
        SqlHelpers::exec(db, "INSERT INTO Result (F, I, O, CH, DAT) VALUES ('Новый', 'Нил', 'Ильич', '1', '2026-05-05')");
    }) << 4 << "Петров" << "второе" << "Новый";
    QTest::newRow("another result removed") << removes("Сидоров") << 2 << "Петров" << "второе" << "Петров";
    QTest::newRow("the current result removed") << removes("Петров") << 2 << "Сидоров" << "третье" << "Сидоров";
}

// Another seat or program changes the results while the window is hidden: shown again, the
// window shows the change, and the current record stays where it still exists.
void ResultsWindowTest::showingAgainShowsOtherWriters()
{
    QFETCH(OtherWriter, change);
    QFETCH(int, rows);
    QFETCH(QString, current);
    QFETCH(QString, currentNote);
    QFETCH(QString, lastRow);

    ProgramFixture fixture(TempDataFolder::Full, addProtocolResults);
    Form5 *form = windows().form5;
    form->show();
    TableCursor &results = *windows().form2->Table2;
    // Row 1 is Петров. Choosing the middle record makes a difference visible: falling back to the
    // first or the last record on showing again would give another surname.
    results.moveTo(1);
    form->hide();
    change(fixture.folder.databaseFile()); // a connection of its own
    form->show();

    QCOMPARE(form->DBGrid1->model()->rowCount(), rows);
    QCOMPARE(results.fieldText(QStringLiteral("F")), current);
    // Compares the grid's selected row with the expected surname separately from the cursor above,
    // since the two could each be right or wrong after the table is read again.
    QCOMPARE(form->DBGrid1->model()->index(form->DBGrid1->currentIndex().row(), 0).data().toString(), current);
    QCOMPARE(form->DBEdit1->text(), currentNote);
    QCOMPARE(lastRowShown(form->DBGrid1), lastRow);
    QVERIFY(fixture.messages.requests.isEmpty());
}

// Supplies main() with a QApplication and runs the slots in one process. State shared by the
// process, such as the dialog responder or the stop request, therefore lasts from one test to the
// next unless it is reset. The moc file is included after it because the class with Q_OBJECT is
// defined in this source file.
QTEST_MAIN(ResultsWindowTest)
#include "tst_resultswindow.moc"
