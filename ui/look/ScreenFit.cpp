/*
 * Keeps the program's windows within the usable area of their screen. An application-wide event
 * filter calls fit() when a window is shown, and again when an already wrapped one is resized.
 * fit() works out the room left inside the window's frame, shrinks the window if needed and then
 * moves it into the area. A fixed-size window without a layout cannot simply shrink, so its
 * controls move into a scroll area, and its designed and shown sizes are kept as properties on the
 * window.
 */
#include "ui/look/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ScreenFit {
namespace {

const char *const ScrollName = "ScreenFitScroll";
const char *const DesignedSize = "screenFitDesignedSize";

bool isOurWindow(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    // Popups, tool tips and other window types are left where they are.
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

// The window system's frame around the window: known once it was shown, else the style's guess.
QMargins frameOf(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle()) {
        const QMargins known = handle->frameMargins();
        // Margins of zero are believed only for a visible window or on the offscreen platform;
        // otherwise they may just not be known yet.
        if (handle->isVisible() || !known.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            return known;
    }
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // The title bar adds to the top only: a border of 4 and a title of 24 give 4, 28, 4, 4 for
    // left, top, right and bottom.
    return {border, title + border, border, border};
}

QScreen *screenOf(const QWidget *window)
{
    // This finds nothing when the window's middle lies outside every screen; the screen with the
    // nearest centre is then taken.
    if (QScreen *at = QGuiApplication::screenAt(window->geometry().center()))
        return at;
    QScreen *nearest = QGuiApplication::primaryScreen();
    qint64 best = -1;
    const QPoint middle = window->geometry().center();
    for (QScreen *screen : QGuiApplication::screens()) {
        const QPoint offset = screen->geometry().center() - middle;
        // Squared distances are enough for comparing, and the 64-bit type keeps the squares from
        // overflowing.
        const qint64 distance = qint64(offset.x()) * offset.x() + qint64(offset.y()) * offset.y();
        if (best < 0 || distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

bool hasFixedSize(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize();
}

QScrollArea *scrollOf(QWidget *window)
{
    return window->findChild<QScrollArea *>(QLatin1String(ScrollName), Qt::FindDirectChildrenOnly);
}

// The window's controls, at their designed places, go into a content widget of the designed size
// inside a scroll area that fills the window.
QScrollArea *wrap(QWidget *window)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScreenFitContent"));
    const QList<QWidget *> children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Child dialogs are windows of their own and must not be pulled into the content.
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
        // setParent() hides the child and resets its position, so both are saved first. isHidden()
        // is used because isVisible() would be false for every child of a window not shown yet.
        const bool shown = !child->isHidden();
        child->setParent(content);
        child->setGeometry(place);
        child->setVisible(shown);
    }
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QLatin1String(ScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setWidgetResizable(false);
    scroll->show();
    return scroll;
}

// True while fit() is at work. Its own resizing and moving send events back to the Watcher, which
// would otherwise call it again.
bool &fitting()
{
    static bool busy = false;
    return busy;
}

void fitFixed(QWidget *window, const QSize &room)
{
    QScrollArea *scroll = scrollOf(window);
    QSize designed = window->size();
    if (scroll) {
        const QVariant kept = window->property(DesignedSize);
        // A size the program set since (a strip shown, say) is the new designed size.
        if (kept.isValid() && window->size() != window->property("screenFitShownSize").toSize())
            designed = window->size();
        else if (kept.isValid())
            designed = kept.toSize();
    }
    // A window once wrapped goes on even when it fits, so that it can grow back to its designed
    // size on a larger screen.
    if (designed.width() <= room.width() && designed.height() <= room.height() && !scroll)
        return;
    if (!scroll)
        scroll = wrap(window);
    scroll->widget()->setFixedSize(designed);
    // A design of 800 × 700 in a room of 1000 × 600 is shown as 800 × 600, and the content keeps
    // its 700 to scroll through.
    const QSize shown(std::min(designed.width(), room.width()), std::min(designed.height(), room.height()));
    window->setProperty(DesignedSize, designed);
    window->setProperty("screenFitShownSize", shown);
    window->setFixedSize(shown);
    scroll->setGeometry(QRect(QPoint(), shown));
}

} // namespace

void fit(QWidget *window)
{
    if (!window || !isOurWindow(window) || fitting())
        return;
    // A maximised or full-screen window is the window system's to place.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // Every way out below this line must clear the flag, or no window would be fitted again.
    fitting() = true;
    QScreen *screen = screenOf(window);
    if (!screen) {
        fitting() = false;
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    // An area of 1280 × 720 with margins 4, 28, 4, 4 leaves 1272 × 688 for the window itself.
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    if (hasFixedSize(window) && !window->layout())
        fitFixed(window, room);
    else if (window->width() > room.width() || window->height() > room.height())
        window->resize(std::min(window->width(), room.width()), std::min(window->height(), room.height()));
    // The frame inside the available area: left and top edges win where both cannot.
    QRect outer(window->pos(), window->size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    // For an area from 0 to 1279 and an outer width of 1300 at 0, the right edge moves from 1299
    // to 1279, which puts the left edge at -20; the later left check brings it back to 0.
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    // Both pos() and move() include the frame, so the outer corner can be used directly.
    if (outer.topLeft() != window->pos())
        window->move(outer.topLeft());
    fitting() = false;
}

namespace {

// Sees the events of every object in the application, so it checks for a widget before casting and
// leaves the choice of windows to fit(). It passes each event on.
class Watcher : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            fit(static_cast<QWidget *>(watched));
        else if (event->type() == QEvent::Resize && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            // Only wrapped windows are refitted on a resize, which picks up a new size set by the
            // program. Others can be resized freely once shown.
            if (window->isWindow() && window->isVisible() && scrollOf(window))
                fit(window);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void install()
{
    static Watcher *watcher = nullptr;
    // A repeated call adds no second filter, and a call without an application object installs
    // nothing.
    if (watcher || !qApp)
        return;
    watcher = new Watcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace ScreenFit
