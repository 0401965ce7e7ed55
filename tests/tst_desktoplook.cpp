// The program's look on a machine where fontconfig would give Qt's general font a monospaced face
// (as a new Debian system with only the Liberation fonts does): menus, dialogs and message boxes
// still use a proportional font, the windows keep their own; the row marker is a shape; the
// windows carry the packaged icon and the desktop file's name.
#include "app/DesktopIdentity.h"
#include "ui/look/Fonts.h"
#include "ui/controls/RowMarker.h"
#include "TestSupport.h"
#include "ui/look/WindowLook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(std::function<QFont()>)

class DesktopLookTest : public QObject
{
    Q_OBJECT

public:
    // Before the application object: fontconfig reads its configuration once.
    static void initMain();

private slots:
    void initTestCase();
    void generalFontIsProportional_data();
    void generalFontIsProportional();
    void windowsKeepTheirFont();
    void rowMarkerIsATriangle();
    void windowsCarryThePackagedIcon_data();
    void windowsCarryThePackagedIcon();
    void desktopKnowsTheProgramByItsDesktopFile();
};

namespace {

const QString FontsFolder = QStringLiteral("/usr/share/fonts/truetype");

std::unique_ptr<QTemporaryDir> &fontconfigFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

// Both font packages the program depends on, and a rule that answers every request fontconfig
// is left to choose for with Liberation Mono first.
QString monospacedFallbackConfiguration(const QString &cache)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          "<fontconfig>\n"
                          "  <dir>%1/liberation2</dir>\n  <dir>%1/dejavu</dir>\n  <cachedir>%2</cachedir>\n"
                          "  <match target=\"pattern\"><edit name=\"family\" mode=\"prepend\" binding=\"strong\">"
                          "<string>Liberation Mono</string></edit></match>\n"
                          "</fontconfig>\n")
        .arg(FontsFolder, cache);
}

} // namespace

void DesktopLookTest::initMain()
{
    fontconfigFolder() = std::make_unique<QTemporaryDir>();
    const QString path = fontconfigFolder()->filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(monospacedFallbackConfiguration(fontconfigFolder()->filePath(QStringLiteral("cache"))).toUtf8());
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}

void DesktopLookTest::initTestCase()
{
    QVERIFY2(QDir(FontsFolder + QStringLiteral("/dejavu")).exists(), "fonts-dejavu-core is not installed");
    QVERIFY2(QDir(FontsFolder + QStringLiteral("/liberation2")).exists(), "fonts-liberation2 is not installed");
    // The machine as it is: the general font at a size no case below asks for is monospaced.
    QFont unsubstituted = QApplication::font();
    unsubstituted.setPixelSize(31);
    QVERIFY2(QFontInfo(unsubstituted).fixedPitch(), qPrintable(QFontInfo(unsubstituted).family()));
    Fonts::installSubstitutes();
}

void DesktopLookTest::generalFontIsProportional_data()
{
    QTest::addColumn<std::function<QFont()>>("font");
    QTest::newRow("application") << std::function<QFont()>([] { return QApplication::font(); });
    QTest::newRow("message box") << std::function<QFont()>([] { return QMessageBox().font(); });
    QTest::newRow("context menu") << std::function<QFont()>([] { return QMenu().font(); });
    QTest::newRow("file dialog") << std::function<QFont()>([] {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        return dialog.font();
    });
}

void DesktopLookTest::generalFontIsProportional()
{
    QFETCH(std::function<QFont()>, font);
    const QFontInfo shown(font());
    QCOMPARE(shown.family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(!shown.fixedPitch());
}

void DesktopLookTest::windowsKeepTheirFont()
{
    QWidget window;
    WindowLook::setBaseFont(&window);
    QCOMPARE(QFontInfo(window.font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(WindowLook::font(13, true)).family(), QStringLiteral("Liberation Sans"));
}

// A filled triangle pointing right in a 10-pixel square: a base 8 pixels tall in column 2, its
// columns growing shorter towards the tip in column 8, nothing left of the base, right of the
// tip, above or below it.
void DesktopLookTest::rowMarkerIsATriangle()
{
    const QIcon marker = RowMarker::icon();
    QVERIFY(!marker.isNull());
    const QImage image = marker.pixmap(QSize(RowMarker::Size, RowMarker::Size)).toImage();
    QCOMPARE(image.size(), QSize(10, 10));
    const auto inked = [&image](int x) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += qAlpha(image.pixel(x, y)) >= 64 ? 1 : 0;
        return count;
    };
    QCOMPARE(inked(0), 0);
    QCOMPARE(inked(1), 0);
    QCOMPARE(inked(2), 8);
    for (int x = 3; x <= 8; ++x)
        QVERIFY2(inked(x) <= inked(x - 1) && inked(x) > 0, qPrintable(QString::number(x)));
    QVERIFY(inked(8) < inked(3));
    QCOMPARE(inked(9), 0);
    for (int x = 0; x < image.width(); ++x) {
        QCOMPARE(qAlpha(image.pixel(x, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(x, 9)), 0);
    }
}

void DesktopLookTest::windowsCarryThePackagedIcon_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void DesktopLookTest::windowsCarryThePackagedIcon()
{
    QFETCH(int, size);
    DesktopIdentity::apply();
    QWidget window;
    const QImage shown = window.windowIcon().pixmap(QSize(size, size)).toImage();
    const QString packaged = TestData::sourceDir() + QStringLiteral("/packaging/icons/%1x%1/ustoyan.png").arg(size);
    const QImage expected(packaged);
    QVERIFY2(!expected.isNull(), qPrintable(packaged));
    // Compared as the window system gets them, with the colours premultiplied by their alpha.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The window class is the application name; a desktop matches it, and the Wayland application
// id, against the desktop file's name.
void DesktopLookTest::desktopKnowsTheProgramByItsDesktopFile()
{
    DesktopIdentity::apply();
    QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("ustoyan"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("ustoyan"));
    QVERIFY(QFile::exists(TestData::sourceDir() + QStringLiteral("/packaging/ustoyan.desktop")));
}

QTEST_MAIN(DesktopLookTest)
#include "tst_desktoplook.moc"
