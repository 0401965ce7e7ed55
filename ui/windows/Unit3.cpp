/*
 * Builds a fixed-size window with a read-only instruction text and one button, and turns the
 * button press and the closing into separate signals, leaving the next step to whoever is
 * connected.
 */
#include "ui/windows/Unit3.h"

#include "ui/look/Guard.h"
#include "ui/controls/SpeedButton.h"
#include "ui/look/WindowLook.h"

#include <QPlainTextEdit>

namespace {

constexpr int ClientWidth = 328;
// Must hold the button's lower edge: 404 + 37 = 441, which leaves 12 pixels below it.
constexpr int ClientHeight = 453;

const QString Instruction = QStringLiteral(
    "ИНСТРУКЦИЯ.\n"
    "Вам будет предложен ряд вопросов. На каждый вопрос отвечайте только «да» или «нет»: "
    "наведите указатель мыши на выбранный ответ и нажмите левую кнопку мыши.\n"
    "Вопросы касаются вашего самочувствия, поведения и характера. Правильных или "
    "неправильных ответов здесь нет, поэтому долго не раздумывайте и не советуйтесь "
    "с товарищами, а отвечайте так, как лучше всего соответствует вашему состоянию "
    "и представлению о себе.\n"
    "Если у вас возник вопрос, обратитесь к инструктору.");

} // namespace

Form3::Form3(QWidget *parent)
    : FormWindow<QWidget>(parent)
{
    WindowLook::registerPictures();
    WindowLook::setUp(this, QStringLiteral("Инструкция"));
    setFixedSize(ClientWidth, ClientHeight);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 4, 293, 385);
    Memo1->setReadOnly(true);
    // With both bars off nothing shows that text runs on below, so a longer instruction or larger
    // font must still fit the 385 pixels of height.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The instruction has line breaks only between paragraphs; wrapping fits the rest to the
    // width.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setFont(WindowLook::font(16, true));
    Memo1->setPlainText(Instruction);

    SpeedButton1 = new SpeedButton(QStringLiteral("Начать тест"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(108, 404, 129, 37);
    SpeedButton1->setAutoRaise(false);
    // A path not found in the resources gives a null pixmap, not an exception.
    SpeedButton1->setGlyph(QPixmap(QStringLiteral(":/card/begin.png")));
    connect(SpeedButton1, &QToolButton::clicked, this, &Form3::SpeedButton1Click);

    WindowLook::centreOnScreen(this);
}

void Form3::FormCreate()
{
}

// "Начать тест": on to the questions.
void Form3::SpeedButton1Click()
{
    // Directly connected slots run inside this emit, hence within the guard too.
    Guard::guarded([&] { emit testStartRequested(); });
}

// Closed by the user: back to the start window, nothing has been scored.
void Form3::FormClose()
{
    emit closed();
}
