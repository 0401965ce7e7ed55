// Loading a personnel list from the register window, on the real widgets: the button on the
// adding panel that moves nothing, the import dialog's preview of every row, the one-step adding
// that the register's grid then shows, a second adding that adds nothing, and a refused file.
#include "app/Windows.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataGrid.h"
#include "ui/controls/SpeedButton.h"
#include "ui/look/FileChooser.h"
#include "ui/windows/RegisterImportDialog.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit4.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

QString listFile(const QString &name)
{
    return TestData::sourceDir() + QStringLiteral("/tests/data/register/") + name;
}

// The window and the cursor are looked up at each call, so no pointer is carried over from one
// test's program to the next.
Form4 *registerWindow() { return windows().form4; }
TableCursor *registerCursor() { return windows().form1->Table1; }

QRect inWindow(QWidget *control)
{
    // A control's own geometry is relative to its parent, and the load button sits on Panel1.
    // Mapping its corner to the form lets controls with different parents be compared.
    return QRect(control->mapTo(registerWindow(), QPoint(0, 0)), control->size());
}

// Opens the register window in adding mode, presses «Загрузить список…» and runs `body` on the
// import dialog while it is open; the dialog and the window are closed afterwards.
void withImportDialog(const std::function<void(RegisterImportDialog *)> &body)
{
    Form4 *form = registerWindow();
    bool ran = false;
    GuiHelpers::whileModal(form, [&] {
        // click() below does not return while the dialog is open, so the work on it has to be
        // queued beforehand; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<RegisterImportDialog *>(QApplication::activeModalWidget());
            // In a lambda QVERIFY leaves only the lambda. `ran` then stays false, and the check at
            // the end reports that the body was not reached.
            QVERIFY(dialog);
            body(dialog);
            ran = true;
            // A failed check in the body returns only from the body, so the dialog is still closed
            // here and the test does not hang. A body that has closed it already is left alone.
            if (dialog->isVisible())
                dialog->closeButton->click();
        });
        form->LoadListButton->click();
    });
    // This blocks until the window closes, so whileModal has to be set up first.
    form->ShowForAdding();
    QVERIFY(ran);
}

QStringList previewRow(const QTableWidget *preview, int row)
{
    QStringList cells;
    // item() returns null for a cell that was not filled, so the preview must set an item even for
    // empty text, such as a missing note. The order is row number, surname, name, patronymic,
    // unit, note, fate.
    for (int column = 0; column < preview->columnCount(); ++column)
        cells << preview->item(row, column)->text();
    return cells;
}

struct OpenAnswer
{
    explicit OpenAnswer(std::optional<QString> file)
    {
        // The file is captured by value but the object by address, so it must stay in place while
        // the responder is set; the destructor takes the responder away. An empty optional stands
        // for a user who gives up the chooser.
        FileChooser::setOpenResponder([file, this](const FileChooser::OpenRequest &request) {
            asked << request.caption;
            return file;
        });
    }
    ~OpenAnswer() { FileChooser::setOpenResponder({}); }
    QStringList asked;
};

} // namespace

class RegisterImportWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void buttonMovesNothing();
    void previewThenAddInOneStep();
    void refusedFileIsNamedWithItsReason_data();
    void refusedFileIsNamedWithItsReason();
    void givingUpTheChooserChangesNothing();
};

void RegisterImportWindowTest::buttonMovesNothing()
{
    ProgramFixture fixture;
    Form4 *form = registerWindow();
    QCOMPARE(form->LoadListButton->text(), QStringLiteral("Загрузить список…"));
    QCOMPARE(form->LoadListButton->parentWidget(), form->Panel1);
    // The button ends at 4 + 180 = 184, left of SpeedButton2 at 236, and starts at 360, below
    // Edit1, which ends at 328 + 21 = 349.
    QCOMPARE(inWindow(form->LoadListButton), QRect(4, 360, 180, 25));
    // Beside the fixed controls, overlapping none of them.
    for (QWidget *fixed : QList<QWidget *>{form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->SpeedButton1, form->SpeedButton2})
        QVERIFY(!inWindow(form->LoadListButton).intersects(inWindow(fixed)));
    QCOMPARE(inWindow(form->SpeedButton2), QRect(236, 360, 105, 25));
    QCOMPARE(inWindow(form->Edit1), QRect(4, 328, 121, 21));
    // The checks run inside a modal window; this flag proves that they ran at all, and it is
    // cleared before the second mode.
    bool checked = false;
    GuiHelpers::whileModal(form, [&] {
        QVERIFY(!form->LoadListButton->isVisible());
        checked = true;
    });
    form->ShowForSelection();
    QVERIFY(checked);
    checked = false;
    GuiHelpers::whileModal(form, [&] {
        QVERIFY(form->LoadListButton->isVisible());
        QCOMPARE(form->size(), QSize(469, 394));
        checked = true;
    });
    form->ShowForAdding();
    QVERIFY(checked);
}

void RegisterImportWindowTest::previewThenAddInOneStep()
{
    ProgramFixture fixture;
    GuiHelpers::addPerson(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"), QStringLiteral("12345"));
    OpenAnswer answer(listFile("personnel.xlsx"));
    withImportDialog([&](RegisterImportDialog *dialog) {
        // Until a list has been read there is no plan to add, so the button must be off.
        QVERIFY(!dialog->addButton->isEnabled());
        dialog->chooseButton->click();
        QCOMPARE(answer.asked, QStringList{"Список личного состава"});
        QCOMPARE(dialog->fileBox->text(), listFile("personnel.xlsx"));
        QCOMPARE(dialog->sheetBox->count(), 2);
        QVERIFY(dialog->sheetBox->isEnabled());
        QCOMPARE(dialog->sheetBox->currentText(), QStringLiteral("Список"));
        QCOMPARE(dialog->ignoredLabel->text(), QStringLiteral("Не загружаются столбцы: «№ п/п» (столбец A), «Должность» (столбец F)."));
        QTableWidget *preview = dialog->preview;
        QCOMPARE(preview->rowCount(), 8);
        QCOMPARE(previewRow(preview, 0), (QStringList{"3", "Иванов", "Иван", "Иванович", "12345", "", "будет добавлен"}));
        // The note shown is the list's, though the stored entry has none: the preview shows the
        // file's row, and only the last column speaks of the register.
        QCOMPARE(previewRow(preview, 1), (QStringList{"4", "Петров", "Пётр", "Петрович", "12345", "носит очки", "уже есть в списке обследуемых"}));
        QCOMPARE(previewRow(preview, 2), (QStringList{"5", "", "Семён", "Семёнович", "54321", "", "не принят: не указана фамилия"}));
        QCOMPARE(previewRow(preview, 3)[1], QStringLiteral("Константинопольский-Длинный")); // whole, never cut
        QCOMPARE(previewRow(preview, 3)[6], QStringLiteral("не принят: фамилия длиннее 20 знаков: «Константинопольский-Длинный» — 27 знаков"));
        QCOMPARE(previewRow(preview, 4)[6], QStringLiteral("повторяет строку 3"));
        QCOMPARE(previewRow(preview, 7), (QStringList{"11", "Ёлкина", "Алёна", "Сергеевна", "12345", "", "будет добавлен"}));
        // One less to add than with an empty register, because Петров is there: 4 + 1 + 1 + 2
        // covers the eight rows.
        QCOMPARE(dialog->summaryLabel->text(),
                 QStringLiteral("Будет добавлено: 4; уже есть в списке обследуемых: 1; повторов в списке: 1; не принято: 2."));
        // The word follows the Russian plural: 4 записи, and further down 0 записей and 1 запись.
        QCOMPARE(dialog->addButton->text(), QStringLiteral("Добавить 4 записи"));
        QCOMPARE(registerCursor()->recordCount(), 1); // the preview wrote nothing

        dialog->addButton->click();
        QCOMPARE(registerCursor()->recordCount(), 5);
        // The grid behind the dialog has to show the new people at once, without the window being
        // reopened.
        QCOMPARE(registerWindow()->DBGrid1->model()->rowCount(), 5);
        // After adding, the fates are worked out afresh: the first row turns from «будет добавлен»
        // to «уже есть», and the button goes off, so a second press cannot repeat the adding.
        QCOMPARE(dialog->addButton->text(), QStringLiteral("Добавить 0 записей"));
        QVERIFY(!dialog->addButton->isEnabled());
        QVERIFY(dialog->summaryLabel->text().startsWith(QStringLiteral("Добавлено в список обследуемых: 4. ")));
        QCOMPARE(previewRow(preview, 0)[6], QStringLiteral("уже есть в списке обследуемых"));

        // The second sheet, chosen as the user does.
        dialog->sheetBox->setFocus();
        // The arrow key changes the sheet through the box's own handling, as setting the index
        // from code would not. The preview must follow by itself.
        QTest::keyClick(dialog->sheetBox, Qt::Key_Down);
        QCOMPARE(dialog->sheetBox->currentText(), QStringLiteral("Резерв"));
        QCOMPARE(preview->rowCount(), 2);
        QCOMPARE(previewRow(preview, 1), (QStringList{"3", "Мамедов", "Эльчин", "Гусейн оглы", "777", "", "будет добавлен"}));
        QCOMPARE(dialog->addButton->text(), QStringLiteral("Добавить 1 запись"));
    });
    QCOMPARE(fixture.messages.requests.size(), 0);
    const QVector<QVariantList> stored = SqlHelpers::rows(fixture.folder.databaseFile(), "SELECT F, CH, Prim FROM FIO ORDER BY rowid");
    // Still five: Мамедов of the second sheet was only previewed, and closing the dialog adds
    // nobody.
    QCOMPARE(stored.size(), 5);
    // Петров and Иванов come before him, so the list's order is kept after the person who was
    // there first.
    QCOMPARE(stored[2].mid(0, 2), (QVariantList{"Сидоров", "777"}));
    QVERIFY(stored[2][2].isNull());
    QCOMPARE(stored[3].mid(0, 2), (QVariantList{"=HYPERLINK(\"a\")", "1"}));
}

void RegisterImportWindowTest::refusedFileIsNamedWithItsReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Opening a FIFO for reading waits until someone writes to it, so it must be recognised before
    // it is opened, or the window would freeze. The name ends in .csv, so the extension gives no
    // hint.
    QTest::newRow("FIFO") << "fifo" << "это канал (FIFO), а не обычный файл";
    QTest::newRow("no header") << "noheader" << "в первых строках листа нет заголовка столбца «Фамилия» или «ФИО»";
}

void RegisterImportWindowTest::refusedFileIsNamedWithItsReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    ProgramFixture fixture;
    QTemporaryDir dir;
    const QString path = dir.filePath("list.csv");
    if (kind == "fifo") {
        QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    } else {
        // The file is closed at the end of this block, which puts its content on disk before the
        // dialog reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Иванов;Иван;Иванович;1\r\n");
    }
    OpenAnswer answer(path);
    withImportDialog([&](RegisterImportDialog *dialog) {
        dialog->chooseButton->click();
        // The refusal is told in the dialog itself, with the path and the reason; the check after
        // closing confirms that no message box was raised.
        QVERIFY2(dialog->summaryLabel->text().contains(reason), qPrintable(dialog->summaryLabel->text()));
        QVERIFY(dialog->summaryLabel->text().contains(path));
        QCOMPARE(dialog->preview->rowCount(), 0);
        QVERIFY(!dialog->addButton->isEnabled());
    });
    QCOMPARE(fixture.messages.requests.size(), 0);
    QCOMPARE(registerCursor()->recordCount(), 0);
}

void RegisterImportWindowTest::givingUpTheChooserChangesNothing()
{
    ProgramFixture fixture;
    OpenAnswer answer(std::nullopt);
    withImportDialog([&](RegisterImportDialog *dialog) {
        dialog->chooseButton->click();
        // One request proves that the chooser was really opened, so the empty fields below come
        // from giving it up and not from a button that did nothing.
        QCOMPARE(answer.asked.size(), 1);
        QCOMPARE(dialog->fileBox->text(), QString());
        QCOMPARE(dialog->preview->rowCount(), 0);
        QVERIFY(!dialog->addButton->isEnabled());
    });
    QCOMPARE(registerCursor()->recordCount(), 0);
}

// Unlike the guiless main, this one creates a QApplication, which widgets need, so a display or an
// offscreen platform must be available.
QTEST_MAIN(RegisterImportWindowTest)
#include "tst_registerimportwindow.moc"
