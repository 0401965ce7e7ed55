#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// What the program's windows share in their look: the caption bar with its system menu and close
// box, the classic base font, the place in the middle of the screen, and the button pictures.
namespace WindowLook {

// The windows' font family ("MS Sans Serif") at `pixels`, its weight set: bold or normal.
QFont font(int pixels, bool bold = false);

// The base font of every window: the windows' family at 11 pixels, the weight left to the
// application's default.
void setBaseFont(QWidget *window);

// The caption, a window of `type` with a title bar, a system menu and a close box (and the
// `extraButtons`, such as a maximise box), and the base font. The size stays the window's own.
void setUp(QWidget *window, const QString &caption, Qt::WindowFlags extraButtons = {},
           Qt::WindowType type = Qt::Window);

// Centres the window on the primary screen's free area, reckoned by its client size (the frame
// not counted).
void centreOnScreen(QWidget *window);

// Makes the button and tool-bar pictures (":/card/…", ":/results/…") available; once is enough,
// later calls do nothing.
void registerPictures();

// The bold, underlined "Примечание :" caption over a note, at `at` in `window`.
QLabel *noteCaption(QWidget *window, QPoint at);

} // namespace WindowLook
