// The whole road as an operator and an examinee walk it: register a person, choose them, read
// the instruction, answer every question with the mouse, and find the stored result current in
// the results window; then a second examination in the same run, and the end of the run.
#include "app/Windows.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataEdit.h"
#include "ui/controls/DataGrid.h"
#include "ui/controls/DataMemo.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using GuiHelpers::choosePerson;
using GuiHelpers::click;
using GuiHelpers::typeText;
using GuiHelpers::whileModal;

// Registers a person through the results window's adding mode, the note typed in the note view
// and kept by closing the window with its close box.
void registerPerson(const QStringList &fields, const QString &note)
{
    Form4 *form = windows().form4;
    bool done = false;
    whileModal(form, [&] {
        const QList<QLineEdit *> boxes{form->Edit1, form->Edit2, form->Edit3, form->Edit4};
        for (int i = 0; i < 4; ++i) {
            boxes[i]->setFocus();
            typeText(boxes[i], fields[i]);
        }
        click(form->SpeedButton1);
        form->DBMemo1->setFocus();
        typeText(form->DBMemo1, note);
        form->close();
        done = true;
    });
    click(windows().form5->ToolButton3);
    QVERIFY(done);
}

// Answers every question by clicking the real buttons; returns the number of clicks.
int answerAll(const std::function<bool(int)> &yesFor)
{
    Form2 *questions = windows().form2;
    int clicks = 0;
    while (questions->isVisible() && clicks < 1000) {
        const int number = int(questions->Table1->fieldInteger("NumVopros"));
        QTest::mouseClick(yesFor(number) ? questions->SpeedButton1 : questions->SpeedButton2, Qt::LeftButton);
        ++clicks;
    }
    return clicks;
}

QVariantList storedResult(const QString &databaseFile, int number)
{
    return SqlHelpers::rows(databaseFile, QStringLiteral("SELECT F, I, O, CH, PRIM, DAT, LOG, PR, KP, MN, Leg4, "
                                                         "Leg4Sten, Leg4Grup, PRSten, KPSten, MNSten, "
                                                         "length(Answers) > 0 FROM Result WHERE NN = %1")
                                              .arg(number))
        .value(0);
}

} // namespace

class ExaminationRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void operatorAndExamineeWalkTheRoad();
};

void ExaminationRoadTest::operatorAndExamineeWalkTheRoad()
{
    ProgramFixture program;
    Form1 *start = windows().form1;
    Form5 *results = windows().form5;
    start->show();
    QSignalSpy ended(start, &Form1::runEnded);

    // The operator registers two people through the results window.
    click(start->SpeedButton3);
    QVERIFY(results->isVisible());
    QVERIFY(!start->isVisible());
    registerPerson({"Соколов", "Андрей", "Петрович", "54321"}, "рядовой, 2 взвод");
    registerPerson({"Орлов", "Илья", "Сергеевич", "12345"}, "");
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT count(*) FROM FIO").toInt(), 2);
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT Prim FROM FIO WHERE F = 'Соколов'").toString(),
             QStringLiteral("рядовой, 2 взвод"));

    // Back to the start window, which shows an empty card, and the first person is chosen.
    click(results->ToolButton2);
    QVERIFY(start->isVisible());
    QVERIFY(start->Edit1->text().isEmpty());
    choosePerson(0);
    QCOMPARE(start->Edit1->text(), QStringLiteral("Соколов"));
    QCOMPARE(start->Edit5->text(), QStringLiteral("рядовой, 2 взвод"));
    start->Edit5->setText("  " + start->Edit5->text() + ", годен  ");

    // Instruction, then every question answered "Да" with the mouse.
    click(start->SpeedButton2);
    QVERIFY(windows().form3->isVisible());
    click(windows().form3->SpeedButton1);
    QVERIFY(windows().form2->isVisible());
    QCOMPARE(answerAll([](int) { return true; }), 165);

    // The results window shows the new record, current, with its note.
    QVERIFY(results->isVisible());
    QVERIFY(!windows().form2->isVisible());
    TableCursor *resultCursor = windows().form2->Table2;
    QCOMPARE(resultCursor->recordCount(), 1);
    QCOMPARE(results->DBGrid1->currentIndex().row(), 0);
    QCOMPARE(results->DBEdit1->text(), QStringLiteral("рядовой, 2 взвод, годен"));
    QCOMPARE(results->DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("Соколов"));
    QCOMPARE(results->DBGrid1->model()->index(0, 4).data().toString(),
             QDate::currentDate().toString("dd.MM.yyyy"));
    const QVariantList first{"Соколов", "Андрей", "Петрович", "54321", "рядовой, 2 взвод, годен",
                             QDate::currentDate().toString(Qt::ISODate), 0, 73, 21, 18, 112, 1, 3, 1, 3, 3, 1};
    const QVariantList stored = storedResult(program.folder.databaseFile(), 1);
    for (int c = 0; c < first.size(); ++c)
        QCOMPARE(stored.value(c).toString(), first[c].toString());
    // The register keeps the person's own note.
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT Prim FROM FIO WHERE F = 'Соколов'").toString(),
             QStringLiteral("рядовой, 2 взвод"));

    // A second examination in the same run starts from zero: the second person, all "Нет".
    click(results->ToolButton2);
    QVERIFY(start->Edit1->text().isEmpty());
    choosePerson(1);
    QCOMPARE(start->Edit1->text(), QStringLiteral("Орлов"));
    click(start->SpeedButton2);
    click(windows().form3->SpeedButton1);
    QCOMPARE(answerAll([](int) { return false; }), 165);
    QVERIFY(results->isVisible());
    QCOMPARE(resultCursor->recordCount(), 2);
    QCOMPARE(resultCursor->currentRow(), 1);
    QCOMPARE(results->DBGrid1->currentIndex().row(), 1);
    QCOMPARE(resultCursor->fieldText("NN"), QStringLiteral("2"));
    const QVariantList second{"Орлов", "Илья", "Сергеевич", "12345", "",
                              QDate::currentDate().toString(Qt::ISODate), 13, 23, 11, 6, 40, 7, 1, 6, 7, 9, 1};
    const QVariantList storedSecond = storedResult(program.folder.databaseFile(), 2);
    for (int c = 0; c < second.size(); ++c)
        QCOMPARE(storedSecond.value(c).toString(), second[c].toString());

    // Moving in the grid moves the note box.
    results->DBGrid1->selectRow(0);
    QCOMPARE(results->DBEdit1->text(), QStringLiteral("рядовой, 2 взвод, годен"));

    // Closing the results window ends the run, the start window being hidden.
    QVERIFY(!start->isVisible());
    results->close();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!resultCursor->isOpen());
    QVERIFY(!windows().form1->Table1->isOpen());
    QVERIFY(!windows().form2->Table1->isOpen());
    QVERIFY(program.messages.requests.isEmpty());
}

QTEST_MAIN(ExaminationRoadTest)
#include "tst_examinationroad.moc"
