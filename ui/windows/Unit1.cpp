/*
 * Builds the program's start window at fixed positions and turns clicks into signals, leaving the
 * choosing, testing and showing of results to their receivers. A run goes from SpeedButton1Click,
 * which asks for an examinee and copies the current record of Table1 into the card, to
 * SpeedButton2Click, which lets the test begin once the required boxes are filled. Mouse events of
 * the credit line and the note box arrive through eventFilter. The note's length limit is shared
 * work: fillCardFromRegister raises m_fillingNote, textChanged keeps m_noteLength, and
 * NoteValidator asks for the limit that follows from both.
 */
#include "ui/windows/Unit1.h"

#include "engine/BlankText.h"
#include "store/base/Fields.h"
#include "store/base/Plural.h"
#include "store/cursor/TableCursor.h"
#include "ui/look/CardPictures.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/look/WindowLook.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

#include <functional>
#include <limits>

namespace {

// The size without the attention line; showAttention adds that line's height below it and
// hideAttention comes back to it.
constexpr int ClientWidth = 640;
constexpr int ClientHeight = 296;

const QString CardIncomplete = QStringLiteral("Не вписаны обязательные сведения об обследуемом");
const QString CardReadFailed = QStringLiteral("Ошибка считывания параметров обследуемого");

const QColor CreditColour(Qt::blue);
const QColor CreditHoverColour(Qt::red);

// The note box takes at most 80 characters by typing; a longer note already in the box (copied
// from the register) stays whole and may be shortened, but typing cannot make it longer. Text
// typed or pasted beyond the limit is cut off, as a limited edit box does.
class NoteValidator : public QValidator
{
public:
    NoteValidator(std::function<int()> allowedLength, QObject *parent)
        : QValidator(parent)
        , m_allowedLength(std::move(allowedLength))
    {
    }

    // QLineEdit calls this with the text as it would be after the edit and the cursor behind what
    // was inserted, so the characters just before the cursor are the newest. Example with a limit
    // of 80: five characters pasted at position 10 into a note of 78 give a size of 83 and a
    // position of 15. The excess is 3, so positions 12 to 14 are removed, two pasted characters
    // stay, and the cursor ends at 12.
    State validate(QString &input, int &position) const override
    {
        const int excess = int(input.size()) - m_allowedLength();
        if (excess <= 0)
            return Acceptable;
        // Too few characters stand before the cursor to take the whole excess from, so the edit is
        // refused and the box keeps its former text.
        if (position < excess)
            return Invalid;
        input.remove(position - excess, excess);
        position -= excess;
        return Acceptable;
    }

private:
    // A function and not a number, because the limit changes with the note in the box and must be
    // asked for at each check.
    std::function<int()> m_allowedLength;
};

QPixmap picture(const char *name)
{
    return BuiltInPictures::pixmap(CardPictures, name);
}

const QString Description = QStringLiteral(
    "Многоуровневый личностный опросник «Устоянь» предназначен для изучения адаптационных "
    "возможностей личности, то есть способности человека приспосабливаться к новым и трудным "
    "условиям жизни и деятельности. Он применяется при профессиональном психологическом отборе "
    "и в психологическом сопровождении военнослужащих.\n"
    "\n"
    "Опросником могут пользоваться командиры, офицеры по работе с личным составом, психологи, "
    "психофизиологи и психиатры. Командирам и офицерам по работе с личным составом достаточно "
    "итоговой оценки: уровня адаптационных возможностей и группы адаптации обследуемого. "
    "Психологи, психофизиологи и психиатры, кроме того, проводят углублённую интерпретацию "
    "по отдельным шкалам и сопоставляют её с данными наблюдения и беседы.\n"
    "\n"
    "В основе опросника лежит представление об адаптационных возможностях как о целостном "
    "свойстве личности, складывающемся из трёх составляющих:\n"
    "— поведенческой регуляции, то есть способности управлять своим поведением, нервно-"
    "психической устойчивости и самооценки;\n"
    "— коммуникативного потенциала, то есть способности устанавливать контакты и строить "
    "отношения с окружающими, в том числе в воинском коллективе;\n"
    "— моральной нормативности, то есть готовности следовать принятым в обществе и в "
    "коллективе нормам и правилам поведения.\n"
    "\n"
    "Чем выше развиты эти качества, тем легче человек приспосабливается к условиям военной "
    "службы и тем устойчивее он к её нагрузкам.");

} // namespace

// ---------------------------------------------------------------- Form1

Form1::Form1(TableCursor &registerCursor, QWidget *parent)
    : FormWindow<QWidget>(parent)
    , Table1(&registerCursor)
{
    WindowLook::setUp(this, QStringLiteral("Многоуровневый личностный опросник \"УСТОЯНЬ\""));
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);
    setFixedSize(ClientWidth, ClientHeight);
    setMouseTracking(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(120, 12, 285, 69);
    Image1->setScaledContents(true);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    // The emblem (a crimson shield with a golden star, and the questionnaire's name beside it) is
    // a picture made once from its drawing (kept in tst_startwindow, which checks that the two
    // agree): drawing it here cost every start two fonts of its own and the painting.
    Image1->setPixmap(picture("emblem"));

    buildCard();
    buildButtons();
    buildDescription();

    Label1 = new QLabel(QStringLiteral("Разработана Верескаль"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(WindowLook::font(11, true));
    QPalette credit = Label1->palette();
    credit.setColor(QPalette::WindowText, CreditColour);
    Label1->setPalette(credit);
    Label1->setCursor(Qt::PointingHandCursor);
    // Without tracking, moves arrive only while a button is held, and the hover colour of
    // Label1MouseMove would not appear on a plain pass of the mouse.
    Label1->setMouseTracking(true);
    // Called after the font is set, so that the label is just as large as its text; the release
    // check in eventFilter relies on this rectangle.
    Label1->adjustSize();
    Label1->move(16, 278);
    Label1->installEventFilter(this);

    WindowLook::centreOnScreen(this);
}

void Form1::buildCard()
{
    // label and edit are references to the form's member pointers, so the assignments in the loop
    // set Label2 to Label6 and Edit1 to Edit5 themselves, even through a const row.
    const struct
    {
        QLabel *&label;
        QLineEdit *&edit;
        const char *name;
        QString caption;
        int y;
    } rows[] = {
        {Label2, Edit1, "Edit1", QStringLiteral("Фамилия"), 112},
        {Label3, Edit2, "Edit2", QStringLiteral("Имя"), 140},
        {Label4, Edit3, "Edit3", QStringLiteral("Отчество"), 168},
        {Label5, Edit4, "Edit4", QStringLiteral("В/Ч"), 196},
        {Label6, Edit5, "Edit5", QStringLiteral("Примечание"), 224},
    };
    for (const auto &row : rows) {
        row.label = new QLabel(row.caption, this);
        row.label->setFont(WindowLook::font(16, true));
        row.label->adjustSize();
        row.label->move(16, row.y);
        row.edit = new QLineEdit(this);
        row.edit->setObjectName(QString::fromLatin1(row.name));
        row.edit->setGeometry(120, row.y, 121, 21);
    }

    // Only the note can be typed into; the other boxes are filled from the register.
    for (QLineEdit *box : {Edit1, Edit2, Edit3, Edit4}) {
        box->setReadOnly(true);
        QPalette light = box->palette();
        light.setColor(QPalette::Base, QColor(0xe3, 0xe3, 0xe3));
        box->setPalette(light);
    }
    // Replaces the geometry given in the loop, so a change to the shared position or width there
    // does not reach the note box.
    Edit5->setGeometry(132, 224, 265, 21);
    // QLineEdit's own maximum would also cut text set by the program. It is moved out of the way,
    // and the validator alone decides the length.
    Edit5->setMaxLength(std::numeric_limits<int>::max());
    // The limit is NoteLimit or the present length, whichever is greater. A register note of 100
    // characters may stay at 100; once one is deleted the limit is 99, and it goes on sinking
    // until it rests at NoteLimit. The box is the validator's parent and deletes it.
    Edit5->setValidator(new NoteValidator(
        [this] { return m_fillingNote ? std::numeric_limits<int>::max() : std::max(NoteLimit, m_noteLength); },
        Edit5));
    // The signal comes after the validation, so during a check m_noteLength is still the length
    // before the edit.
    connect(Edit5, &QLineEdit::textChanged, this, [this](const QString &text) { m_noteLength = int(text.size()); });
    Edit5->installEventFilter(this);
}

void Form1::buildButtons()
{
    SpeedButton3 = new SpeedButton(QStringLiteral("Обработка"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setGeometry(280, 140, 121, 29);
    SpeedButton3->setGlyph(picture("results"));
    SpeedButton3->setToolTip(QStringLiteral("Обработка и иследование ранее проведеных обследований"));

    SpeedButton1 = new SpeedButton(QStringLiteral("Обследуемый"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(280, 188, 121, 29);
    SpeedButton1->setGlyph(picture("person"));
    SpeedButton1->setToolTip(QStringLiteral("Выбор обследуемого лица из базы данных"));

    SpeedButton2 = new SpeedButton(QStringLiteral("Старт"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGeometry(484, 264, 153, 29);
    SpeedButton2->setGlyph(picture("start"), SpeedButton::GlyphSide::Right, 20);
    SpeedButton2->setToolTip(QStringLiteral("Начало выполнения процедуры опроса"));

    // Our own: in the free place under the column of "Обработка" and "Обследуемый".
    GuideButton = new SpeedButton(QStringLiteral("Руководство (F1)"), this);
    GuideButton->setObjectName(QStringLiteral("GuideButton"));
    GuideButton->setGeometry(280, 264, 121, 29);
    GuideButton->setToolTip(QStringLiteral("Руководство пользователя: как работать с программой"));
    connect(GuideButton, &QToolButton::clicked, this, [this] { Guard::guarded([this] { emit guideRequested(); }); });

    // These three slots call Guard::guarded themselves, so they are connected without the wrapping
    // used above.
    connect(SpeedButton1, &QToolButton::clicked, this, &Form1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Form1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Form1::SpeedButton3Click);
}

void Form1::buildDescription()
{
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(412, 8, 225, 237);
    Memo1->setFont(WindowLook::font(13));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(Description);
}

void Form1::FormCreate()
{
}

namespace {

constexpr int AttentionLineHeight = 22;

} // namespace

void Form1::showAttention(qint64 waiting, qint64 due)
{
    // Both counts must be empty for the line to go; if just one is, the line stays and shows that
    // zero.
    if (waiting <= 0 && due <= 0) {
        hideAttention();
        return;
    }
    // The label is made when there is first something to tell and reused afterwards, so its signal
    // is connected once.
    if (!AttentionLine) {
        AttentionLine = new QLabel(this);
        AttentionLine->setObjectName(QStringLiteral("AttentionLine"));
        AttentionLine->setGeometry(8, ClientHeight, ClientWidth - 16, AttentionLineHeight);
        AttentionLine->setTextFormat(Qt::RichText);
        AttentionLine->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(AttentionLine, &QLabel::linkActivated, this, [this] { Guard::guarded([this] { emit attentionRequested(); }); });
    }
    const QString waitingText =
        Plural::counted(waiting, {QStringLiteral("результат"), QStringLiteral("результата"), QStringLiteral("результатов")});
    const QString dueText = Plural::counted(due, {QStringLiteral("человек"), QStringLiteral("человека"), QStringLiteral("человек")});
    // The link's target is a mere placeholder to make the text clickable: the handler ignores it
    // and emits the same signal for any activation.
    AttentionLine->setText(
        QStringLiteral("<a href=\"lists\">Ждут беседы с психологом: %1. Пора на повторное обследование: %2.</a>")
            .arg(waitingText, dueText));
    // The window grows at the bottom, from 296 to 318 pixels, so the other controls keep their
    // places.
    setFixedSize(ClientWidth, ClientHeight + AttentionLineHeight);
    // A child created after its parent is on screen stays hidden until it is shown explicitly.
    AttentionLine->show();
}

void Form1::hideAttention()
{
    // isHidden tells the label's own state. isVisible would also be false while the whole window
    // is off screen, and the added height would then remain.
    if (!AttentionLine || AttentionLine->isHidden())
        return;
    AttentionLine->hide();
    setFixedSize(ClientWidth, ClientHeight);
}

ExamineeCard Form1::card() const
{
    // The texts go in by position, so their order must match the fields of ExamineeCard.
    return {Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text()};
}

void Form1::emptyCard()
{
    for (QLineEdit *box : {Edit1, Edit2, Edit3, Edit4, Edit5})
        box->clear();
}

// ---------------------------------------------------------------- events

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1) {
        switch (event->type()) {
        case QEvent::MouseMove:
            Label1MouseMove();
            // Stops the move here, so that it does not pass on to the form beneath the label.
            return true;
        case QEvent::MouseButtonPress:
            // Taken here so that the release comes back to the credit line.
            return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The label receives the release even when the mouse has been dragged off it, so the
            // position is checked: letting go outside cancels the click.
            if (mouse->button() == Qt::LeftButton && Label1->rect().contains(mouse->position().toPoint())) {
                Label1Click();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == Edit5 && event->type() == QEvent::MouseButtonDblClick) {
        Edit5DblClick();
        return true;
    }
    return FormWindow<QWidget>::eventFilter(watched, event);
}

void Form1::FormShow()
{
    emptyCard();
}

// The end of the run: the three tables are closed (once), then the program ends.
void Form1::FormClose()
{
    // The flag is set before the signal, so a receiver that leads back here does not have closed
    // emitted twice. runEnded, in contrast, goes out on each call.
    if (!m_closed) {
        m_closed = true;
        emit closed();
    }
    emit runEnded();
}

// "Обследуемый": the register window in selection mode; the person current when it closes
// goes into the card.
void Form1::SpeedButton1Click()
{
    Guard::guarded([&] {
        // A refusal leaves the card as it was, since nothing has been emptied yet.
        if (!operatorAdmits())
            return;
        // The card is read as soon as this returns, so the receiver has to be connected directly
        // and must come back only when the choice is over.
        emit examineeChoiceRequested();
        // fillCardFromRegister skips null fields, so without this a person with no note would keep
        // the note of the one before.
        emptyCard();
        try {
            fillCardFromRegister();
        } catch (...) {
            // The exception ends here with the card's own message and does not reach Guard.
            MessageBoxes::showPlain(CardReadFailed);
        }
    });
}

void Form1::fillCardFromRegister()
{
    // Pairs each register field with its box. Edit1 to Edit4 are read-only for the user, yet
    // setText still fills them.
    const struct
    {
        QLatin1String field;
        QLineEdit *box;
    } pairs[] = {{RegisterField::F, Edit1},
                 {RegisterField::I, Edit2},
                 {RegisterField::O, Edit3},
                 {RegisterField::CH, Edit4},
                 {RegisterField::Prim, Edit5}};
    for (const auto &pair : pairs) {
        const QString field = pair.field;
        if (Table1->fieldIsNull(field))
            continue;
        const QString value = Table1->fieldText(field);
        // Lifts the limit while setText runs the validator, so a register note of 120 characters
        // goes in whole. textChanged fires within the same call and records 120, which typing then
        // cannot exceed. The flag is raised for the other boxes too, where it has no effect, as
        // only Edit5 has the validator.
        m_fillingNote = true;
        pair.box->setText(value);
        m_fillingNote = false;
    }
}

// "Старт": with the four required boxes filled in, on to the instruction.
void Form1::SpeedButton2Click()
{
    Guard::guarded([&] {
        // The first blank box ends the check with one message for all four. Edit5 is left out, so
        // the note may stay empty.
        for (QLineEdit *box : {Edit1, Edit2, Edit3, Edit4}) {
            if (BlankText::isBlank(box->text())) {
                MessageBoxes::showPlain(CardIncomplete);
                return;
            }
        }
        emit testRequested();
    });
}

// "Обработка": on to the results.
void Form1::SpeedButton3Click()
{
    Guard::guarded([&] {
        if (operatorAdmits())
            emit resultsRequested();
    });
}

void Form1::Edit5DblClick()
{
    // Clearing also sets m_noteLength to 0 through textChanged, so the larger limit that a long
    // register note brought is gone and NoteLimit applies again.
    Guard::guarded([&] { Edit5->clear(); });
}

void Form1::Label1Click()
{
    Guard::guarded([&] { emit aboutRequested(); });
}

void Form1::Label1MouseMove()
{
    Guard::guarded([&] {
        // The label's palette is copied, changed and set again, so its other colours are kept.
        QPalette credit = Label1->palette();
        credit.setColor(QPalette::WindowText, CreditHoverColour);
        Label1->setPalette(credit);
    });
}

void Form1::FormMouseMove()
{
    // The counterpart of Label1MouseMove: the hover colour stays until this runs, as eventFilter
    // has no case for the mouse leaving the label.
    QPalette credit = Label1->palette();
    credit.setColor(QPalette::WindowText, CreditColour);
    Label1->setPalette(credit);
}
