// Reading the files a user supplies within bounds: only regular files, size checked first,
// nothing that blocks.
#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace {

constexpr qint64 Cap = 1000;

// Makes the file under test at the path given; returns nothing.
using Making = std::function<void(const QString &path)>;

void writeBytes(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(size, 'a')), size);
}

} // namespace

Q_DECLARE_METATYPE(Making)

class BoundedFileTest : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void russianSystemReasons();
};

void BoundedFileTest::reading_data()
{
    QTest::addColumn<Making>("making");
    QTest::addColumn<qint64>("readSize"); // -1: refused
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("reason");

    QTest::newRow("regular file at the cap") << Making([](const QString &p) { writeBytes(p, Cap); }) << Cap
                                             << int(BoundedFile::Problem::None) << QString();
    QTest::newRow("empty file") << Making([](const QString &p) { writeBytes(p, 0); }) << qint64(0)
                                << int(BoundedFile::Problem::None) << QString();
    QTest::newRow("one byte over the cap") << Making([](const QString &p) { writeBytes(p, Cap + 1); }) << qint64(-1)
                                           << int(BoundedFile::Problem::TooLarge)
                                           << "файл больше допустимых 1000 байт (в нём 1001 байт)";
    QTest::newRow("50 MB, sparse") << Making([](const QString &p) {
        QFile file(p);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(50'000'000));
    }) << qint64(-1) << int(BoundedFile::Problem::TooLarge) << "файл больше допустимых 1000 байт (в нём 50000000 байт)";
    QTest::newRow("FIFO") << Making([](const QString &p) { QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); })
                          << qint64(-1) << int(BoundedFile::Problem::NotRegular) << "это канал (FIFO), а не обычный файл";
    QTest::newRow("link to /dev/zero") << Making([](const QString &p) { QVERIFY(QFile::link("/dev/zero", p)); })
                                       << qint64(-1) << int(BoundedFile::Problem::NotRegular)
                                       << "это устройство, а не обычный файл";
    QTest::newRow("link to a FIFO") << Making([](const QString &p) {
        const QString fifo = p + ".fifo";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, p));
    }) << qint64(-1) << int(BoundedFile::Problem::NotRegular) << "это канал (FIFO), а не обычный файл";
    QTest::newRow("missing") << Making([](const QString &) {}) << qint64(-1) << int(BoundedFile::Problem::Missing)
                             << "нет такого файла";
    QTest::newRow("dangling link") << Making([](const QString &p) { QVERIFY(QFile::link(p + ".gone", p)); }) << qint64(-1)
                                   << int(BoundedFile::Problem::Missing) << "нет такого файла";
    QTest::newRow("directory") << Making([](const QString &p) { QVERIFY(QDir().mkpath(p)); }) << qint64(-1)
                               << int(BoundedFile::Problem::NotRegular) << "это папка, а не файл";
}

// Each case is answered at once, with the file named and the reason in Russian.
void BoundedFileTest::reading()
{
    QFETCH(Making, making);
    QFETCH(qint64, readSize);
    QFETCH(int, problem);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("документ.rtf");
    making(path);

    QCOMPARE(int(BoundedFile::check(path, Cap).problem), problem);
    // A read that waited on a FIFO or a device would never return: the test's own time limit fails it.
    QString refusal;
    QByteArray content;
    try {
        content = BoundedFile::read(path, Cap);
    } catch (const StoreError &error) {
        refusal = error.text();
    }
    if (readSize >= 0) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(content, QByteArray(readSize, 'a'));
    } else {
        QCOMPARE(refusal, QStringLiteral("Файл «%1» не прочитан: %2.").arg(path, reason));
    }
}

void BoundedFileTest::russianSystemReasons()
{
    QCOMPARE(BoundedFile::systemReason(ENOENT), QStringLiteral("нет такого файла"));
    QCOMPARE(BoundedFile::systemReason(EACCES), QStringLiteral("нет прав на чтение"));
    QCOMPARE(BoundedFile::systemReason(EIO), QStringLiteral("ошибка ввода-вывода"));
    // A reason the program has no words for is still Russian, with the system's number.
    QCOMPARE(BoundedFile::systemReason(EXDEV), QStringLiteral("ошибка системы с кодом %1").arg(EXDEV));
}

QTEST_GUILESS_MAIN(BoundedFileTest)
#include "tst_boundedfile.moc"
