// Every window on the screen it opens on, whatever the screen: run on the offscreen platform with
// screens of 1024 × 768 and 1366 × 768, at scale 1.5 and 2, and with two screens side by side (the
// screens come from the platform's configuration file, see tests/CMakeLists.txt). A window that is
// larger than the screen's available area keeps its designed size inside a scroll area; a window
// whose place does not fit is moved onto the area of the screen it opens on.
#include "app/Windows.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "ui/controls/DataGrid.h"
#include "ui/views/ProfileWindow.h"
#include "ui/views/SummaryWindow.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit8.h"
#include "ui/windows/Unit9.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// The area a window may take: its screen's available geometry.
QRect areaOf(const QWidget *window)
{
    QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center());
    return screen ? screen->availableGeometry() : QRect();
}

// Whether every control of the window can be reached: inside the window, or inside a scroll area
// whose content has the designed size.
QString unreachable(QWidget *window, const QSize &designed)
{
    const QRect area = areaOf(window);
    if (area.isNull())
        return QStringLiteral("the window's middle is on no screen (%1)").arg(window->frameGeometry().center().x());
    // A window laid out by its controls cannot be narrower than they are: on a screen narrower
    // than that its left edge, where its controls begin, stays on the screen, and it is no taller.
    const bool narrowest = designed.isEmpty() && window->minimumSizeHint().width() > area.width();
    if (narrowest && (window->frameGeometry().left() < area.left() || window->frameGeometry().top() < area.top()
                      || window->frameGeometry().bottom() > area.bottom()))
        return QStringLiteral("the widest window is not kept on the screen from its left edge");
    if (!narrowest && !area.contains(window->frameGeometry()))
        return QStringLiteral("frame %1,%2 %3×%4 outside the area %5,%6 %7×%8")
            .arg(window->frameGeometry().x())
            .arg(window->frameGeometry().y())
            .arg(window->frameGeometry().width())
            .arg(window->frameGeometry().height())
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height());
    const bool fits = designed.width() <= area.width() && designed.height() <= area.height();
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("ScreenFitScroll"), Qt::FindDirectChildrenOnly);
    if (fits && window->size() != designed && !designed.isEmpty())
        return QStringLiteral("a window that fits lost its designed size");
    if (!fits && !designed.isEmpty() && !scroll && window->minimumSize() == window->maximumSize())
        return QStringLiteral("a window larger than the screen has no scroll area");
    if (scroll && scroll->widget()->size() != designed)
        return QStringLiteral("the scrolled content is not the designed size");
    return {};
}

struct Case
{
    std::function<QWidget *()> open; // shows the window and gives it
    QSize designed;                  // its designed size; empty for a window that may be resized
};

} // namespace

Q_DECLARE_METATYPE(Case)

class ScreenFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyWindowIsOnItsScreen_data();
    void everyWindowIsOnItsScreen();
    void aPlaceOffTheScreenIsMovedOntoIt();
};

void ScreenFitTest::initTestCase()
{
    QStringList screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens << QStringLiteral("%1: %2,%3 %4×%5")
                       .arg(screen->name())
                       .arg(screen->geometry().x())
                       .arg(screen->geometry().y())
                       .arg(screen->geometry().width())
                       .arg(screen->geometry().height());
    qInfo("screens (logical pixels, scale %s): %s", qgetenv("QT_SCALE_FACTOR").constData(), qPrintable(screens.join("; ")));
    const QByteArray expected = qgetenv("USTOYAN_EXPECTED_SCREENS");
    if (!expected.isEmpty())
        QCOMPARE(QGuiApplication::screens().size(), expected.toInt());
}

void ScreenFitTest::everyWindowIsOnItsScreen_data()
{
    QTest::addColumn<Case>("window");
    QTest::newRow("start") << Case{[] {
        windows().form1->show();
        return static_cast<QWidget *>(windows().form1);
    }, QSize(640, 296)};
    QTest::newRow("results") << Case{[] {
        windows().form5->show();
        return static_cast<QWidget *>(windows().form5);
    }, QSize(806, 278)};
    QTest::newRow("results with the strip of a kept result") << Case{[] {
        windows().form5->show();
        windows().form5->showUnsavedResult(PendingResult{"u-1", {{"F", "Орлов"}}}, UnsavedResultPanel::Fate::KeptForLater);
        return static_cast<QWidget *>(windows().form5);
    }, QSize(806, 278 + 44)};
    QTest::newRow("explanation") << Case{[] {
        windows().form8->show();
        return static_cast<QWidget *>(windows().form8);
    }, QSize(446, 445)};
    QTest::newRow("profile") << Case{[] {
        windows().form5->show();
        windows().form5->ExportMenu->profileAction()->trigger();
        return static_cast<QWidget *>(windows().form5->findChild<ProfileWindow *>());
    }, QSize()};
    QTest::newRow("unit summary (900 × 800)") << Case{[] {
        windows().form5->show();
        windows().form5->ExportMenu->summaryAction()->trigger();
        return static_cast<QWidget *>(windows().form5->findChild<SummaryWindow *>());
    }, QSize()};
}

void ScreenFitTest::everyWindowIsOnItsScreen()
{
    QFETCH(Case, window);
    ProgramFixture fixture(TempDataFolder::Full, [](const QString &databaseFile) {
        SqlHelpers::fillResults(databaseFile, 3);
    });
    QWidget *shown = window.open();
    QVERIFY(shown && shown->isVisible());
    const QString problem = unreachable(shown, window.designed);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The register in either mode, and a window placed partly off its screen (the right one, where
// there are two): moved onto that screen's area, not onto another.
void ScreenFitTest::aPlaceOffTheScreenIsMovedOntoIt()
{
    ProgramFixture fixture;
    Form4 *people = windows().form4;
    QString problem;
    GuiHelpers::whileModal(people, [&] {
        problem = unreachable(people, QSize(469, 321));
        people->close();
    });
    people->ShowForSelection();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QScreen *last = QGuiApplication::screens().last();
    const QRect area = last->availableGeometry();
    Form1 *start = windows().form1;
    start->move(area.right() - 100, area.bottom() - 50); // mostly off the screen's right and bottom
    start->show();
    QCOMPARE(QGuiApplication::screenAt(start->frameGeometry().center()), last);
    QVERIFY2(area.contains(start->frameGeometry()), qPrintable(QStringLiteral("%1,%2").arg(start->x()).arg(start->y())));
}

QTEST_MAIN(ScreenFitTest)
#include "tst_screenfit.moc"
