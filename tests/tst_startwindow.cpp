// The start window: its layout, the examinee card and how it is filled, the ways onward, the
// credit line, and the end of the run.
#include "app/Windows.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataGrid.h"
#include "ui/controls/DataMemo.h"
#include "ui/look/MessageBoxes.h"
#include "ui/controls/SpeedButton.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit7.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <optional>

namespace {

using GuiHelpers::addPerson;
using GuiHelpers::cardBoxes;
using GuiHelpers::fillCard;
using GuiHelpers::typeText;
using GuiHelpers::whileModal;

// The tests compare the recorded message texts with these word for word, so rewording either
// message in the program means changing it here too.
const QString CardIncomplete = QStringLiteral("Не вписаны обязательные сведения об обследуемом");
const QString CardReadFailed = QStringLiteral("Ошибка считывания параметров обследуемого");

using OptionalText = std::optional<QString>;

// Looks the window up on each call, so a test gets the start window of its own ProgramFixture;
// call it only after the fixture has been made.
Form1 *start() { return windows().form1; }
TableCursor *registerCursor() { return windows().form1->Table1; }

// The order is that of cardBoxes(): surname, first name, patronymic, unit, note; the tests index
// the list by it. QString compares null and empty as equal, so an emptied box matches QString() as
// well as "".
QStringList cardTexts()
{
    QStringList texts;
    for (QLineEdit *box : cardBoxes())
        texts << box->text();
    return texts;
}

// Tests isNull(), not isEmpty(): a data row writes a null field as QString(), while "" goes on as
// an empty text that is present.
OptionalText fromData(const QString &text)
{
    return text.isNull() ? std::nullopt : OptionalText(text);
}

// A double-click as the mouse gives it: press, release, double-click, release.
void doubleClick(QWidget *widget)
{
    // mouseClick supplies the first press and release, mouseDClick only the double-click event
    // that stands for the second press, so the last release has to be sent separately.
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

// Reads the colour the label's palette gives its text; no pixels are looked at.
QColor creditColour()
{
    return start()->Label1->palette().color(QPalette::WindowText);
}

// "Обследуемый", choosing the register's row `row` (or leaving the selection as it is), then Esc.
void choosePerson(int row = -1)
{
    // The steps are handed to whileModal before the click, because the click opens the register as
    // a modal window and the lines after it wait until that window closes.
    Form4 *form = windows().form4;
    whileModal(form, [form, row] {
        // With -1 no row is touched, which the tests of an empty and of a closed register need, as
        // they have no row to select.
        if (row >= 0)
            form->DBGrid1->selectRow(row);
        QTest::keyClick(form->DBGrid1, Qt::Key_Escape);
    });
    QTest::mouseClick(start()->SpeedButton1, Qt::LeftButton);
}

// A five-pointed star centred on `centre`.
QPolygonF star(QPointF centre, double outer, double inner)
{
    // Ten corners 36 degrees apart, alternately on the outer and the inner radius. The first angle
    // is -90 degrees, which points up because y grows downwards: for centre (33, 32) and radii 18
    // and 7.2 the first corner is (33, 14), and corner 5, straight below, is (33, 39.2).
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

// The emblem as designed: a crimson shield with a golden star, and the questionnaire's name
// beside it. The program shows it as a picture made from this drawing (ui/look/icons/card_emblem.png);
// after changing the drawing, save drawEmblem().toImage() there.
QPixmap drawEmblem()
{
    // The size of Image1 and of the stored picture; emblemIsItsDrawing compares the two pixel for
    // pixel, so any change in this function needs the picture saved again.
    QPixmap emblem(285, 69);
    // A new pixmap's contents are undefined until filled; the transparent fill also gives it the
    // alpha channel that layout() asks of the shown picture.
    emblem.fill(Qt::transparent);
    QPainter painter(&emblem);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor gold(0xd4, 0xa0, 0x17);
    const QColor darkGold(0x8a, 0x64, 0x08);
    QPainterPath shield;
    // The outline mirrors about x = 33: sides at 6 and 60, curve controls at 20 and 46, and the
    // lower tip at (33, 66). Move a point on one side and its partner has to move as well, and the
    // star is centred on the same x.
    shield.moveTo(6, 4);
    shield.lineTo(60, 4);
    shield.lineTo(60, 36);
    shield.cubicTo(60, 52, 46, 60, 33, 66);
    shield.cubicTo(20, 60, 6, 52, 6, 36);
    shield.closeSubpath();
    // Runs from y = 4 to y = 66, the shield's top edge and tip, so the whole range of the two reds
    // falls inside it.
    QLinearGradient crimson(0, 4, 0, 66);
    crimson.setColorAt(0, QColor(0xc8, 0x1e, 0x1e));
    crimson.setColorAt(1, QColor(0x7a, 0x0c, 0x0c));
    painter.setPen(QPen(gold, 3));
    painter.setBrush(crimson);
    painter.drawPath(shield);
    painter.setPen(QPen(darkGold, 1));
    painter.setBrush(gold);
    painter.drawPolygon(star(QPointF(33, 32), 18, 7.2));

    QFont title(QStringLiteral("Arial"));
    // Pixel sizes, unlike point sizes, do not depend on the screen's resolution, which a
    // comparison pixel by pixel relies on.
    title.setPixelSize(38);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(title);
    painter.setPen(QColor(0x1a, 0x2f, 0x6e));
    // The box spans x 70 to 285, the pixmap's right edge. The gold line below keeps 4 pixels clear
    // of either end (74 to 281) and, 2 pixels thick at y = 52, lies between this box, which ends
    // at 48, and the subtitle's, which begins at 54.
    painter.drawText(QRect(70, 0, 215, 48), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("УСТОЯНЬ"));
    painter.setPen(QPen(gold, 2));
    painter.drawLine(QPointF(74, 52), QPointF(281, 52));
    QFont subtitle(QStringLiteral("Arial"));
    subtitle.setPixelSize(10);
    painter.setFont(subtitle);
    painter.setPen(QColor(0x1a, 0x2f, 0x6e));
    painter.drawText(QRect(70, 54, 215, 14), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("многоуровневый личностный опросник"));
    return emblem;
}

} // namespace

// Each test makes its own ProgramFixture and drives the windows through start() and windows(). The
// tests count on a fresh register: choosingFromEmptyRegister runs after choosingPerson has added
// its persons and still expects none. Functions ending in _data give the rows for the test of the
// same name, which then runs once per row, fixture included.
class StartWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void emblemIsItsDrawing();
    void buttonsAndHints_data();
    void buttonsAndHints();
    void showingEmptiesCard();
    void cardIsReadOnlyExceptNote();

    void choosingPerson_data();
    void choosingPerson();
    void choosingFromEmptyRegister();
    void choosingInSelectionMode();
    void enterOrDoubleClickChoosesAndCloses_data();
    void enterOrDoubleClickChoosesAndCloses();
    void emptyRegisterSaysHowPersonsAreAdded();
    void choosingFailsOnClosedRegister();
    void noteCanBeChangedAfterChoosing();

    void startRefusesIncompleteCard_data();
    void startRefusesIncompleteCard();
    void startWithCompleteCard();
    void processingOpensResults();

    void noteTypingLimitedTo80();
    void longNoteFromRegisterKeptWhole();
    void doubleClickEmptiesNote();

    void creditLineHoverColours();
    void creditLineOpensAboutWindow();

    void closingEndsRun();
};

void StartWindowTest::layout()
{
    ProgramFixture fixture;
    Form1 *form = start();
    QCOMPARE(form->windowTitle(), QStringLiteral("Многоуровневый личностный опросник \"УСТОЯНЬ\""));
    // The height when nothing is wrong at start-up; the start-up problem tests expect a taller
    // window while the problem line shows.
    QCOMPARE(form->size(), QSize(640, 296));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(form->font().pixelSize(), 11);

    // One row for each line of the card. The label's place is not listed: it is checked to stand
    // at x = 16 and at the same y as its box, so moving a box means moving its label.
    const struct
    {
        QLabel *label;
        QString caption;
        QLineEdit *box;
        QRect geometry;
    } rows[] = {
        {form->Label2, "Фамилия", form->Edit1, {120, 112, 121, 21}},
        {form->Label3, "Имя", form->Edit2, {120, 140, 121, 21}},
        {form->Label4, "Отчество", form->Edit3, {120, 168, 121, 21}},
        {form->Label5, "В/Ч", form->Edit4, {120, 196, 121, 21}},
        {form->Label6, "Примечание", form->Edit5, {132, 224, 265, 21}},
    };
    for (const auto &row : rows) {
        QCOMPARE(row.label->text(), row.caption);
        QCOMPARE(row.label->pos(), QPoint(16, row.geometry.y()));
        QCOMPARE(row.label->font().pixelSize(), 16);
        QVERIFY(row.label->font().bold());
        QCOMPARE(row.box->geometry(), row.geometry);
    }

    QCOMPARE(form->Image1->geometry(), QRect(120, 12, 285, 69));
    QVERIFY(form->Image1->hasScaledContents());
    QVERIFY(!form->Image1->pixmap().isNull());
    QVERIFY(form->Image1->pixmap().hasAlphaChannel());

    QCOMPARE(form->Memo1->geometry(), QRect(412, 8, 225, 237));
    QCOMPARE(form->Memo1->font().pixelSize(), 13);
    QCOMPARE(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(form->Memo1->isReadOnly());
    const QString description = form->Memo1->toPlainText();
    // Only these phrases are required, so the rest of the description may be reworded without
    // failing the test.
    for (const char *words : {"адаптационных", "профессиональном психологическом отборе", "командиры",
                              "офицеры по работе с личным составом", "психологи", "психофизиологи", "психиатры",
                              "поведенческой регуляции", "коммуникативного потенциала", "моральной нормативности"})
        QVERIFY2(description.contains(QString::fromUtf8(words)), words);

    QCOMPARE(form->Label1->text(), QStringLiteral("Разработана Верескаль"));
    QCOMPARE(form->Label1->pos(), QPoint(16, 278));
    QCOMPARE(form->Label1->font().pixelSize(), 11);
    QVERIFY(form->Label1->font().bold());
    QCOMPARE(form->Label1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(creditColour(), QColor(Qt::blue));
}

// The emblem picture is, pixel for pixel, what its drawing gives where the picture was made (the
// windows' fonts resolving to Liberation Sans).
void StartWindowTest::emblemIsItsDrawing()
{
    ProgramFixture fixture;
    // QFontInfo names the font really used in place of the one asked for. Another font gives other
    // letter shapes, and the comparison would then fail with nothing wrong in the picture.
    if (QFontInfo(QFont(QStringLiteral("Arial"))).family() != QStringLiteral("Liberation Sans"))
        QSKIP("the emblem's font is not Liberation Sans here");
    // QImage counts images of different formats as unequal even when they look the same, so both
    // are brought to one format first.
    const QImage shown = start()->Image1->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage drawn = drawEmblem().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown.size(), QSize(285, 69));
    QVERIFY(shown == drawn);
}

void StartWindowTest::buttonsAndHints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("pictureRight");
    QTest::newRow("Обработка") << "SpeedButton3" << "Обработка" << QRect(280, 140, 121, 29)
                               << "Обработка и иследование ранее проведеных обследований" << false;
    QTest::newRow("Обследуемый") << "SpeedButton1" << "Обследуемый" << QRect(280, 188, 121, 29)
                                 << "Выбор обследуемого лица из базы данных" << false;
    // The right edge, 484 + 153 = 637, is that of the description box above, 412 + 225.
    QTest::newRow("Старт") << "SpeedButton2" << "Старт" << QRect(484, 264, 153, 29)
                           << "Начало выполнения процедуры опроса" << true;
}

void StartWindowTest::buttonsAndHints()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(QString, hint);
    QFETCH(bool, pictureRight);
    ProgramFixture fixture;
    // Finds the button by its object name, which therefore has to stay equal to the member's name;
    // a missing one gives null and ends the test at the next line.
    auto *button = start()->findChild<SpeedButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->toolTip(), hint);
    QVERIFY(!button->glyph().isNull());
    QCOMPARE(button->glyphSide(), pictureRight ? SpeedButton::GlyphSide::Right : SpeedButton::GlyphSide::Left);
    // A button that takes no focus leaves the keyboard where it was when clicked.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

// The card is emptied on showing and not on hiding, since the result record is filled from the
// card while the window is hidden. Hence the other tests call show() first and fill the card
// afterwards; the other way round, their texts would be lost.
void StartWindowTest::showingEmptiesCard()
{
    ProgramFixture fixture;
    Form1 *form = start();
    fillCard({"Иванов", "Иван", "Иванович", "12345", "заметка"});
    form->show();
    QCOMPARE(cardTexts(), QStringList(5, QString()));
    fillCard({"Иванов", "Иван", "Иванович", "12345", "заметка"});
    form->hide();
    QCOMPARE(cardTexts()[0], QStringLiteral("Иванов")); // the hidden window keeps its card
    form->show();
    QCOMPARE(cardTexts(), QStringList(5, QString()));
}

void StartWindowTest::cardIsReadOnlyExceptNote()
{
    ProgramFixture fixture;
    start()->show();
    for (QLineEdit *box : {start()->Edit1, start()->Edit2, start()->Edit3, start()->Edit4}) {
        QVERIFY(box->isReadOnly());
        // Keys are sent to the box itself, so the test covers what the user can do and not just
        // the flag.
        typeText(box, QStringLiteral("Иванов"));
        QCOMPARE(box->text(), QString());
    }
    QVERIFY(!start()->Edit5->isReadOnly());
    typeText(start()->Edit5, QStringLiteral("годен"));
    QCOMPARE(start()->Edit5->text(), QStringLiteral("годен"));
}

void StartWindowTest::choosingPerson_data()
{
    QTest::addColumn<QStringList>("person"); // null texts are null fields
    QTest::newRow("every field") << QStringList{"Иванов", "Иван", "Иванович", "12345", "годен без ограничений"};
    // Blanks around a text go into the card as stored, with no trimming.
    QTest::newRow("blanks kept") << QStringList{" Иванов ", "Иван", "Иванович", "12345", "  годен  "};
    QTest::newRow("unit null") << QStringList{"Иванов", "Иван", "Иванович", QString(), "годен"};
    QTest::newRow("note null") << QStringList{"Иванов", "Иван", "Иванович", "12345", QString()};
    QTest::newRow("all null") << QStringList{QString(), QString(), QString(), QString(), QString()};
    // Longer than the 80 characters that can be typed: that limit does not cut a note coming from
    // the register.
    QTest::newRow("note of 120 characters") << QStringList{"Иванов", "Иван", "Иванович", "12345", QString(120, u'ж')};
}

void StartWindowTest::choosingPerson()
{
    QFETCH(QStringList, person);
    ProgramFixture fixture;
    // The person under test stands between two others, in row 1, so taking the first or the last
    // row by mistake gives a wrong card.
    addPerson(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"), QStringLiteral("54321"),
              QStringLiteral("другой"));
    addPerson(fromData(person[0]), fromData(person[1]), fromData(person[2]), fromData(person[3]), fromData(person[4]));
    addPerson(QStringLiteral("Сидоров"), QStringLiteral("Сидор"), QStringLiteral("Сидорович"), QStringLiteral("777"),
              QStringLiteral("третий"));
    start()->show();
    // Old texts in all five boxes show that a null field empties its box instead of leaving what
    // was there.
    fillCard({"старое", "старое", "старое", "старое", "старое"});

    choosePerson(1);
    QCOMPARE(registerCursor()->currentRow(), 1);
    QStringList expected;
    for (const QString &text : person)
        expected << (text.isNull() ? QString() : text);
    QCOMPARE(cardTexts(), expected);
    QVERIFY(fixture.messages.texts().isEmpty());
    const ExamineeCard card = start()->card();
    QCOMPARE(card.surname, expected[0]);
    QCOMPARE(card.firstName, expected[1]);
    QCOMPARE(card.patronymic, expected[2]);
    QCOMPARE(card.unit, expected[3]);
    QCOMPARE(card.note, expected[4]);
}

// With nobody to choose, the old card is emptied without a message, and "Старт" then refuses it
// like any incomplete card. The person chosen earlier cannot slip into a new run.
void StartWindowTest::choosingFromEmptyRegister()
{
    ProgramFixture fixture;
    start()->show();
    fillCard({"старое", "старое", "старое", "старое", "старое"});
    choosePerson();
    QCOMPARE(cardTexts(), QStringList(5, QString()));
    QVERIFY(fixture.messages.texts().isEmpty());
    QTest::mouseClick(start()->SpeedButton2, Qt::LeftButton);
    QCOMPARE(fixture.messages.texts(), QStringList{CardIncomplete});
    QVERIFY(start()->isVisible());
}

void StartWindowTest::choosingInSelectionMode()
{
    ProgramFixture fixture;
    addPerson(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("12345"),
              std::nullopt);
    start()->show();
    Form4 *form = windows().form4;
    bool selectionMode = false;
    whileModal(form, [&] {
        // Gathered here and checked after the window has closed: a failing QVERIFY in the lambda
        // would return from the lambda alone and skip form->close(). SelectionHeight counts the
        // window frame, which height() leaves out, hence the subtraction.
        selectionMode = form->isModal() && form->height() == Form4::SelectionHeight - Form4::FrameHeight && !form->Panel1->isVisible()
            && form->DBMemo1->isReadOnly();
        form->close(); // the close box chooses as Esc does
    });
    QTest::mouseClick(start()->SpeedButton1, Qt::LeftButton);
    QVERIFY(selectionMode);
    QCOMPARE(cardTexts(), (QStringList{"Иванов", "Иван", "Иванович", "12345", ""}));
}

// Enter (from the grid or the note) and a double click on a row choose the highlighted person
// and close the register; the card then holds that person, not the one first highlighted.
void StartWindowTest::enterOrDoubleClickChoosesAndCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter in the grid") << "enter-grid";
    QTest::newRow("Enter on the keypad, in the note") << "enter-note";
    // Has no branch of its own in the test: whatever is neither "enter-grid" nor "enter-note" is
    // done as a double click.
    QTest::newRow("double click on the row") << "double-click";
}

void StartWindowTest::enterOrDoubleClickChoosesAndCloses()
{
    QFETCH(QString, how);
    ProgramFixture fixture;
    addPerson(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("12345"));
    addPerson(QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович"), QStringLiteral("54321"));
    // Starts from the first person, so that the Down key below really moves the highlight to row
    // 1. The card then tells the highlighted person from the one the register opened with.
    registerCursor()->moveTo(0);
    start()->show();
    Form4 *form = windows().form4;
    bool closedByIt = false;
    whileModal(form, [&] {
        QTest::keyClick(form->DBGrid1, Qt::Key_Down); // Петров is highlighted
        if (how == "enter-grid") {
            QTest::keyClick(form->DBGrid1, Qt::Key_Return);
        } else if (how == "enter-note") {
            // The keypad's Enter is a key code of its own, Key_Enter, distinct from the Key_Return
            // sent above, so the two rows cover both keys.
            QTest::keyClick(form->DBMemo1, Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            QWidget *cells = form->DBGrid1->viewport();
            // visualRect answers in the viewport's coordinates, which is why the mouse events go
            // to the viewport and not to the grid.
            const QRect row = form->DBGrid1->visualRect(form->DBGrid1->model()->index(1, 1));
            // As the window system reports a double click: press, release, double click, release.
            QTest::mouseClick(cells, Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(cells, Qt::LeftButton, {}, row.center());
            QTest::mouseRelease(cells, Qt::LeftButton, {}, row.center());
        }
        // Read before the close() below, after which the window would be hidden in any case and
        // the test would prove nothing.
        closedByIt = !form->isVisible();
        if (!closedByIt)
            form->close(); // never left waiting
    });
    QTest::mouseClick(start()->SpeedButton1, Qt::LeftButton);
    QVERIFY(closedByIt);
    QCOMPARE(cardTexts(), (QStringList{"Петров", "Пётр", "Петрович", "54321", ""}));
    QVERIFY(fixture.messages.texts().isEmpty());
}

// Inside the empty grid: how persons are added, in the words of each mode; with a person in the
// register, nothing.
void StartWindowTest::emptyRegisterSaysHowPersonsAreAdded()
{
    ProgramFixture fixture;
    start()->show();
    Form4 *form = windows().form4;
    QString hint;
    QImage picture;
    // First the selection mode, opened from the start window; the picture is kept for the
    // comparison with a filled grid at the end.
    whileModal(form, [&] {
        hint = form->DBGrid1->emptyHint();
        picture = form->DBGrid1->viewport()->grab().toImage();
        form->close();
    });
    QTest::mouseClick(start()->SpeedButton1, Qt::LeftButton);
    QVERIFY2(hint.contains(QStringLiteral("«Добавит обследуемого»")) && hint.contains(QStringLiteral("«Обработка результатов»")),
             qPrintable(hint));
    // The hint is drawn: the empty grid is not one colour.
    QSet<QRgb> colours;
    // Every second pixel both ways, a quarter of them, is enough: a bare background would give a
    // single colour.
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    QVERIFY2(colours.size() > 2, "the empty grid shows no hint");

    whileModal(form, [&] {
        hint = form->DBGrid1->emptyHint();
        form->close();
    });
    // The adding mode is opened directly, and the same grid now has to name the button of that
    // mode.
    form->ShowForAdding();
    QVERIFY2(hint.contains(QStringLiteral("«Добавить»")), qPrintable(hint));

    // A person added: the grid shows the row, not the hint.
    addPerson(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("12345"));
    QImage withRow;
    whileModal(form, [&] {
        withRow = form->DBGrid1->viewport()->grab().toImage();
        form->close();
    });
    // Opened the same way as for the first picture, so the difference between the two comes from
    // the added row and not from the mode.
    QTest::mouseClick(start()->SpeedButton1, Qt::LeftButton);
    QVERIFY(withRow != picture);
}

void StartWindowTest::choosingFailsOnClosedRegister()
{
    ProgramFixture fixture;
    start()->show();
    fillCard({"старое", "старое", "старое", "старое", "старое"});
    // Closed after show() and before the choice, so that reading the person is what fails. One
    // message is expected, and an emptied card: the old person must not remain as if just chosen.
    registerCursor()->close();
    choosePerson();
    QCOMPARE(fixture.messages.texts(), QStringList{CardReadFailed});
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::None);
    QCOMPARE(cardTexts(), QStringList(5, QString()));
}

void StartWindowTest::noteCanBeChangedAfterChoosing()
{
    // The change goes into the card only, never into the register.
    ProgramFixture fixture;
    addPerson(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("12345"),
              QStringLiteral("годен"));
    start()->show();
    choosePerson(0);
    // Puts the cursor at the end without selecting, so the typing adds to "годен" and does not
    // replace it.
    start()->Edit5->end(false);
    typeText(start()->Edit5, QStringLiteral(", проверить"));
    QCOMPARE(start()->card().note, QStringLiteral("годен, проверить"));
    // Prim is the register's field for the note. Its old text and the Browse state show that the
    // typing neither changed the record nor began an edit.
    QCOMPARE(registerCursor()->fieldText(QStringLiteral("Prim")), QStringLiteral("годен"));
    QCOMPARE(registerCursor()->state(), TableCursor::State::Browse);
}

void StartWindowTest::startRefusesIncompleteCard_data()
{
    QTest::addColumn<QStringList>("card");
    QTest::newRow("all empty") << QStringList{"", "", "", "", ""};
    QTest::newRow("surname empty") << QStringList{"", "Иван", "Иванович", "12345", "годен"};
    QTest::newRow("first name blanks") << QStringList{"Иванов", "   ", "Иванович", "12345", ""};
    // Control characters count as blank just as spaces do, so a field holding nothing else is
    // refused.
    QTest::newRow("patronymic control characters") << QStringList{"Иванов", "Иван", "\t\r\n\x1f", "12345", ""};
    QTest::newRow("unit blank and tab") << QStringList{"Иванов", "Иван", "Иванович", " \t", "годен"};
    QTest::newRow("unit empty, note filled") << QStringList{"Иванов", "Иван", "Иванович", "", "годен"};
}

// A refusal shows one message without an icon, opens nothing and leaves the card exactly as it
// was, blanks and control characters included, so the user can go on from there.
void StartWindowTest::startRefusesIncompleteCard()
{
    QFETCH(QStringList, card);
    ProgramFixture fixture;
    start()->show();
    fillCard(card);
    QTest::mouseClick(start()->SpeedButton2, Qt::LeftButton);
    QCOMPARE(fixture.messages.texts(), QStringList{CardIncomplete});
    QCOMPARE(fixture.messages.requests[0].icon, MessageBoxes::Icon::None);
    QCOMPARE(fixture.messages.requests[0].caption, QStringLiteral("Устоянь"));
    QVERIFY(start()->isVisible());
    QVERIFY(!windows().form3->isVisible());
    QCOMPARE(cardTexts(), card);
}

void StartWindowTest::startWithCompleteCard()
{
    ProgramFixture fixture;
    start()->show();
    // Blanks around a surname do not make it incomplete, and they are still there when the card is
    // read below.
    fillCard({" Иванов ", "Иван", "Иванович", "1", ""}); // the note may be empty
    QTest::mouseClick(start()->SpeedButton2, Qt::LeftButton);
    QVERIFY(fixture.messages.texts().isEmpty());
    QVERIFY(!start()->isVisible());
    QVERIFY(windows().form3->isVisible());
    // The instruction comes first; the questions are not yet on show.
    QVERIFY(!windows().form2->isVisible());
    // The hidden window keeps the card for the result record.
    QCOMPARE(start()->card().surname, QStringLiteral(" Иванов "));
}

// The card is empty here and no message appears: unlike "Старт", this way onward asks for no
// examinee.
void StartWindowTest::processingOpensResults()
{
    ProgramFixture fixture;
    start()->show();
    QTest::mouseClick(start()->SpeedButton3, Qt::LeftButton);
    QVERIFY(!start()->isVisible());
    QVERIFY(windows().form5->isVisible());
    QVERIFY(fixture.messages.texts().isEmpty());
}

void StartWindowTest::noteTypingLimitedTo80()
{
    ProgramFixture fixture;
    start()->show();
    QString typed;
    // Runs through the 32 letters from а to я again and again, so neighbouring characters differ
    // and a cut in the wrong place shows. The last one kept, index 79, is 79 % 32 = 15, the letter
    // п.
    for (int index = 0; index < 85; ++index)
        typed += QChar(u'а' + index % 32);
    typeText(start()->Edit5, typed);
    QCOMPARE(start()->Edit5->text(), typed.left(80));
    // Making room lets one more character in, and no more.
    QTest::keyClick(start()->Edit5, Qt::Key_Backspace);
    // There is room for one after the Backspace: 79 + 1 = 80, so я goes in and ю does not.
    typeText(start()->Edit5, QStringLiteral("яю"));
    QCOMPARE(start()->Edit5->text(), typed.left(79) + QStringLiteral("я"));
    // Pasting beyond the limit keeps only what fits.
    start()->Edit5->clear();
    typeText(start()->Edit5, QString(78, u'х'));
    // insert() puts the text in at the cursor in one piece, as pasting does; of its five
    // characters two fit, 78 + 2 = 80.
    start()->Edit5->insert(QStringLiteral("12345"));
    QCOMPARE(start()->Edit5->text(), QString(78, u'х') + QStringLiteral("12"));
}

// A note from the register may stand above the typing limit, but from then on it can only shrink
// until it is below 80.
void StartWindowTest::longNoteFromRegisterKeptWhole()
{
    ProgramFixture fixture;
    const QString note = QString(100, u'ж') + QString(20, u'щ');
    addPerson(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("12345"), note);
    start()->show();
    choosePerson(0);
    QCOMPARE(start()->Edit5->text(), note);
    QCOMPARE(start()->card().note, note);
    // Typing cannot make it longer; it can be shortened.
    start()->Edit5->end(false);
    typeText(start()->Edit5, QStringLiteral("э"));
    QCOMPARE(start()->Edit5->text(), note);
    QTest::keyClick(start()->Edit5, Qt::Key_Backspace);
    QCOMPARE(start()->Edit5->text(), note.left(119));
    // Still refused at 119 characters: the limit that counts is 80, not the length the note came
    // with.
    typeText(start()->Edit5, QStringLiteral("э"));
    QCOMPARE(start()->Edit5->text(), note.left(119));
}

void StartWindowTest::doubleClickEmptiesNote()
{
    ProgramFixture fixture;
    start()->show();
    typeText(start()->Edit5, QStringLiteral("годен без ограничений"));
    doubleClick(start()->Edit5);
    QCOMPARE(start()->Edit5->text(), QString());
    // A double-click on another box changes nothing.
    fillCard({"Иванов"});
    doubleClick(start()->Edit1);
    QCOMPARE(start()->Edit1->text(), QStringLiteral("Иванов"));
}

void StartWindowTest::creditLineHoverColours()
{
    ProgramFixture fixture;
    Form1 *form = start();
    form->show();
    // Waits until the window is really on the screen, so that the mouse moves that follow reach
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // A point below the note box that no control covers; the check on the next line fails if a
    // later layout puts one there, where the colour checks would otherwise fail for no visible
    // reason.
    const QPoint freeArea(300, 262);
    QVERIFY(!form->childAt(freeArea));
    QCOMPARE(creditColour(), QColor(Qt::blue));

    QTest::mouseMove(form->Label1);
    QCOMPARE(creditColour(), QColor(Qt::red));
    // Controls are not the free area: over them the colour stays.
    QTest::mouseMove(form->Edit1);
    // Leaving the credit line is not what turns it blue again; that takes a move over the window's
    // bare surface.
    QCOMPARE(creditColour(), QColor(Qt::red));
    QTest::mouseMove(form->Image1);
    QCOMPARE(creditColour(), QColor(Qt::red));
    QTest::mouseMove(form, freeArea);
    QCOMPARE(creditColour(), QColor(Qt::blue));
    // A second round, entering near the label's corner and leaving to another free spot, shows
    // that the change repeats and is not tied to one point.
    QTest::mouseMove(form->Label1, QPoint(2, 2));
    QCOMPARE(creditColour(), QColor(Qt::red));
    QTest::mouseMove(form, QPoint(5, 5));
    QCOMPARE(creditColour(), QColor(Qt::blue));
}

void StartWindowTest::creditLineOpensAboutWindow()
{
    ProgramFixture fixture;
    start()->show();
    // Starts as false, so the test also fails when the click opens no window and the steps below
    // never run.
    bool shownModally = false;
    whileModal(windows().form7, [&] {
        shownModally = windows().form7->isVisible() && windows().form7->isModal();
    });
    QTest::mouseClick(start()->Label1, Qt::LeftButton);
    QVERIFY(shownModally);
    QVERIFY(!windows().form7->isVisible());
    QVERIFY(start()->isVisible());
}

void StartWindowTest::closingEndsRun()
{
    ProgramFixture fixture;
    Form1 *form = start();
    Form2 *questions = windows().form2;
    QVERIFY(registerCursor()->isOpen());
    QVERIFY(questions->Table1->isOpen());
    QVERIFY(questions->Table2->isOpen());
    // Connected before the close, since a spy counts only the signals sent after it was made.
    QSignalSpy ended(form, &Form1::runEnded);
    form->show();
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!registerCursor()->isOpen());
    QVERIFY(!questions->Table1->isOpen());
    QVERIFY(!questions->Table2->isOpen());
    QVERIFY(fixture.messages.texts().isEmpty());

    // A second close (the results window closes the start window too) closes nothing again.
    questions->Table1->open();
    form->show();
    QVERIFY(form->close());
    QCOMPARE(ended.count(), 2);
    QVERIFY(questions->Table1->isOpen());
    QVERIFY(fixture.messages.texts().isEmpty());
}

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(StartWindowTest)
#include "tst_startwindow.moc"
