// The pictures compiled into the program as pixels are the pixels Qt decodes from their PNGs:
// the start window's emblem and button pictures, and every size of the window icon.
#include "app/DesktopIdentity.h"
#include "ui/look/BuiltInPictures.h"
#include "ui/look/CardPictures.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QtTest>

class BuiltInPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsThePng_data();
    void samePixelsAsThePng();
    void everyPngIsBuiltIn();
    void anUnknownNameHasNoPicture();
};

namespace {

const QStringList CardNames = {QStringLiteral("emblem"), QStringLiteral("person"), QStringLiteral("results"),
                               QStringLiteral("start")};
const QList<int> IconSides = {16, 22, 24, 32, 48, 64, 128, 256};

QString cardPng(const QString &name)
{
    return TestData::sourceDir() + QStringLiteral("/ui/look/icons/card_%1.png").arg(name);
}

QString iconPng(int side)
{
    return TestData::sourceDir() + QStringLiteral("/packaging/icons/%1x%1/ustoyan.png").arg(side);
}

QStringList namesOf(BuiltInPictures::Table table)
{
    QStringList names;
    for (const BuiltInPictures::Picture &picture : table)
        names << QString::fromLatin1(picture.name);
    return names;
}

} // namespace

Q_DECLARE_METATYPE(BuiltInPictures::Picture)

void BuiltInPicturesTest::samePixelsAsThePng_data()
{
    QTest::addColumn<BuiltInPictures::Picture>("picture");
    QTest::addColumn<QString>("png");
    for (const BuiltInPictures::Picture &picture : CardPictures)
        QTest::newRow(picture.name) << picture << cardPng(QString::fromLatin1(picture.name));
    for (const BuiltInPictures::Picture &picture : DesktopIdentity::IconSizes)
        QTest::addRow("icon %s", picture.name) << picture << iconPng(QString::fromLatin1(picture.name).toInt());
}

void BuiltInPicturesTest::samePixelsAsThePng()
{
    QFETCH(BuiltInPictures::Picture, picture);
    QFETCH(QString, png);
    const QImage decoded(png);
    QVERIFY2(!decoded.isNull(), qPrintable(png));
    const QImage built = BuiltInPictures::image(picture);
    QCOMPARE(built.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(built, decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // As shown: through a pixmap, on the platform's own pixmaps.
    const QImage shown = BuiltInPictures::pixmap(std::span(&picture, 1), picture.name).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             QPixmap(png).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void BuiltInPicturesTest::everyPngIsBuiltIn()
{
    QCOMPARE(namesOf(CardPictures), CardNames);
    QStringList sides;
    for (int side : IconSides)
        sides << QString::number(side);
    QCOMPARE(namesOf(DesktopIdentity::IconSizes), sides);
}

void BuiltInPicturesTest::anUnknownNameHasNoPicture()
{
    QVERIFY(BuiltInPictures::pixmap(CardPictures, "add").isNull());
}

QTEST_MAIN(BuiltInPicturesTest)
#include "tst_builtinpictures.moc"
