#include "Unit3.h"

#include "Guard.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

// The button pictures of the examinee and examination windows.
static void initCardResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(card);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

constexpr int ClientWidth = 328;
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

void centreOnScreen(QWidget *window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace

Form3::Form3(QWidget *parent)
    : QWidget(parent)
{
    initCardResources();
    setWindowTitle(QStringLiteral("Инструкция"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);
    setFixedSize(ClientWidth, ClientHeight);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 4, 293, 385);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont instructionFont(QStringLiteral("MS Sans Serif"));
    instructionFont.setPixelSize(16);
    instructionFont.setBold(true);
    Memo1->setFont(instructionFont);
    Memo1->setPlainText(Instruction);

    SpeedButton1 = new SpeedButton(QStringLiteral("Начать тест"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(108, 404, 129, 37);
    SpeedButton1->setAutoRaise(false);
    SpeedButton1->setGlyph(QPixmap(QStringLiteral(":/card/begin.png")));
    connect(SpeedButton1, &QToolButton::clicked, this, &Form3::SpeedButton1Click);

    centreOnScreen(this);
}

void Form3::FormCreate()
{
}

void Form3::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}

// "Начать тест": on to the questions.
void Form3::SpeedButton1Click()
{
    Guard::guarded([&] {
        hide();
        windows().form2->show();
    });
}

// Closed by the user: back to the start window, nothing has been scored.
void Form3::FormClose()
{
    Guard::guarded([&] { windows().form1->show(); });
}
