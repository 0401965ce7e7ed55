/*
 * Gives windows a common caption bar, font and position. setUp() applies the base font through
 * setBaseFont(), which shares familyFont() with font(). centreOnScreen() places a window by its
 * current size and then hands it to ScreenFit for correction, so the size has to be settled first.
 */
#include "ui/look/WindowLook.h"

#include "ui/look/ScreenFit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

// Outside any namespace, as resource initialisation requires.
static void initPictures()
{
    // Refers to the resources explicitly, because a linker may drop them when they sit in a static
    // library.
    Q_INIT_RESOURCE(pictures);
}

namespace WindowLook {

namespace {

QFont familyFont(int pixels)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont font(int pixels, bool bold)
{
    QFont font = familyFont(pixels);
    font.setBold(bold);
    return font;
}

void setBaseFont(QWidget *window)
{
    window->setFont(familyFont(11));
}

void setUp(QWidget *window, const QString &caption, Qt::WindowFlags extraButtons, Qt::WindowType type)
{
    window->setWindowTitle(caption);
    // This replaces the whole set of flags and can hide a visible window, so it belongs before the
    // first showing.
    window->setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | extraButtons | Qt::WindowCloseButtonHint);
    setBaseFont(window);
}

void centreOnScreen(QWidget *window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // On a free area of 1920 by 1040 at the origin, an 800 by 600 window lands at 560, 220.
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    ScreenFit::fit(window); // a window larger than the screen is moved and made to fit
}

void registerPictures()
{
    static const bool registered = [] {
        initPictures();
        return true;
    }();
    Q_UNUSED(registered);
}

QLabel *noteCaption(QWidget *window, QPoint at)
{
    auto *label = new QLabel(QStringLiteral("Примечание :"), window);
    QFont captionFont = window->font();
    captionFont.setPixelSize(13);
    captionFont.setBold(true);
    captionFont.setUnderline(true);
    label->setFont(captionFont);
    label->adjustSize();
    label->move(at);
    return label;
}

} // namespace WindowLook
