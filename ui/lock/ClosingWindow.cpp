/*
 * Lays out a fixed-size window with two labels and one button, placed by plain coordinates. The
 * button and an attempt to close the window both end in unlockRequested, and the window itself
 * checks no password. Whoever receives the signal has to do that and take the window away.
 */
#include "ui/lock/ClosingWindow.h"

#include "ui/look/Guard.h"
#include "ui/look/WindowLook.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int ClientWidth = 520;
constexpr int ClientHeight = 230;

} // namespace

ClosingWindow::ClosingWindow(QWidget *parent) : QWidget(parent)
{
    WindowLook::setUp(this, QStringLiteral("Обследование завершено"));
    setObjectName(QStringLiteral("ClosingWindow"));
    setFixedSize(ClientWidth, ClientHeight);

    Label1 = new QLabel(QStringLiteral("Обследование завершено"), this);
    Label1->setFont(WindowLook::font(24, true));
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(palette);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(16, 28, ClientWidth - 32, 40);

    Label2 = new QLabel(QStringLiteral("Спасибо за ответы.\n"
                                       "Оставайтесь на своём месте и пригласите психолога."),
                        this);
    Label2->setFont(WindowLook::font(15));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setGeometry(16, 84, ClientWidth - 32, 64);

    Button1 = new QPushButton(QStringLiteral("Психологу…"), this);
    Button1->setToolTip(QStringLiteral("Вход психолога по паролю"));
    // The right edge is at 376 + 128 = 504, 16 short of the window's 520, in line with the labels.
    Button1->setGeometry(ClientWidth - 144, ClientHeight - 48, 128, 30);
    connect(Button1, &QPushButton::clicked, this, [this] { Guard::guarded([&] { emit unlockRequested(); }); });
    WindowLook::centreOnScreen(this);
}

// Closing asks for the password; the program takes the window away once it is given.
void ClosingWindow::closeEvent(QCloseEvent *event)
{
    // An ignored close event leaves the window open, so close() from code also just asks; hiding
    // or deleting the window takes it away.
    event->ignore();
    Guard::guarded([&] { emit unlockRequested(); });
}
