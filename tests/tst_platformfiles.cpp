// The store's file operations beyond Qt's, on the system the program runs on (built for Linux
// and for Windows, where it runs under Wine): what a path is, reading without waiting, and
// replacing a file in one step, with Cyrillic names and spaces.
#include "store/platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace {

// Checks the FileSystem functions on real files in a temporary folder, so the same expectations
// hold on both systems. Files are prepared with plain Qt calls, then examined by path, opened and
// read through ReadOnlyFile, or swapped by replaceFile. Success is 0 and failure is an errno value
// such as ENOENT, on Windows too.
bool onWindows()
{
    return QSysInfo::kernelType() == QLatin1String("winnt");
}

// A device every system has, named as its users name it.
QString nullDevice()
{
    return onWindows() ? QStringLiteral("NUL") : QStringLiteral("/dev/null");
}

// Overwrites a file that exists. A failed check returns from this helper only: the test is marked
// as failed, but the caller goes on with its next line.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Relies on read giving the number of bytes got, 0 at the end and a negative number on failure.
// After a failure the part read so far is returned, so the caller's comparison shows what is
// lacking.
QByteArray readAll(FileSystem::ReadOnlyFile &file)
{
    QByteArray content;
    char block[3]; // smaller than the content, so reading goes on to the end
    for (;;) {
        int error = 0;
        const qint64 got = file.read(block, sizeof block, error);
        if (got <= 0) {
            if (got < 0)
                qWarning("read failed with %d", error);
            return content;
        }
        // Only the first got bytes of the block are fresh; five bytes can arrive as 3 and then 2.
        content.append(block, got);
    }
}

} // namespace

// Lets a test table hold a Kind in its column, which is stored as a QVariant.
Q_DECLARE_METATYPE(FileSystem::Kind)

class PlatformFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, but the folder is shared by them all, so files pile up. A
    // name used as missing must therefore not be created by another test.
    void init() { QVERIFY(m_dir.isValid()); }
    void status_data();
    void status();
    void readingAFileWithARussianName();
    void readingADeviceIsNeverWaitedOn();
    void missingFileCannotBeOpened();
    void replaceFileReplacesTheTarget();
    void replaceFileWithoutSourceFails();

private:
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    QTemporaryDir m_dir;
};

void PlatformFilesTest::status_data()
{
    QTest::addColumn<QString>("name"); // made in the temporary folder; empty for the null device
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("error");
    QTest::addColumn<FileSystem::Kind>("kind");
    QTest::addColumn<qint64>("size");

    QTest::newRow("regular file") << "plain.txt" << QByteArray("12345") << 0 << FileSystem::Kind::Regular << qint64(5);
    QTest::newRow("empty file") << "empty.txt" << QByteArray() << 0 << FileSystem::Kind::Regular << qint64(0);
    // The size counts bytes, not letters: three Cyrillic letters take two bytes each in UTF-8,
    // which makes 6.
    QTest::newRow("Cyrillic name with spaces") << "Мои документы Пётр.rtf" << QByteArray("абв") << 0
                                               << FileSystem::Kind::Regular << qint64(6);
    QTest::newRow("folder") << "Папка" << QByteArray() << 0 << FileSystem::Kind::Folder << qint64(0);
    QTest::newRow("missing") << "нет такого.txt" << QByteArray() << ENOENT << FileSystem::Kind::Other << qint64(0);
    QTest::newRow("device") << QString() << QByteArray() << 0 << FileSystem::Kind::Device << qint64(0);
}

void PlatformFilesTest::status()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, error);
    QFETCH(FileSystem::Kind, kind);
    QFETCH(qint64, size);

    // The device row has an empty name because its path comes from the system, not from the
    // temporary folder.
    QString target = name.isEmpty() ? nullDevice() : path(name);
    if (kind == FileSystem::Kind::Folder)
        QVERIFY(QDir().mkdir(target));
    else if (kind == FileSystem::Kind::Regular)
        writeFile(target, content);

    const FileSystem::Status found = FileSystem::status(target);
    QCOMPARE(found.error, error);
    // A missing path has no kind or size worth comparing, so the error alone decides.
    if (error != 0)
        return;
    QCOMPARE(found.kind, kind);
    // What a system reports as the size of a folder or a device differs, so only regular files are
    // compared.
    if (kind == FileSystem::Kind::Regular)
        QCOMPARE(found.size, size);
}

void PlatformFilesTest::readingAFileWithARussianName()
{
    const QString name = path(QStringLiteral("Заключение Иванова.txt"));
    const QByteArray content("Текст заключения\nвторая строка");
    writeFile(name, content);

    FileSystem::ReadOnlyFile file(name);
    QCOMPARE(file.openError(), 0);
    QCOMPARE(file.status().kind, FileSystem::Kind::Regular);
    QCOMPARE(file.status().size, content.size());
    // Blocks of three bytes cut through two-byte letters, so the content matches only if the bytes
    // are joined without decoding each block.
    QCOMPARE(readAll(file), content);
}

void PlatformFilesTest::readingADeviceIsNeverWaitedOn()
{
    // Opening has to return at once and still tell that this is a device; nothing is read from it.
    FileSystem::ReadOnlyFile file(nullDevice());
    QCOMPARE(file.status().kind, FileSystem::Kind::Device);
}

void PlatformFilesTest::missingFileCannotBeOpened()
{
    FileSystem::ReadOnlyFile file(path(QStringLiteral("нет такого.txt")));
    QCOMPARE(file.openError(), ENOENT);
}

void PlatformFilesTest::replaceFileReplacesTheTarget()
{
    const QString from = path(QStringLiteral(".Выгрузка.xlsx.part"));
    const QString to = path(QStringLiteral("Выгрузка за май.xlsx"));
    writeFile(from, "new");
    // The old content is longer than the new, so writing over it without truncation would leave a
    // visible tail.
    writeFile(to, "old content");

    QCOMPARE(FileSystem::replaceFile(from, to), 0);

    // The source is moved, not copied: its temporary name must be gone afterwards.
    QVERIFY(!QFile::exists(from));
    QFile target(to);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("new"));
}

void PlatformFilesTest::replaceFileWithoutSourceFails()
{
    const QString to = path(QStringLiteral("остаётся.txt"));
    writeFile(to, "kept");

    // The missing source must be noticed before the target is touched, so that a failed
    // replacement costs no data.
    QCOMPARE(FileSystem::replaceFile(path(QStringLiteral("нет такого.part")), to), ENOENT);

    QFile target(to);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(PlatformFilesTest)
#include "tst_platformfiles.moc"
