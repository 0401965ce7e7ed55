// The examination run: the instruction window, the question window answered with the mouse,
// scoring, and the storing of the result at the end.
#include "app/Windows.h"
#include "engine/Examination.h"
#include "engine/ScoreState.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataMemo.h"
#include "ui/look/MessageBoxes.h"
#include "ui/controls/SpeedButton.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

using GuiHelpers::fillCard;

// The storing test compares this with the start of the first message box, character by character,
// so it has to stay identical to the text the program shows.
const QString StoringFailed = QStringLiteral("Ошибка сохоанениия результатов в БД");
const QString ResultKept = QStringLiteral("Результат обследования сохранён и будет записан в базу данных позже.");
// Number of rows in the question table of the full test folder, which tablesOpenedAtStartUp
// checks. The click counts, the expected protocols and the scoring loop rest on it: after 164
// answers the run is still open, and the 165th ends it.
constexpr int QuestionCount = 165;

// The windows are looked up at the moment of use, so no pointer is kept from one test's program to
// the next. A fixture has to exist before these are called.
Form1 *start() { return windows().form1; }
Form2 *questions() { return windows().form2; }
Form3 *instruction() { return windows().form3; }

// Statements run on the database file through a connection of its own; returns the rows of the
// last one.
QList<QSqlRecord> runSql(const QString &databaseFile, const QStringList &statements)
{
    // Declared outside the inner block because the records must outlive the connection they were
    // read through.
    QList<QSqlRecord> rows;
    const QString name = QStringLiteral("examination-check");
    {
        // The database handle and the queries live in this block so that they are destroyed before
        // removeDatabase() below. Qt warns that a connection is still in use if a handle or query
        // on it remains when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        if (!db.open())
            qWarning() << db.lastError().text();
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            // A statement that fails is printed as a warning and the loop goes on. It yields no
            // rows, so a caller that indexes the result with [0] relies on its statement having
            // worked.
            if (!query.exec(statement))
                qWarning() << statement << query.lastError().text();
            // Emptied for each statement, so the rows of an earlier SELECT do not mix with later
            // ones. If the last statement is an UPDATE or a DELETE, the returned list is empty.
            rows.clear();
            while (query.next())
                rows << query.record();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Reads the file itself and not the program's cursor, so a record counts as stored once another
// connection can see it. Sorting by NN puts the earlier of two examinations at index 0.
QList<QSqlRecord> storedResults(const QString &databaseFile)
{
    return runSql(databaseFile, {QStringLiteral("SELECT * FROM Result ORDER BY NN")});
}

// The whole program over a data folder whose database was changed before the windows were
// created.
class EditedProgram : public ProgramFixture
{
public:
    // The lambda holds the statement list by reference, and the tests pass a temporary list. That
    // list lives until the constructor returns, so the base class may run the callback during
    // construction but must not keep it for later.
    explicit EditedProgram(const QStringList &statements)
        : ProgramFixture(TempDataFolder::Full,
                         [&statements](const QString &databaseFile) { runSql(databaseFile, statements); })
    {
    }
};

// The blanks around the surname and the blanks and tab around the note are deliberate. The stored
// record is expected to keep the surname as typed but to have its note trimmed to "к отбору
// годен".
const QStringList Card{"  Иванов ", "Иван", "Иванович", "в/ч 12345", "  к отбору годен \t"};

// From the start window through the instruction to the first question.
void beginExamination(const QStringList &card = Card)
{
    // The order is that of the program: the start window is shown, the card is filled, its button
    // opens the instruction, and the instruction's button opens the questions. Nothing is verified
    // here, so that tests with a damaged question table can use the same route and check the
    // outcome themselves.
    start()->show();
    fillCard(card);
    QTest::mouseClick(start()->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(instruction()->SpeedButton1, Qt::LeftButton);
}

// Clicks blindly, without looking at the window or at messages, so the caller must give the exact
// count. A count of QuestionCount from the first question also triggers the scoring and storing at
// the end.
void answer(QWidget *button, int times)
{
    for (int click = 0; click < times; ++click)
        QTest::mouseClick(button, Qt::LeftButton);
}

// Builds the expected Answers text: protocolOf(3, 'Н') gives "1Н 2Н 3Н", with single spaces
// between entries and none at the end. It assumes that the questions are numbered from 1 without
// gaps and come in that order.
QString protocolOf(int count, QChar mark)
{
    QStringList parts;
    for (int number = 1; number <= count; ++number)
        parts << QString::number(number) + mark;
    return parts.join(QLatin1Char(' '));
}

// Reads the text from the memo and not from the table, so it checks what the examinee really sees.
QString shownQuestion()
{
    return questions()->DBMemo1->toPlainText();
}

// Text of a question in the test data, where the rows differ by their number alone. Comparing with
// it therefore tells exactly which question is on display.
QString questionText(int number)
{
    return QStringLiteral("Вопрос %1. Текст вопроса поставляется вместе с методикой.").arg(number);
}

// The hover effect is looked for in the palette's ButtonText role. A colour set by another means,
// such as a style sheet, would not necessarily show up here.
QColor captionColour(QWidget *button)
{
    return button->palette().color(QPalette::ButtonText);
}

// The values are filled in by position, both in AllNo and in scoresOfAll(), so changing the order
// of these fields means changing both lists. The three Sten values of PR, KP and MN come before
// the two of Leg4.
struct ExpectedScores
{
    int LOG, PR, KP, MN, Leg4, PRSten, KPSten, MNSten, Leg4Sten, Leg4Grup;
};

// The scores of answering every question the same way, as the engine computes them.
ExpectedScores scoresOfAll(ScoringKey::Answer answer)
{
    // A separate object, so the running program's global Scores is not touched. The values are
    // read after finish(), which follows the last answer just as at the end of an examination.
    ScoreState scores;
    for (int number = 1; number <= QuestionCount; ++number)
        scores.scoreAnswer(number, answer);
    scores.finish();
    return {scores.LOG, scores.PR, scores.KP, scores.MN, scores.Leg4,
            scores.PRSten, scores.KPSten, scores.MNSten, scores.Leg4Sten, scores.Leg4Grup};
}

// Written out as numbers instead of being taken from scoresOfAll(), so an error in the engine
// cannot hide by appearing on both sides of the comparison. In this set Leg4 is the sum of PR, KP
// and MN: 23 + 11 + 6 = 40.
const ExpectedScores AllNo{13, 23, 11, 6, 40, 6, 7, 9, 7, 1};

// Looks at the global Scores, which the question window fills. The ten comparisons give one bool,
// so a failed QVERIFY does not say which value differed.
bool scoresAre(const ExpectedScores &expected)
{
    return Scores.LOG == expected.LOG && Scores.PR == expected.PR && Scores.KP == expected.KP
        && Scores.MN == expected.MN && Scores.Leg4 == expected.Leg4 && Scores.PRSten == expected.PRSten
        && Scores.KPSten == expected.KPSten && Scores.MNSten == expected.MNSten
        && Scores.Leg4Sten == expected.Leg4Sten && Scores.Leg4Grup == expected.Leg4Grup;
}

// The same ten values looked up by column name in a stored row. A NULL or absent column reads as 0
// through toInt(), which cannot pass for AllNo because its ten values are above zero.
bool recordHasScores(const QSqlRecord &record, const ExpectedScores &expected)
{
    return record.value("LOG").toInt() == expected.LOG && record.value("PR").toInt() == expected.PR
        && record.value("KP").toInt() == expected.KP && record.value("MN").toInt() == expected.MN
        && record.value("Leg4").toInt() == expected.Leg4 && record.value("PRSten").toInt() == expected.PRSten
        && record.value("KPSten").toInt() == expected.KPSten && record.value("MNSten").toInt() == expected.MNSten
        && record.value("Leg4Sten").toInt() == expected.Leg4Sten
        && record.value("Leg4Grup").toInt() == expected.Leg4Grup;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake, which then runs once per row. Each test builds its own program and data folder, so
// stored records do not carry over between tests.
class ExaminationWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void instructionLayout();
    void questionLayout();
    void tablesOpenedAtStartUp();
    void openingStopsAtFirstFailure();

    void instructionLeadsToQuestions();
    void closingInstructionReturnsToStart();

    void wholeExaminationAllNo();
    void secondExaminationStartsFromZero();
    void closingMidwayStoresNothing();
    void keysAnswerNothing_data();
    void keysAnswerNothing();
    void hoverColours();

    void unreadableQuestionNumber_data();
    void unreadableQuestionNumber();
    void longQuestionCannotHang();
    void emptyQuestionTable();
    void closedQuestionTable();
    void storingFails_data();
    void storingFails();
};

void ExaminationWindowsTest::instructionLayout()
{
    ProgramFixture fixture;
    Form3 *form = instruction();
    QCOMPARE(form->windowTitle(), QStringLiteral("Инструкция"));
    QCOMPARE(form->size(), QSize(328, 453));
    // Equal minimum and maximum sizes mean that the user cannot resize the window. The fixed
    // control positions checked below depend on that.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(form->Memo1->geometry(), QRect(16, 4, 293, 385));
    QCOMPARE(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(form->Memo1->isReadOnly());
    QCOMPARE(form->Memo1->font().pixelSize(), 16);
    QVERIFY(form->Memo1->font().bold());
    const QString text = form->Memo1->toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("ИНСТРУКЦИЯ.")));
    // Picks out key words instead of comparing the whole text, so the wording between them may
    // change. QVERIFY2 prints the word that was not found.
    for (const char *words : {"«да»", "«нет»", "мыши", "левую кнопку", "самочувствия", "поведения", "характера",
                              "Правильных или неправильных ответов", "товарищами", "инструктору"})
        QVERIFY2(text.contains(QString::fromUtf8(words)), words);
    // The whole text fits without scrolling.
    form->show();
    // The scroll range is known once the text has been laid out in a shown window. With both
    // scroll bars switched off, a range above 0 would mean that the last lines are out of sight
    // for the examinee.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->Memo1->verticalScrollBar()->maximum(), 0);

    QCOMPARE(form->SpeedButton1->text(), QStringLiteral("Начать тест"));
    QCOMPARE(form->SpeedButton1->geometry(), QRect(108, 404, 129, 37));
    QVERIFY(!form->SpeedButton1->autoRaise());
    QVERIFY(!form->SpeedButton1->glyph().isNull());
}

void ExaminationWindowsTest::questionLayout()
{
    ProgramFixture fixture;
    Form2 *form = questions();
    QCOMPARE(form->windowTitle(), QStringLiteral("Выберите наиболее подходящий вам ответ"));
    QCOMPARE(form->size(), QSize(531, 155));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(form->DBMemo1->geometry(), QRect(12, 12, 505, 93));
    QVERIFY(form->DBMemo1->isReadOnly());
    QCOMPARE(form->DBMemo1->frameShape(), QFrame::NoFrame);
    QCOMPARE(form->DBMemo1->font().pixelSize(), 19);
    QVERIFY(form->DBMemo1->font().bold());
    QCOMPARE(form->DBMemo1->font().family(), QStringLiteral("Courier New"));

    // Both buttons go through the same checks and differ in caption and place alone. They stand
    // side by side: the first ends at x = 264 + 120 = 384 and the second begins at 400.
    const struct
    {
        QToolButton *button;
        QString caption;
        QRect geometry;
    } buttons[] = {{form->SpeedButton1, "Да", {264, 120, 120, 29}}, {form->SpeedButton2, "Нет", {400, 120, 120, 29}}};
    for (const auto &button : buttons) {
        QCOMPARE(button.button->text(), button.caption);
        QCOMPARE(button.button->geometry(), button.geometry);
        QVERIFY(button.button->autoRaise());
        QCOMPARE(button.button->cursor().shape(), Qt::PointingHandCursor);
        // Without keyboard focus a button cannot be pressed with Space or reached with Tab.
        // keysAnswerNothing checks the behaviour that follows from this.
        QCOMPARE(button.button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button.button->font().pixelSize(), 13);
        QVERIFY(button.button->font().bold());
        QCOMPARE(captionColour(button.button), QColor(Qt::blue));
    }
}

void ExaminationWindowsTest::tablesOpenedAtStartUp()
{
    ProgramFixture fixture;
    // Checked first because a table that fails to open is reported in a message box, so an empty
    // list already rules that out.
    QVERIFY(fixture.messages.texts().isEmpty());
    for (TableCursor *cursor : {start()->Table1, questions()->Table1, questions()->Table2}) {
        QVERIFY(cursor->isOpen());
        QCOMPARE(cursor->location(), fixture.folder.path());
    }
    QCOMPARE(start()->Table1->tableName(), QStringLiteral("FIO"));
    QCOMPARE(questions()->Table1->tableName(), QStringLiteral("Vopros"));
    QCOMPARE(questions()->Table2->tableName(), QStringLiteral("Result"));
    // Ties QuestionCount to the test data. If the number of questions changes, this line fails and
    // explains the failures of the tests that count clicks.
    QCOMPARE(questions()->Table1->recordCount(), QuestionCount);
}

void ExaminationWindowsTest::openingStopsAtFirstFailure()
{
    // Without the question table: the register opens, the question table's error is reported,
    // and the result table is not tried.
    EditedProgram program({QStringLiteral("ALTER TABLE Vopros RENAME TO Vopros_old")});
    QVERIFY(start()->Table1->isOpen());
    QVERIFY(!questions()->Table1->isOpen());
    // The result table is intact in this data folder, so its being closed shows that opening
    // stopped and not that it failed. The single message below confirms it: a second attempt that
    // failed would have added another.
    QVERIFY(!questions()->Table2->isOpen());
    QCOMPARE(program.messages.requests.size(), 1);
    QCOMPARE(program.messages.requests[0].icon, MessageBoxes::Icon::Stop);
    QVERIFY(program.messages.requests[0].text.contains(QStringLiteral("Vopros")));
}

void ExaminationWindowsTest::instructionLeadsToQuestions()
{
    ProgramFixture fixture;
    start()->show();
    fillCard(Card);
    QTest::mouseClick(start()->SpeedButton2, Qt::LeftButton);
    // One window hands over to the next: the instruction is visible before the questions are, and
    // after the second click the questions are alone on the screen.
    QVERIFY(instruction()->isVisible());
    QVERIFY(!questions()->isVisible());
    QTest::mouseClick(instruction()->SpeedButton1, Qt::LeftButton);
    QVERIFY(!instruction()->isVisible());
    QVERIFY(questions()->isVisible());
    QVERIFY(!start()->isVisible());
    QCOMPARE(shownQuestion(), questionText(1));
    QVERIFY(fixture.messages.texts().isEmpty());
}

void ExaminationWindowsTest::closingInstructionReturnsToStart()
{
    ProgramFixture fixture;
    start()->show();
    fillCard(Card);
    QTest::mouseClick(start()->SpeedButton2, Qt::LeftButton);
    // close() acts like the close box and returns true when the window accepts it. Leaving this
    // way abandons the examination before a question is shown.
    QVERIFY(instruction()->close());
    QVERIFY(!instruction()->isVisible());
    QVERIFY(start()->isVisible());
    QVERIFY(!questions()->isVisible());
    // The card comes back empty, so one person's details cannot slip into the next examination.
    // This is why beginExamination() fills it again on each call.
    QCOMPARE(start()->card().surname, QString());
    QCOMPARE(start()->card().note, QString());
}

void ExaminationWindowsTest::wholeExaminationAllNo()
{
    ProgramFixture fixture;
    beginExamination();
    // Stops one short of the end. At question 165 the window is still open and the file has no
    // record yet, which shows that the result is stored once, after the last answer, and not step
    // by step.
    answer(questions()->SpeedButton2, QuestionCount - 1);
    QVERIFY(questions()->isVisible());
    QCOMPARE(shownQuestion(), questionText(QuestionCount));
    QVERIFY(storedResults(fixture.folder.databaseFile()).isEmpty());

    QTest::mouseClick(questions()->SpeedButton2, Qt::LeftButton);
    QVERIFY(fixture.messages.texts().isEmpty());
    QVERIFY(scoresAre(AllNo));
    QCOMPARE(Scores.LOG, 13);
    QCOMPARE(Scores.Leg4Grup, 1);
    QVERIFY(!questions()->isVisible());
    QVERIFY(windows().form5->isVisible());
    QVERIFY(!start()->isVisible());

    const QList<QSqlRecord> stored = storedResults(fixture.folder.databaseFile());
    QCOMPARE(stored.size(), 1);
    const QSqlRecord &record = stored[0];
    // The surname keeps its outer blanks while PRIM, a few lines down, has lost those of the note.
    QCOMPARE(record.value("F").toString(), QStringLiteral("  Иванов "));
    QCOMPARE(record.value("I").toString(), QStringLiteral("Иван"));
    QCOMPARE(record.value("O").toString(), QStringLiteral("Иванович"));
    QCOMPARE(record.value("CH").toString(), QStringLiteral("в/ч 12345"));
    QCOMPARE(record.value("PRIM").toString(), QStringLiteral("к отбору годен"));
    // The date is stored as ISO text, unlike the day-first form that a person would read in the
    // grid.
    QCOMPARE(record.value("DAT").toString(), QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(recordHasScores(record, AllNo));
    QCOMPARE(record.value("Answers").toString(), protocolOf(QuestionCount, u'Н'));
    QVERIFY(!record.value("NN").isNull());

    // The new record is the current one of the result cursor the results window shows.
    TableCursor *results = questions()->Table2;
    // Browse means that the insertion has been completed and no half-entered record is pending.
    // Rows count from 0, so the single record is row 0.
    QCOMPARE(results->state(), TableCursor::State::Browse);
    QCOMPARE(results->recordCount(), 1);
    QCOMPARE(results->currentRow(), 0);
    QCOMPARE(results->fieldInteger("NN"), record.value("NN").toLongLong());
}

void ExaminationWindowsTest::secondExaminationStartsFromZero()
{
    ProgramFixture fixture;
    beginExamination();
    answer(questions()->SpeedButton2, QuestionCount);
    QVERIFY(scoresAre(AllNo));

    // Back through the results window's route, and again, this time all "Да".
    windows().form5->hide();
    beginExamination({"Петров", "Пётр", "Петрович", "54321", ""});
    // Checked before the first new answer. The scores of the first examination were still in place
    // after it ended, so it is the start of the next one that clears them.
    QCOMPARE(Scores.LOG, 0);
    QCOMPARE(Scores.PR, 0);
    QCOMPARE(Scores.Leg4Grup, 0);
    QCOMPARE(shownQuestion(), questionText(1));
    answer(questions()->SpeedButton1, QuestionCount);
    // The expected values for this run come from the engine, so the comparison shows that the
    // window passes each answer on correctly. The fixed numbers in AllNo check the engine's own
    // arithmetic.
    const ExpectedScores allYes = scoresOfAll(ScoringKey::Answer::Yes);
    QVERIFY(scoresAre(allYes));

    const QList<QSqlRecord> stored = storedResults(fixture.folder.databaseFile());
    QCOMPARE(stored.size(), 2);
    QVERIFY(recordHasScores(stored[0], AllNo));
    QVERIFY(recordHasScores(stored[1], allYes));
    QCOMPARE(stored[1].value("F").toString(), QStringLiteral("Петров"));
    // Both an empty text and NULL pass here, since each reads as an empty QString.
    QCOMPARE(stored[1].value("PRIM").toString(), QString());
    QCOMPARE(stored[1].value("Answers").toString(), protocolOf(QuestionCount, u'Д'));
    // The numbers must grow from one record to the next, because storedResults() sorts by them and
    // the checks above take index 1 as the later examination.
    QVERIFY(stored[1].value("NN").toLongLong() > stored[0].value("NN").toLongLong());
    QCOMPARE(questions()->Table2->currentRow(), 1);
    QVERIFY(fixture.messages.texts().isEmpty());
}

void ExaminationWindowsTest::closingMidwayStoresNothing()
{
    ProgramFixture fixture;
    beginExamination();
    // Ten answers bring up question 11, so there is real progress to lose when the window is
    // closed.
    answer(questions()->SpeedButton1, 10);
    QCOMPARE(shownQuestion(), questionText(11));
    QVERIFY(questions()->close());
    QVERIFY(!questions()->isVisible());
    QVERIFY(start()->isVisible());
    QCOMPARE(start()->card().surname, QString());
    QVERIFY(!windows().form5->isVisible());
    QVERIFY(storedResults(fixture.folder.databaseFile()).isEmpty());

    // Starting again shows the first question and counts only the new answers.
    beginExamination();
    QCOMPARE(shownQuestion(), questionText(1));
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(questions()->examination().protocol().entries().size(), size_t(0));
    answer(questions()->SpeedButton2, QuestionCount);
    QVERIFY(scoresAre(AllNo));
    const QList<QSqlRecord> stored = storedResults(fixture.folder.databaseFile());
    QCOMPARE(stored.size(), 1);
    // The protocol has exactly 165 entries, all "Н". Had the ten earlier "Да" answers survived, it
    // would begin with them or hold 175.
    QCOMPARE(stored[0].value("Answers").toString(), protocolOf(QuestionCount, u'Н'));
    QVERIFY(fixture.messages.texts().isEmpty());
}

void ExaminationWindowsTest::keysAnswerNothing_data()
{
    // The rows cover keys that usually press a button (Enter, Return, Space), a letter, and keys
    // that move the focus (Tab, Down). They are kept as int and turned back into Qt::Key when
    // sent.
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Y") << int(Qt::Key_Y);
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Down") << int(Qt::Key_Down);
}

void ExaminationWindowsTest::keysAnswerNothing()
{
    QFETCH(int, key);
    ProgramFixture fixture;
    beginExamination();
    Form2 *form = questions();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The key is sent straight to each widget, so the buttons receive it even though they do not
    // accept focus. The casts are needed because the loop's list must have a single element type.
    for (QWidget *target : {static_cast<QWidget *>(form), static_cast<QWidget *>(form->DBMemo1),
                            static_cast<QWidget *>(form->SpeedButton1), static_cast<QWidget *>(form->SpeedButton2)})
        QTest::keyClick(target, Qt::Key(key));
    // Positions count from 0, so 0 stands for the first question. Together with the empty protocol
    // and the zero scores it shows that no key was taken for an answer.
    QCOMPARE(form->examination().position(), 0);
    QCOMPARE(shownQuestion(), questionText(1));
    QVERIFY(form->examination().protocol().entries().empty());
    QCOMPARE(Scores.LOG + Scores.PR + Scores.KP + Scores.MN, 0);
    QVERIFY(form->isVisible());
    QVERIFY(fixture.messages.texts().isEmpty());
}

void ExaminationWindowsTest::hoverColours()
{
    ProgramFixture fixture;
    beginExamination();
    Form2 *form = questions();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    // A point in the form outside its controls: it is below the question text, which ends at y =
    // 105, and left of the first button, which begins at x = 264. The check that follows guards
    // this if the layout changes.
    const QPoint freeArea(100, 135);
    QVERIFY(!form->childAt(freeArea));

    QTest::mouseMove(form->SpeedButton1);
    QCOMPARE(captionColour(form->SpeedButton1), red);
    QCOMPARE(captionColour(form->SpeedButton2), blue);
    QTest::mouseMove(form->SpeedButton2);
    QCOMPARE(captionColour(form->SpeedButton1), blue);
    QCOMPARE(captionColour(form->SpeedButton2), red);
    // The question text is not the free area: nothing changes over it.
    QTest::mouseMove(form->DBMemo1);
    // Leaving a button is not what turns its caption blue again. That takes entering the other
    // button or the free area, and a change to leave events would break this line.
    QCOMPARE(captionColour(form->SpeedButton2), red);
    QTest::mouseMove(form, freeArea);
    QCOMPARE(captionColour(form->SpeedButton1), blue);
    QCOMPARE(captionColour(form->SpeedButton2), blue);

    // Showing the window again does not reset the colours.
    QTest::mouseMove(form->SpeedButton1, QPoint(3, 3));
    QCOMPARE(captionColour(form->SpeedButton1), red);
    QVERIFY(form->close());
    beginExamination();
    // The window was closed while the first caption was red, and the clicks that reopen it go to
    // other windows, so the colour is still the one left behind.
    QCOMPARE(captionColour(form->SpeedButton1), red);
    QCOMPARE(captionColour(form->SpeedButton2), blue);
    QVERIFY(fixture.messages.texts().isEmpty());
}

void ExaminationWindowsTest::unreadableQuestionNumber_data()
{
    // The value is pasted into the SQL as it stands, so the quotes belong to it: the text row
    // carries them and NULL must not.
    QTest::addColumn<QString>("value");
    QTest::newRow("not a number") << "'три'";
    QTest::newRow("null") << "NULL";
}

void ExaminationWindowsTest::unreadableQuestionNumber()
{
    QFETCH(QString, value);
    // Row 3 is the third question, so two normal answers come first and bring the position to 2.
    // The empty message list after start-up shows that the value is not objected to until the
    // question is answered.
    EditedProgram program({QStringLiteral("UPDATE Vopros SET NumVopros = %1 WHERE rowid = 3").arg(value)});
    QVERIFY(program.messages.texts().isEmpty());
    beginExamination();
    answer(questions()->SpeedButton2, 2);
    QCOMPARE(questions()->examination().position(), 2);
    // A copy of the global object, taken after two valid answers, to compare with after each
    // refused click.
    const ScoreState before = Scores;

    // The error goes to the general error reporting; nothing is scored and the cursor stays.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The click is made twice to show that the refusal repeats: each attempt adds one message,
        // and the examination remains at the same question with two protocol entries.
        QTest::mouseClick(questions()->SpeedButton1, Qt::LeftButton);
        QCOMPARE(program.messages.requests.size(), attempt);
        QCOMPARE(program.messages.requests.last().icon, MessageBoxes::Icon::Stop);
        QCOMPARE(program.messages.requests.last().caption, QStringLiteral("Устоянь"));
        QVERIFY(program.messages.requests.last().text.contains(QStringLiteral("NumVopros")));
        QCOMPARE(questions()->examination().position(), 2);
        QCOMPARE(Scores.LOG, before.LOG);
        QCOMPARE(Scores.PR, before.PR);
        QCOMPARE(Scores.KP, before.KP);
        QCOMPARE(Scores.MN, before.MN);
        QCOMPARE(questions()->examination().protocol().entries().size(), size_t(2));
        QVERIFY(questions()->isVisible());
    }
}

// A question of one unbroken 1 MB line is cut and given break opportunities before it is laid
// out, so the window shows it at once (it used to take half a minute); answering goes on.
void ExaminationWindowsTest::longQuestionCannotHang()
{
    EditedProgram program({QStringLiteral("UPDATE Vopros SET Vopros = printf('%.1000000c', 'ж') WHERE rowid = 1")});
    // Confirms that the data is as intended before the window is judged: SQLite's printf repeats
    // the letter to the given precision, and length() counts characters, not bytes.
    QCOMPARE(runSql(program.folder.databaseFile(), {QStringLiteral("SELECT length(Vopros) FROM Vopros WHERE rowid = 1")})
                 .value(0)
                 .value(0)
                 .toInt(),
             1'000'000);
    beginExamination();
    QVERIFY(questions()->isVisible());
    const QString shown = questions()->DBMemo1->toPlainText();
    const QChar breakOpportunity(0x200B);
    // A limit of 25,000 against the million letters stored shows that the text was cut. The actual
    // size is printed on failure.
    QVERIFY2(shown.size() < 25'000, qPrintable(QString::number(shown.size())));
    // U+200B is the zero-width space, an invisible place where a line may wrap. The next check
    // demands that no more than 1000 letters in a row go without one.
    QVERIFY(shown.contains(breakOpportunity));
    QVERIFY(!shown.contains(QString(1001, u'ж')));
    // Rendering into an image makes the window lay out and paint the text, the step in which an
    // unbroken line would be costly.
    QVERIFY(!questions()->grab().isNull());
    QTest::mouseClick(questions()->SpeedButton2, Qt::LeftButton);
    QCOMPARE(questions()->examination().position(), 1);
    QVERIFY(program.messages.texts().isEmpty());
}

void ExaminationWindowsTest::emptyQuestionTable()
{
    // The table stays and loses its rows, so it still opens without a message. The trouble appears
    // when an answer is clicked and there is no current question.
    EditedProgram program({QStringLiteral("DELETE FROM Vopros")});
    beginExamination();
    QVERIFY(questions()->isVisible());
    QCOMPARE(shownQuestion(), QString());
    QVERIFY(program.messages.texts().isEmpty());
    for (QToolButton *button : {questions()->SpeedButton1, questions()->SpeedButton2})
        QTest::mouseClick(button, Qt::LeftButton);
    // One error per click and no other effect: with no questions, the run must not count as
    // finished, so no result is stored and the results window stays hidden.
    QCOMPARE(program.messages.requests.size(), 2);
    for (const MessageBoxes::Request &request : program.messages.requests)
        QCOMPARE(request.icon, MessageBoxes::Icon::Stop);
    QVERIFY(questions()->isVisible());
    QVERIFY(!windows().form5->isVisible());
    QVERIFY(storedResults(program.folder.databaseFile()).isEmpty());
    // Only closing the window leaves it.
    QVERIFY(questions()->close());
    QVERIFY(start()->isVisible());
}

void ExaminationWindowsTest::closedQuestionTable()
{
    // Showing still resets the scores; the move to the first question is reported, and the
    // window is shown all the same.
    ProgramFixture fixture;
    // Closed after start-up, so the program began normally and the loss is met on the way into the
    // examination. The scores set next are non-zero because otherwise their reset could not be
    // seen.
    questions()->Table1->close();
    Scores.LOG = 7;
    Scores.Leg4Grup = 2;
    beginExamination();
    QVERIFY(questions()->isVisible());
    QCOMPARE(Scores.LOG, 0);
    QCOMPARE(Scores.Leg4Grup, 0);
    // This message comes from showing the window; the click below adds the second.
    QCOMPARE(fixture.messages.requests.size(), 1);
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::Stop);
    QVERIFY(fixture.messages.requests[0].text.contains(QStringLiteral("Vopros")));
    QTest::mouseClick(questions()->SpeedButton2, Qt::LeftButton);
    QCOMPARE(fixture.messages.requests.size(), 2);
    QCOMPARE(fixture.messages.requests[1].icon, MessageBoxes::Icon::Stop);
}

void ExaminationWindowsTest::storingFails_data()
{
    // Two ways to fail: with the table closed the cursor cannot take a record, while in the other
    // row it is open and the database rejects the insertion.
    QTest::addColumn<bool>("closeTable");
    QTest::newRow("result table closed") << true;
    QTest::newRow("record refused by the store") << false;
}

void ExaminationWindowsTest::storingFails()
{
    QFETCH(bool, closeTable);
    ProgramFixture fixture;
    beginExamination();
    // The failure is set up just before the last answer, so the examination itself runs
    // undisturbed and storing alone is affected.
    answer(questions()->SpeedButton2, QuestionCount - 1);
    TableCursor *results = questions()->Table2;
    // The trigger is created through a separate connection but becomes part of the database file,
    // so it also applies to the program's own insertion. RAISE(ABORT) cancels the insertion and
    // passes its text on as the error message.
    if (closeTable)
        results->close();
    else
        runSql(fixture.folder.databaseFile(),
               {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Result "
                               "BEGIN SELECT RAISE(ABORT, 'запись запрещена'); END")});

    QTest::mouseClick(questions()->SpeedButton2, Qt::LeftButton);
    // The result is kept to be stored later, and the user is told so in a second plain box; the
    // first names the cause after the failure.
    const QStringList said = fixture.messages.texts();
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].startsWith(StoringFailed + QStringLiteral("\nПричина: ")), qPrintable(said[0]));
    // The wording of the cause is known in advance for the trigger alone, since the test supplies
    // it.
    if (!closeTable)
        QVERIFY2(said[0].contains(QStringLiteral("запись запрещена")), qPrintable(said[0]));
    QCOMPARE(said[1], ResultKept);
    for (const MessageBoxes::Request &request : fixture.messages.requests) {
        // These boxes have no icon, unlike the Stop boxes that report errors in the other tests.
        QCOMPARE(request.icon, MessageBoxes::Icon::None);
        QCOMPARE(request.caption, QStringLiteral("Устоянь"));
    }
    QVERIFY(!questions()->isVisible());
    QVERIFY(windows().form5->isVisible());
    // The failure does not cost the examinee the scores: they are complete in memory, and the
    // results window opens as after a normal ending.
    QVERIFY(scoresAre(AllNo));
    // Counted through a separate connection because in one of the two rows the program's cursor is
    // closed.
    QCOMPARE(runSql(fixture.folder.databaseFile(), {QStringLiteral("SELECT count(*) FROM Result")})[0].value(0).toInt(), 0);
    if (!closeTable) {
        // The started record was dropped: the cursor stays usable for the results window.
        QCOMPARE(results->state(), TableCursor::State::Browse);
        QCOMPARE(results->recordCount(), 0);
    }
}

// Supplies main() with the application object that the windows need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ExaminationWindowsTest)
#include "tst_examinationwindows.moc"
