// The results window: its layout, the grid over the result cursor with the note box, the tool-bar
// routes, the end of the run, and "Заключение" without records or without the table.
#include "DataEdit.h"
#include "DataGrid.h"
#include "ErrorReporting.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "StoreError.h"
#include "TableCursor.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit8.h"
#include "Unit9.h"
#include "Windows.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

void addResult(const QString &surname, const QString &note, int lieScore = 5)
{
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
    explicit ExclusiveLock(const QString &databaseFile)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(databaseFile);
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")))
            qFatal("cannot lock %s: %s", qPrintable(databaseFile), qPrintable(db.lastError().text()));
    }
    ~ExclusiveLock() { release(); }

    void release()
    {
        if (!QSqlDatabase::contains(Name))
            return;
        {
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
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->grab();
    return grid->model()->index(grid->model()->rowCount() - 1, 0).data().toString();
}

} // namespace

Q_DECLARE_METATYPE(GridOf)
Q_DECLARE_METATYPE(WindowOf)

class ResultsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void windowLayout();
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
};

void ResultsWindowTest::windowLayout()
{
    ProgramFixture fixture;
    Form5 *form = windows().form5;
    QCOMPARE(form->windowTitle(), QStringLiteral("Обработка результатов"));
    QCOMPARE(form->size(), QSize(806, 248));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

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
    QCOMPARE(grid->model()->columnCount(), 11);
    QCOMPARE(grid->cursorModel()->columns().at(index).caption, caption);
    // Field names are told apart without regard to letter case, as the database does.
    QCOMPARE(grid->cursorModel()->columns().at(index).field.toUpper(), field.toUpper());
    QCOMPARE(grid->model()->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString(), caption);
    QHeaderView *header = grid->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(index), QHeaderView::Interactive);
    if (width > 0) {
        QCOMPARE(header->sectionSize(index), width);
    } else {
        // At least the caption plus 4 pixels, and at least the field's display width plus 4.
        QVERIFY(header->sectionSize(index) >= header->fontMetrics().horizontalAdvance(caption) + 4);
        QVERIFY(header->sectionSize(index) >= 11 * grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 4);
    }
}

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
    QVERIFY(!button->icon().pixmap(16, 16).isNull());
    QVERIFY(button->font().bold());
    // Side by side, left to right in the tool bar's order.
    const int firstLeft = toolButton(QStringLiteral("ToolButton2"))->x();
    QCOMPARE(button->x(), firstLeft + position * 159);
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
    QVERIFY(QTest::qWaitForWindowExposed(form));
    TableCursor &results = *windows().form2->Table2;
    QCOMPARE(form->DBGrid1->model()->rowCount(), 3);

    const QRect second = form->DBGrid1->visualRect(form->DBGrid1->model()->index(1, 0));
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(results.currentRow(), 1);
    QCOMPARE(form->DBEdit1->text(), QStringLiteral("второе примечание"));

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
    ProgramFixture fixture(TempDataFolder::Full,
                           [](const QString &databaseFile) { SqlHelpers::fillResults(databaseFile, 3); });
    QAbstractItemModel *model = windows().form5->DBGrid1->model();
    const auto marker = [model](int row) { return model->headerData(row, Qt::Vertical).toString(); };
    QCOMPARE(marker(0), QStringLiteral("▶"));
    QCOMPARE(marker(1), QString());
    windows().form5->DBGrid1->selectRow(2);
    QCOMPARE(marker(0), QString());
    QCOMPARE(marker(2), QStringLiteral("▶"));
}

// After an examination the new record is in the grid and current.
void ResultsWindowTest::newRecordIsCurrent()
{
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
    QVERIFY(height >= 421 - 40 && height <= 421 + 40);
    // Nothing else happens afterwards: the results window stays.
    QVERIFY(windows().form5->isVisible());
    QVERIFY(!windows().form4->isVisible());
}

void ResultsWindowTest::closingEndsRunWithStartWindowHidden()
{
    ProgramFixture fixture;
    Form1 *start = windows().form1;
    start->show();
    QVERIFY(QTest::qWaitForWindowExposed(start));
    QTest::mouseClick(start->SpeedButton3, Qt::LeftButton); // "Обработка"
    QVERIFY(!start->isVisible());
    QVERIFY(windows().form5->isVisible());

    QSignalSpy runEnded(start, &Form1::runEnded);
    windows().form5->close();
    QCOMPARE(runEnded.count(), 1);
    QVERIFY(!windows().form5->isVisible());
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
    try {
        results.recordCount();
    } catch (const StoreError &error) {
        storeError = error.text();
    }
    QVERIFY(!storeError.isEmpty());

    windows().form5->show();
    QTest::mouseClick(windows().form5->ToolButton1, Qt::LeftButton);
    QCOMPARE(fixture.messages.requests.size(), 1);
    QCOMPARE(fixture.messages.requests.first().icon, MessageBoxes::Icon::Stop);
    QCOMPARE(fixture.messages.requests.first().text, ErrorReporting::withFullStop(storeError));
    QCOMPARE(windows().form6->previewWindow(), nullptr);
    QVERIFY(!results.isFiltered());
}




void ResultsWindowTest::lockedDatabaseWhileScrolling_data()
{
    QTest::addColumn<QString>("fill");
    QTest::addColumn<GridOf>("grid");
    QTest::addColumn<QString>("lastRow");
    constexpr int Rows = 3000;
    QTest::newRow("results grid") << QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Result (F, I, O, CH, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, KPSten, MNSten) "
        "SELECT 'Фамилия' || i, 'Имя', 'Отчество', '1', '2026-01-15', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 FROM n").arg(Rows)
                                  << GridOf([] { return windows().form5->DBGrid1; })
                                  << QStringLiteral("Фамилия%1").arg(Rows);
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
    QVERIFY(fixture.messages.requests.isEmpty());
    windows().form5->show();

    ExclusiveLock lock(fixture.folder.databaseFile());
    QCOMPARE(lastRowShown(grid()), QString());
    QTRY_COMPARE(fixture.messages.requests.size(), 1);
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::Stop);
    QVERIFY(!fixture.messages.requests[0].text.isEmpty());

    // Painting again while the lock is held reports nothing new.
    QCOMPARE(lastRowShown(grid()), QString());
    QTest::qWait(50);
    QCOMPARE(fixture.messages.requests.size(), 1);

    lock.release();
    QCOMPARE(lastRowShown(grid()), lastRow);
    QTest::qWait(50);
    QCOMPARE(fixture.messages.requests.size(), 1);
    QVERIFY(windows().form5->isVisible());
}

QTEST_MAIN(ResultsWindowTest)
#include "tst_resultswindow.moc"
