// The examinee register window: its two modes, adding and deleting people, the note view, the
// Esc key and close box, and other writers' changes showing each time the window is shown.
#include "app/Windows.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataGrid.h"
#include "ui/controls/DataMemo.h"
#include "ui/look/MessageBoxes.h"
#include "ui/controls/SpeedButton.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit4.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

namespace {

using GuiHelpers::addPerson;
using GuiHelpers::typeText;
using GuiHelpers::whileModal;

const QString PersonIncomplete = QStringLiteral("Не вписаны обязательные сведения об обследуемом");
const QString DeleteQuestion = QStringLiteral("Удалить текущюю запись об обследуемом");
const QString NotDeleted = QStringLiteral("Запись НЕ будет удалятся");
const QString DeleteFailed = QStringLiteral("Ошибка удаления ");

struct Person
{
    QVariant F, I, O, CH, Prim;
};

// The register as stored in the database file, read through a connection of its own.
QList<Person> storedRegister(const QString &databaseFile)
{
    QList<Person> people;
    const QString name = QStringLiteral("register-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT F, I, O, CH, Prim FROM FIO ORDER BY rowid"));
            while (query.next())
                people.append({query.value(0), query.value(1), query.value(2), query.value(3), query.value(4)});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return people;
}

Form4 *registerWindow() { return windows().form4; }

// A control of the register window (or the window itself), found once the windows exist.
using ControlOf = std::function<QWidget *(Form4 *form)>;
const ControlOf Grid = [](Form4 *form) { return form->DBGrid1; };
const ControlOf Note = [](Form4 *form) { return form->DBMemo1; };

// How the register window is opened: in selection or in adding mode.
using Opening = std::function<void(Form4 *form)>;
const Opening ForSelection = [](Form4 *form) { form->ShowForSelection(); };
const Opening ForAdding = [](Form4 *form) { form->ShowForAdding(); };

// How the user ends the real question box.
using BoxEnding = std::function<void(QMessageBox *box)>;

void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            button->click();
}
TableCursor *registerCursor() { return windows().form1->Table1; }

void addTwoPeople()
{
    addPerson(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("12345"));
    addPerson(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"), QStringLiteral("54321"),
              QStringLiteral("годен"));
}

QList<QLineEdit *> inputBoxes()
{
    Form4 *form = registerWindow();
    return {form->Edit1, form->Edit2, form->Edit3, form->Edit4};
}

QList<QWidget *> addingControls()
{
    Form4 *form = registerWindow();
    return {form->Panel1, form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->SpeedButton1, form->SpeedButton2};
}

QRect inWindow(QWidget *control)
{
    return QRect(control->mapTo(registerWindow(), QPoint(0, 0)), control->size());
}

// A change another seat or program makes to the database while the window is hidden.
using OtherWriter = std::function<void(const QString &databaseFile)>;

} // namespace

Q_DECLARE_METATYPE(BoxEnding)
Q_DECLARE_METATYPE(OtherWriter)
Q_DECLARE_METATYPE(ControlOf)
Q_DECLARE_METATYPE(Opening)

class RegisterWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void selectionModeShowsGridAndNoteOnly();
    void addingModeShowsEverything();
    void inputBoxesSayWhatBelongsInThem();
    void escClosesWindowFromAnyControl_data();
    void escClosesWindowFromAnyControl();

    void addingRefusesBlankBoxes_data();
    void addingRefusesBlankBoxes();
    void addingStoresTextExactlyAsTyped();
    void addingSamePersonTwiceMakesTwoRecords();
    void addingFailureKeepsTheBoxes();
    void inputBoxLimits();
    void typedTextStaysWhileWindowClosed();

    void deleting_data();
    void deleting();
    void deletingOnEmptyRegisterFails();
    void deletingWithClosedTableFails();

    void noteSavedWhenGridMoves();
    void noteSavedWhenClosedByCloseBox();
    void noteAbandonedByEsc_data();
    void noteAbandonedByEsc();
    void noteStaysPendingOnEscFromInputBox();

    void showingAgainShowsOtherWriters_data();
    void showingAgainShowsOtherWriters();
    void deletingPersonDeletedElsewhere();
    void noteOverPersonChangedElsewhere_data();
    void noteOverPersonChangedElsewhere();
};

void RegisterWindowTest::layout()
{
    ProgramFixture fixture;
    Form4 *form = registerWindow();
    QCOMPARE(form->windowTitle(), QStringLiteral("Обследуемые лица"));
    QVERIFY(!(form->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(form->DBGrid1->geometry(), QRect(0, 0, 469, 217));
    QCOMPARE(form->Label1->text(), QStringLiteral("Примечание :"));
    QCOMPARE(form->Label1->pos(), QPoint(4, 228));
    QCOMPARE(form->Label1->font().pixelSize(), 13);
    QVERIFY(form->Label1->font().bold());
    QVERIFY(form->Label1->font().underline());
    QCOMPARE(form->DBMemo1->geometry(), QRect(0, 248, 469, 69));
    QCOMPARE(form->Panel1->geometry(), QRect(0, 324, 469, 69));
    QCOMPARE(inWindow(form->Edit1), QRect(4, 328, 121, 21));
    QCOMPARE(inWindow(form->Edit2), QRect(136, 328, 121, 21));
    QCOMPARE(inWindow(form->Edit3), QRect(268, 328, 121, 21));
    QCOMPARE(inWindow(form->Edit4), QRect(404, 328, 61, 21));
    QCOMPARE(inWindow(form->SpeedButton2), QRect(236, 360, 105, 25));
    QCOMPARE(inWindow(form->SpeedButton1), QRect(360, 360, 105, 25));
    QCOMPARE(form->SpeedButton1->text(), QStringLiteral("Добавить"));
    QCOMPARE(form->SpeedButton2->text(), QStringLiteral("Удалить"));
    QVERIFY(!form->SpeedButton1->glyph().isNull());
    QVERIFY(!form->SpeedButton2->glyph().isNull());

    const QAbstractItemModel *model = form->DBGrid1->model();
    QCOMPARE(model->columnCount(), 4);
    const QStringList captions{"Фамилия", "Имя", "Отчество", "№ В/Ч"};
    for (int column = 0; column < 4; ++column)
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), captions[column]);
    QCOMPARE(&form->DBGrid1->cursor(), registerCursor());
}

void RegisterWindowTest::selectionModeShowsGridAndNoteOnly()
{
    ProgramFixture fixture;
    addTwoPeople();
    registerCursor()->moveTo(0);
    Form4 *form = registerWindow();
    bool checked = false;
    whileModal(form, [&] {
        QVERIFY(form->isVisible());
        QVERIFY(form->isModal());
        QCOMPARE(form->height(), Form4::SelectionHeight - Form4::FrameHeight); // 321: the panel at 324 is cut off
        QCOMPARE(form->width(), 469);
        QVERIFY(form->DBGrid1->isVisible());
        QVERIFY(form->DBMemo1->isVisible());
        for (QWidget *control : addingControls())
            QVERIFY2(!control->isVisible(), qPrintable(control->objectName()));
        // The note is shown but cannot be changed.
        QVERIFY(form->DBMemo1->isReadOnly());
        QCOMPARE(form->DBMemo1->toPlainText(), QString());
        QTest::keyClick(form->DBGrid1, Qt::Key_Down);
        QCOMPARE(registerCursor()->currentRow(), 1);
        QCOMPARE(form->DBMemo1->toPlainText(), QStringLiteral("годен"));
        typeText(form->DBMemo1, QStringLiteral("xyz"));
        QCOMPARE(form->DBMemo1->toPlainText(), QStringLiteral("годен"));
        QCOMPARE(registerCursor()->state(), TableCursor::State::Browse);
        checked = true;
    });
    form->ShowForSelection();
    QVERIFY(checked);
    QVERIFY(!form->isVisible());
    QCOMPARE(storedRegister(fixture.folder.databaseFile())[1].Prim.toString(), QStringLiteral("годен"));
    QVERIFY(fixture.messages.texts().isEmpty());
}

void RegisterWindowTest::addingModeShowsEverything()
{
    ProgramFixture fixture;
    Form4 *form = registerWindow();
    bool checked = false;
    // Selection first, then adding: the second mode fully replaces the first.
    whileModal(form, [] {});
    form->ShowForSelection();
    whileModal(form, [&] {
        QVERIFY(form->isModal());
        QCOMPARE(form->height(), Form4::AddingHeight - Form4::FrameHeight); // the designed 394
        QCOMPARE(form->width(), 469);
        QVERIFY(form->DBGrid1->isVisible());
        QVERIFY(form->DBMemo1->isVisible());
        for (QWidget *control : addingControls())
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        QVERIFY(!form->DBMemo1->isReadOnly());
        checked = true;
    });
    form->ShowForAdding();
    QVERIFY(checked);
}

// Each box names what belongs in it, and the grid's column for it stands right above it: the
// column begins where its box begins (the first one after the row marker) and ends where the
// next box begins (the last one where its box ends), on the shown window.
void RegisterWindowTest::inputBoxesSayWhatBelongsInThem()
{
    ProgramFixture fixture;
    addTwoPeople();
    Form4 *form = registerWindow();
    const QStringList placeholders{"Фамилия", "Имя", "Отчество", "№ В/Ч"};
    QList<QRect> columns, boxes;
    QStringList shownPlaceholders, captions;
    whileModal(form, [&] {
        DataGrid *grid = form->DBGrid1;
        for (int column = 0; column < 4; ++column) {
            const QPoint left = grid->viewport()->mapTo(form, QPoint(grid->columnViewportPosition(column), 0));
            columns << QRect(left, QSize(grid->columnWidth(column), 1));
            boxes << inWindow(inputBoxes()[column]);
            shownPlaceholders << inputBoxes()[column]->placeholderText();
            captions << grid->model()->headerData(column, Qt::Horizontal).toString();
        }
    });
    form->ShowForAdding();
    QCOMPARE(shownPlaceholders, placeholders);
    QCOMPARE(captions, placeholders);
    QCOMPARE(boxes[0], QRect(4, 328, 121, 21));
    for (int column = 0; column < 4; ++column) {
        const int expectedRight = column < 3 ? boxes[column + 1].left() : boxes[column].right() + 1;
        QVERIFY2(columns[column].left() < boxes[column].center().x(), qPrintable(QString::number(column)));
        QCOMPARE(columns[column].left() + columns[column].width(), expectedRight);
    }
    for (int column = 1; column < 4; ++column)
        QCOMPARE(columns[column].left(), boxes[column].left());
}

void RegisterWindowTest::escClosesWindowFromAnyControl_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<ControlOf>("control");
    const ControlOf window = [](Form4 *form) { return form; };
    QTest::newRow("selection, grid") << ForSelection << Grid;
    QTest::newRow("selection, note") << ForSelection << Note;
    QTest::newRow("selection, window") << ForSelection << window;
    QTest::newRow("adding, grid") << ForAdding << Grid;
    QTest::newRow("adding, note") << ForAdding << Note;
    QTest::newRow("adding, surname box") << ForAdding << ControlOf([](Form4 *form) { return form->Edit1; });
    QTest::newRow("adding, unit box") << ForAdding << ControlOf([](Form4 *form) { return form->Edit4; });
}

void RegisterWindowTest::escClosesWindowFromAnyControl()
{
    QFETCH(Opening, opening);
    QFETCH(ControlOf, control);
    ProgramFixture fixture;
    addTwoPeople();
    Form4 *form = registerWindow();
    bool closedByEsc = false;
    whileModal(form, [&] {
        QTest::keyClick(control(form), Qt::Key_Escape);
        closedByEsc = !form->isVisible();
    });
    opening(form);
    QVERIFY(closedByEsc);
    QVERIFY(fixture.messages.texts().isEmpty());
}

void RegisterWindowTest::addingRefusesBlankBoxes_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("all empty") << QStringList{"", "", "", ""};
    QTest::newRow("surname three blanks") << QStringList{"   ", "Иван", "Иванович", "12345"};
    QTest::newRow("surname tab") << QStringList{"\t", "Иван", "Иванович", "12345"};
    QTest::newRow("first name empty") << QStringList{"Иванов", "", "Иванович", "12345"};
    QTest::newRow("patronymic control characters") << QStringList{"Иванов", "Иван", "\r\n\x01", "12345"};
    QTest::newRow("unit blanks and tab") << QStringList{"Иванов", "Иван", "Иванович", " \t "};
}

void RegisterWindowTest::addingRefusesBlankBoxes()
{
    QFETCH(QStringList, boxes);
    ProgramFixture fixture;
    Form4 *form = registerWindow();
    QStringList afterwards;
    whileModal(form, [&] {
        for (int index = 0; index < 4; ++index)
            inputBoxes()[index]->setText(boxes[index]);
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        for (QLineEdit *box : inputBoxes())
            afterwards << box->text();
    });
    form->ShowForAdding();
    QCOMPARE(fixture.messages.texts(), QStringList{PersonIncomplete});
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::None);
    QCOMPARE(fixture.messages.requests[0].caption, QStringLiteral("Устоянь"));
    QCOMPARE(afterwards, boxes);
    QCOMPARE(registerCursor()->recordCount(), 0);
    QVERIFY(storedRegister(fixture.folder.databaseFile()).isEmpty());
}

void RegisterWindowTest::addingStoresTextExactlyAsTyped()
{
    ProgramFixture fixture;
    addTwoPeople();
    Form4 *form = registerWindow();
    int currentAfterAdding = -1;
    int gridRowAfterAdding = -2;
    QStringList boxesAfterAdding;
    QString noteAfterAdding = QStringLiteral("?");
    QWidget *focusAfterAdding = nullptr;
    whileModal(form, [&] {
        typeText(form->Edit1, QStringLiteral("  Сидоров "));
        typeText(form->Edit2, QStringLiteral("Сидор"));
        typeText(form->Edit3, QStringLiteral("Сидорович  "));
        typeText(form->Edit4, QStringLiteral(" 0042"));
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        currentAfterAdding = registerCursor()->currentRow();
        gridRowAfterAdding = form->DBGrid1->currentIndex().row();
        for (QLineEdit *box : inputBoxes())
            boxesAfterAdding << box->text();
        noteAfterAdding = form->DBMemo1->toPlainText();
        focusAfterAdding = form->focusWidget();
    });
    form->ShowForAdding();
    QVERIFY(fixture.messages.texts().isEmpty());
    const QList<Person> stored = storedRegister(fixture.folder.databaseFile());
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[2].F.toString(), QStringLiteral("  Сидоров "));
    QCOMPARE(stored[2].I.toString(), QStringLiteral("Сидор"));
    QCOMPARE(stored[2].O.toString(), QStringLiteral("Сидорович  "));
    QCOMPARE(stored[2].CH.toString(), QStringLiteral(" 0042"));
    QVERIFY(stored[2].Prim.isNull());
    // The new person is current and selected; the boxes and the note are empty, ready for the
    // next person, with the focus in the surname box.
    QCOMPARE(currentAfterAdding, 2);
    QCOMPARE(gridRowAfterAdding, 2);
    QCOMPARE(boxesAfterAdding, (QStringList{"", "", "", ""}));
    QCOMPARE(noteAfterAdding, QString());
    QCOMPARE(focusAfterAdding, form->Edit1);
}

void RegisterWindowTest::addingSamePersonTwiceMakesTwoRecords()
{
    ProgramFixture fixture;
    Form4 *form = registerWindow();
    whileModal(form, [&] {
        for (int round = 0; round < 2; ++round) {
            typeText(form->Edit1, QStringLiteral("Иванов"));
            typeText(form->Edit2, QStringLiteral("Иван"));
            typeText(form->Edit3, QStringLiteral("Иванович"));
            typeText(form->Edit4, QStringLiteral("12345"));
            QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        }
    });
    form->ShowForAdding();
    QVERIFY(fixture.messages.texts().isEmpty());
    const QList<Person> stored = storedRegister(fixture.folder.databaseFile());
    QCOMPARE(stored.size(), 2);
    for (const Person &person : stored) {
        QCOMPARE(person.F.toString(), QStringLiteral("Иванов"));
        QCOMPARE(person.CH.toString(), QStringLiteral("12345"));
    }
    QCOMPARE(registerCursor()->currentRow(), 1);
}

void RegisterWindowTest::addingFailureKeepsTheBoxes()
{
    // With the register table closed the append fails: the general error reporting shows it,
    // and the boxes keep what was typed.
    ProgramFixture fixture;
    registerCursor()->close();
    Form4 *form = registerWindow();
    QStringList afterwards;
    whileModal(form, [&] {
        typeText(form->Edit1, QStringLiteral("Иванов"));
        typeText(form->Edit2, QStringLiteral("Иван"));
        typeText(form->Edit3, QStringLiteral("Иванович"));
        typeText(form->Edit4, QStringLiteral("12345"));
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        for (QLineEdit *box : inputBoxes())
            afterwards << box->text();
    });
    form->ShowForAdding();
    QCOMPARE(fixture.messages.requests.size(), 1);
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::Stop);
    QVERIFY(fixture.messages.requests[0].text.contains(QStringLiteral("FIO")));
    QCOMPARE(afterwards, (QStringList{"Иванов", "Иван", "Иванович", "12345"}));
    QVERIFY(storedRegister(fixture.folder.databaseFile()).isEmpty());
}

void RegisterWindowTest::inputBoxLimits()
{
    ProgramFixture fixture;
    Form4 *form = registerWindow();
    const QString long25 = QStringLiteral("Абвгдежзийклмнопрстуфхцч");
    const QString long40 = QString(40, QLatin1Char('7'));
    whileModal(form, [&] {
        typeText(form->Edit1, long25 + "X");
        typeText(form->Edit2, long25);
        typeText(form->Edit3, long25);
        typeText(form->Edit4, long40);
    });
    form->ShowForAdding();
    QCOMPARE(form->Edit1->text(), long25.left(20));
    QCOMPARE(form->Edit2->text(), long25.left(20));
    QCOMPARE(form->Edit3->text(), long25.left(20));
    QCOMPARE(form->Edit4->text(), long40);
}

void RegisterWindowTest::typedTextStaysWhileWindowClosed()
{
    ProgramFixture fixture;
    Form4 *form = registerWindow();
    whileModal(form, [&] {
        typeText(form->Edit1, QStringLiteral("Иванов"));
        typeText(form->Edit4, QStringLiteral("12345"));
    });
    form->ShowForAdding();
    whileModal(form, [] {});
    form->ShowForSelection();
    QStringList seen;
    whileModal(form, [&] {
        for (QLineEdit *box : inputBoxes())
            seen << box->text();
    });
    form->ShowForAdding();
    QCOMPARE(seen, (QStringList{"Иванов", "", "", "12345"}));
    QCOMPARE(registerCursor()->recordCount(), 0);
}

// Every way of ending the real question box: only Yes (its button, or Enter on the default
// button) deletes; the No button, Esc and the close box count as No.
void RegisterWindowTest::deleting_data()
{
    QTest::addColumn<BoxEnding>("ending");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes button") << BoxEnding([](QMessageBox *box) { clickButton(box, QStringLiteral("&Yes")); })
                                << true;
    QTest::newRow("Enter takes the default")
        << BoxEnding([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }) << true;
    QTest::newRow("No button") << BoxEnding([](QMessageBox *box) { clickButton(box, QStringLiteral("&No")); })
                               << false;
    QTest::newRow("Esc") << BoxEnding([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }) << false;
    QTest::newRow("closing the box") << BoxEnding([](QMessageBox *box) { box->close(); }) << false;
}

void RegisterWindowTest::deleting()
{
    QFETCH(BoxEnding, ending);
    QFETCH(bool, deleted);
    ProgramFixture fixture;
    addTwoPeople();
    registerCursor()->moveTo(0);
    fixture.messages.realQuestionBoxes = true;
    Form4 *form = registerWindow();
    int gridRows = -1;
    QString noteShown;
    bool ended = false;
    whileModal(form, [&] {
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
            QCOMPARE(box->text(), DeleteQuestion);
            QCOMPARE(box->icon(), QMessageBox::Warning);
            ending(box);
            ended = true;
        });
        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        gridRows = form->DBGrid1->model()->rowCount();
        noteShown = form->DBMemo1->toPlainText();
    });
    form->ShowForAdding();

    QVERIFY(ended);
    QCOMPARE(fixture.messages.requests.size(), deleted ? 1 : 2);
    const MessageBoxes::Request question = fixture.messages.requests[0];
    QCOMPARE(question.text, DeleteQuestion);
    QCOMPARE(question.caption, QStringLiteral("Warning"));
    QCOMPARE(question.icon, MessageBoxes::Icon::Warning);
    QVERIFY(question.yesNo);
    const QList<Person> stored = storedRegister(fixture.folder.databaseFile());
    if (deleted) {
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].F.toString(), QStringLiteral("Петров"));
        QCOMPARE(gridRows, 1);
        QCOMPARE(noteShown, QStringLiteral("годен"));
    } else {
        QCOMPARE(fixture.messages.texts()[1], NotDeleted);
        QCOMPARE(fixture.messages.requests[1].icon, MessageBoxes::Icon::None);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(gridRows, 2);
        QCOMPARE(registerCursor()->currentRow(), 0);
    }
}

void RegisterWindowTest::deletingOnEmptyRegisterFails()
{
    ProgramFixture fixture;
    Form4 *form = registerWindow();
    whileModal(form, [&] { QTest::mouseClick(form->SpeedButton2, Qt::LeftButton); });
    form->ShowForAdding();
    QCOMPARE(fixture.messages.texts(), (QStringList{DeleteQuestion, DeleteFailed}));
    QCOMPARE(fixture.messages.requests[1].icon, MessageBoxes::Icon::None);
    QVERIFY(fixture.messages.texts()[1].endsWith(QLatin1Char(' ')));
}

void RegisterWindowTest::deletingWithClosedTableFails()
{
    ProgramFixture fixture;
    addTwoPeople();
    registerCursor()->close();
    Form4 *form = registerWindow();
    whileModal(form, [&] { QTest::mouseClick(form->SpeedButton2, Qt::LeftButton); });
    form->ShowForAdding();
    QCOMPARE(fixture.messages.texts(), (QStringList{DeleteQuestion, DeleteFailed}));
    QCOMPARE(storedRegister(fixture.folder.databaseFile()).size(), 2);
}

void RegisterWindowTest::noteSavedWhenGridMoves()
{
    ProgramFixture fixture;
    addTwoPeople();
    registerCursor()->moveTo(0);
    Form4 *form = registerWindow();
    bool pendingBeforeMove = false;
    QVariant storedBeforeMove;
    whileModal(form, [&] {
        typeText(form->DBMemo1, QStringLiteral("к отбору"));
        pendingBeforeMove = registerCursor()->state() == TableCursor::State::Edit;
        storedBeforeMove = storedRegister(fixture.folder.databaseFile())[0].Prim;
        QTest::keyClick(form->DBGrid1, Qt::Key_Down);
    });
    form->ShowForAdding();
    QVERIFY(pendingBeforeMove);
    QVERIFY(storedBeforeMove.isNull());
    const QList<Person> stored = storedRegister(fixture.folder.databaseFile());
    QCOMPARE(stored[0].Prim.toString(), QStringLiteral("к отбору"));
    QCOMPARE(stored[1].Prim.toString(), QStringLiteral("годен"));
    QCOMPARE(registerCursor()->currentRow(), 1);
    QVERIFY(fixture.messages.texts().isEmpty());
}

void RegisterWindowTest::noteSavedWhenClosedByCloseBox()
{
    ProgramFixture fixture;
    addTwoPeople();
    registerCursor()->moveTo(1);
    Form4 *form = registerWindow();
    whileModal(form, [&] {
        QTest::keyClick(form->DBMemo1, Qt::Key_End, Qt::ControlModifier);
        typeText(form->DBMemo1, QStringLiteral(", ограниченно"));
        form->close();
    });
    form->ShowForAdding();
    QVERIFY(!form->isVisible());
    QCOMPARE(registerCursor()->state(), TableCursor::State::Browse);
    QCOMPARE(storedRegister(fixture.folder.databaseFile())[1].Prim.toString(), QStringLiteral("годен, ограниченно"));
}

void RegisterWindowTest::noteAbandonedByEsc_data()
{
    QTest::addColumn<ControlOf>("control");
    QTest::newRow("from the note") << Note;
    QTest::newRow("from the grid") << Grid;
}

void RegisterWindowTest::noteAbandonedByEsc()
{
    QFETCH(ControlOf, control);
    ProgramFixture fixture;
    addTwoPeople();
    registerCursor()->moveTo(1);
    Form4 *form = registerWindow();
    bool closedByEsc = false;
    whileModal(form, [&] {
        QTest::keyClick(form->DBMemo1, Qt::Key_End, Qt::ControlModifier);
        typeText(form->DBMemo1, QStringLiteral(" — нет"));
        QCOMPARE(form->DBMemo1->toPlainText(), QStringLiteral("годен — нет"));
        QTest::keyClick(control(form), Qt::Key_Escape);
        closedByEsc = !form->isVisible();
    });
    form->ShowForAdding();
    QVERIFY(closedByEsc);
    QCOMPARE(registerCursor()->state(), TableCursor::State::Browse);
    QCOMPARE(form->DBMemo1->toPlainText(), QStringLiteral("годен"));
    QCOMPARE(storedRegister(fixture.folder.databaseFile())[1].Prim.toString(), QStringLiteral("годен"));
    // Nothing is saved later either.
    registerCursor()->moveTo(0);
    QCOMPARE(storedRegister(fixture.folder.databaseFile())[1].Prim.toString(), QStringLiteral("годен"));
}

void RegisterWindowTest::noteStaysPendingOnEscFromInputBox()
{
    // Esc from elsewhere closes the window without abandoning the change: it is saved with the
    // next move of the register cursor.
    ProgramFixture fixture;
    addTwoPeople();
    registerCursor()->moveTo(0);
    Form4 *form = registerWindow();
    whileModal(form, [&] {
        typeText(form->DBMemo1, QStringLiteral("примечание"));
        QTest::keyClick(form->Edit2, Qt::Key_Escape);
    });
    form->ShowForAdding();
    QCOMPARE(registerCursor()->state(), TableCursor::State::Edit);
    registerCursor()->moveTo(1);
    QCOMPARE(storedRegister(fixture.folder.databaseFile())[0].Prim.toString(), QStringLiteral("примечание"));
}

void RegisterWindowTest::showingAgainShowsOtherWriters_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<OtherWriter>("change");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("currentNote");
    const OtherWriter addsPerson = [](const QString &db) {
        SqlHelpers::exec(db, "INSERT INTO FIO (F, I, O, CH) VALUES ('Новиков', 'Нил', 'Ильич', '1')");
    };
    const auto removes = [](const QString &surname) {
        return OtherWriter([surname](const QString &db) { SqlHelpers::exec(db, "DELETE FROM FIO WHERE F = ?", {surname}); });
    };
    QTest::newRow("a person added, selection") << ForSelection << addsPerson << 4 << "Петров" << "годен";
    QTest::newRow("a person added, adding") << ForAdding << addsPerson << 4 << "Петров" << "годен";
    QTest::newRow("another person removed") << ForSelection << removes("Иванов") << 2 << "Петров" << "годен";
    QTest::newRow("the chosen person removed") << ForAdding << removes("Петров") << 2 << "Сидоров" << "запас";
}

// Another seat or program changes the register while the window is hidden: shown again, the
// window shows the change, and the chosen person stays chosen while still there.
void RegisterWindowTest::showingAgainShowsOtherWriters()
{
    QFETCH(Opening, opening);
    QFETCH(OtherWriter, change);
    QFETCH(int, rows);
    QFETCH(QString, current);
    QFETCH(QString, currentNote);

    ProgramFixture fixture;
    addTwoPeople();
    addPerson(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("Сидорович"), QStringLiteral("777"),
              QStringLiteral("запас"));
    Form4 *form = registerWindow();
    registerCursor()->moveTo(1);
    whileModal(form, [] {});
    opening(form); // shown once and closed again
    change(fixture.folder.databaseFile()); // a connection of its own

    int rowsShown = -1;
    QString currentShown, noteShown;
    whileModal(form, [&] {
        rowsShown = form->DBGrid1->model()->rowCount();
        currentShown = form->DBGrid1->model()->index(form->DBGrid1->currentIndex().row(), 0).data().toString();
        noteShown = form->DBMemo1->toPlainText();
    });
    opening(form);
    QCOMPARE(rowsShown, rows);
    QCOMPARE(currentShown, current);
    QCOMPARE(noteShown, currentNote);
    QCOMPARE(registerCursor()->fieldText(QStringLiteral("F")), current);
    QVERIFY(fixture.messages.requests.isEmpty());
}

// Another writer deletes the chosen person while the window is open: "Удалить" says so, the
// row leaves the grid, and nobody else is deleted.
void RegisterWindowTest::deletingPersonDeletedElsewhere()
{
    ProgramFixture fixture;
    addTwoPeople();
    addPerson(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("Сидорович"), QStringLiteral("777"),
              QStringLiteral("запас"));
    registerCursor()->moveTo(1);
    Form4 *form = registerWindow();
    int gridRows = -1;
    QString currentShown;
    whileModal(form, [&] {
        SqlHelpers::exec(fixture.folder.databaseFile(), "DELETE FROM FIO WHERE F = 'Петров'"); // a connection of its own
        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        gridRows = form->DBGrid1->model()->rowCount();
        currentShown = form->DBGrid1->model()->index(form->DBGrid1->currentIndex().row(), 0).data().toString();
    });
    form->ShowForAdding();

    QCOMPARE(fixture.messages.texts(),
             (QStringList{DeleteQuestion, QStringLiteral("Запись таблицы «FIO» базы данных «%1» уже была удалена другим "
                                                         "пользователем или программой.")
                                              .arg(fixture.folder.databaseFile())}));
    QCOMPARE(fixture.messages.requests[1].icon, MessageBoxes::Icon::None);
    QCOMPARE(gridRows, 2);
    QCOMPARE(currentShown, QStringLiteral("Сидоров"));
    const QList<Person> stored = storedRegister(fixture.folder.databaseFile());
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].F.toString(), QStringLiteral("Иванов"));
    QCOMPARE(stored[1].F.toString(), QStringLiteral("Сидоров"));
}

void RegisterWindowTest::noteOverPersonChangedElsewhere_data()
{
    QTest::addColumn<QString>("otherChange"); // run on Петров's row by another connection
    QTest::addColumn<int>("column");          // the grid column it shows in, or -1
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("note changed elsewhere") << "UPDATE FIO SET Prim = 'не годен' WHERE F = 'Петров'" << -1 << QString();
    QTest::newRow("unit changed elsewhere") << "UPDATE FIO SET CH = '99999' WHERE F = 'Петров'" << 3 << "99999";
}

// A note typed over a person whom another writer changed meanwhile is not written over the other
// change: the conflict is reported, the other writer's record shows, the typed note stays in the
// note view, and saving it again stores it.
void RegisterWindowTest::noteOverPersonChangedElsewhere()
{
    QFETCH(QString, otherChange);
    QFETCH(int, column);
    QFETCH(QString, shownAfter);
    ProgramFixture fixture;
    addTwoPeople();
    registerCursor()->moveTo(1);
    Form4 *form = registerWindow();
    const QString file = fixture.folder.databaseFile();
    QVariant storedAtConflict, otherValueAtConflict;
    QString noteAtConflict, gridAtConflict;
    int rowAtConflict = -1;
    whileModal(form, [&] {
        QTest::keyClick(form->DBMemo1, Qt::Key_End, Qt::ControlModifier);
        typeText(form->DBMemo1, QStringLiteral(", ограниченно"));
        SqlHelpers::exec(file, otherChange);
        QTest::keyClick(form->DBGrid1, Qt::Key_Up); // the move saves the note first
        storedAtConflict = storedRegister(file)[1].Prim;
        noteAtConflict = form->DBMemo1->toPlainText();
        rowAtConflict = registerCursor()->currentRow();
        if (column >= 0)
            gridAtConflict = form->DBGrid1->model()->index(1, column).data().toString();
        QTest::keyClick(form->DBGrid1, Qt::Key_Up); // applied again, knowingly
    });
    form->ShowForAdding();

    const QString conflict = QStringLiteral("Запись таблицы «FIO» базы данных «%1» была изменена другим пользователем или "
                                            "программой; изменение не сохранено. Введённое оставлено: сохраните его ещё "
                                            "раз или отмените.")
                                 .arg(file);
    QCOMPARE(fixture.messages.texts(), QStringList{conflict});
    QCOMPARE(storedAtConflict.toString(), column < 0 ? QStringLiteral("не годен") : QStringLiteral("годен"));
    QCOMPARE(noteAtConflict, QStringLiteral("годен, ограниченно"));
    QCOMPARE(rowAtConflict, 1);
    if (column >= 0)
        QCOMPARE(gridAtConflict, shownAfter);
    const QList<Person> stored = storedRegister(file);
    QCOMPARE(stored[1].Prim.toString(), QStringLiteral("годен, ограниченно"));
    QCOMPARE(stored[1].CH.toString(), column < 0 ? QStringLiteral("54321") : shownAfter);
    QVERIFY(stored[0].Prim.toString().isEmpty()); // the first person is not touched
    QCOMPARE(registerCursor()->currentRow(), 0);
}

QTEST_MAIN(RegisterWindowTest)
#include "tst_registerwindow.moc"
