#include "ui/windows/Unit7.h"

#include "ui/look/Guard.h"
#include "ui/look/WindowLook.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

QFont pixelFont(const char *family, int pixels, bool bold = false, bool italic = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QLabel *colouredLabel(const QString &text, const QFont &font, const QColor &colour, QPoint at, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(at); // sized on the window's first showing
    return label;
}

} // namespace

Form7::Form7(QWidget *parent)
    : FormWindow<QDialog>(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    WindowLook::setBaseFont(this);
    setFixedSize(599, 238);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(rect());

    Label1 = colouredLabel(QStringLiteral("Тест ВКТ \"Устоянь\""), pixelFont("MS Sans Serif", 32, true, true),
                           Qt::blue, {108, 16}, Panel1);
    Label2 = colouredLabel(QStringLiteral("Разработан в Верескаль"), pixelFont("Courier New", 19), Qt::red,
                           {48, 60}, Panel1);

    Memo1 = new QLabel(Panel1);
    Memo1->setText(QStringLiteral("На оснвое методического указания \n"
                                  "Vidorezu Vevude-Vadevadozeve Vovarivadu \n"
                                  "Zazezeroreru Vizezar Ariririzez Ividerozu\n"
                                  "об психофизиологическом обеспечение боевой деятельности частей \n"
                                  "и подразделений"));
    Memo1->setTextFormat(Qt::PlainText);
    Memo1->setFont(pixelFont("Courier New", 15, true));
    Memo1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Memo1->setWordWrap(true);
    Memo1->setGeometry(20, 92, 561, 93);
    Memo1->setEnabled(false);
    Memo1->setAutoFillBackground(true);
    QPalette memoPalette = Memo1->palette();
    // The system colour of an active window's border.
    const QColor activeBorder(0xB4, 0xB4, 0xB4);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        memoPalette.setColor(group, QPalette::Window, activeBorder);
    // Greyed text in the system's grey-text colour, readable on that background.
    memoPalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6D, 0x6D, 0x6D));
    Memo1->setPalette(memoPalette);

    Button1 = new QPushButton(QStringLiteral("Закрыть"), Panel1);
    Button1->setGeometry(416, 196, 165, 33);
    connect(Button1, &QPushButton::clicked, this, &Form7::Button1Click);

    VersionLabel = new QLabel(QStringLiteral("Версия %1").arg(QStringLiteral(USTOYAN_VERSION)), Panel1);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setGeometry(20, 196, 190, 33);
    GuideButton = new QPushButton(QStringLiteral("Руководство (F1)"), Panel1);
    GuideButton->setObjectName(QStringLiteral("GuideButton"));
    GuideButton->setGeometry(236, 196, 165, 33);
    connect(GuideButton, &QPushButton::clicked, this, [this] { Guard::guarded([this] { emit guideRequested(); }); });
}

void Form7::FormCreate()
{
}

// The two labels take their text's size when the window is first shown rather than at start-up:
// measuring them loads two fonts that no other window uses, for a window seldom opened.
void Form7::showEvent(QShowEvent *event)
{
    if (!m_labelsSized) {
        m_labelsSized = true;
        Label1->adjustSize();
        Label2->adjustSize();
    }
    FormWindow<QDialog>::showEvent(event);
}

// "Закрыть": the modal showing returns to the start window.
void Form7::Button1Click()
{
    Guard::guarded([&] { close(); });
}

// No keys of its own: Esc in particular does not close the window.
bool Form7::FormKeyPress(QObject *, const QKeyEvent &key)
{
    return key.key() == Qt::Key_Escape;
}
