// Where the data folder is: beside a portable program, or the user's own folder made once from
// the installed template.
#include "OwnerOnly.h"
#include "SqlHelpers.h"
#include "store/base/StoreError.h"
#include "store/folder/DataFolderLocation.h"
#include "store/folder/DataFolderSetup.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// A program's surroundings in a temporary folder: <root>/prefix/bin (the program's folder),
// <root>/prefix/share/ustoyan/Bd (the installed template) and <root>/home/.local/share/ustoyan/Bd
// (the user's folder, not there at first).
class Layout
{
public:
    Layout()
    {
        QDir().mkpath(programFolder());
        places = {programFolder(), m_root.filePath("prefix/share/ustoyan/Bd"),
                  m_root.filePath("home/.local/share/ustoyan/Bd")};
    }

    QString programFolder() const { return m_root.filePath("prefix/bin"); }
    QString beside() const { return programFolder() + "/Bd"; }
    QString root() const { return m_root.path(); }

    // A data folder as the build lays it out: a new database and both documents.
    static void makeDataFolder(const QString &folder)
    {
        DataFolderSetup::init(folder, TestData::questionSource());
        for (const char *name : {"TextIn.rtf", "TextIn2.rtf"})
            QVERIFY(QFile::copy(TestData::sourceDir() + "/data/" + name, folder + "/" + name));
    }

    DataFolderLocation::Places places;

private:
    QTemporaryDir m_root;
};

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A file that cannot be read while this lives: a link to nowhere; on Windows, where a link is
// not at hand, a file held open without sharing.
class UnreadableFile
{
public:
    UnreadableFile(const QString &path, const QString &nowhere)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(nowhere);
        QFile(path).open(QIODevice::WriteOnly);
        m_handle = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(m_handle != INVALID_HANDLE_VALUE);
#else
        QVERIFY(QFile::link(nowhere, path));
#endif
    }
    ~UnreadableFile()
    {
#ifdef Q_OS_WIN
        CloseHandle(m_handle);
#endif
    }
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

private:
#ifdef Q_OS_WIN
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#endif
};

void addPerson(const QString &folder, const QString &surname)
{
    SqlHelpers::exec(folder + "/ustoyan.sqlite", "INSERT INTO FIO (F) VALUES (?)", {surname});
}

QStringList surnames(const QString &folder)
{
    QStringList found;
    for (const QVariantList &row : SqlHelpers::rows(folder + "/ustoyan.sqlite", "SELECT F FROM FIO ORDER BY rowid"))
        found << row.value(0).toString();
    return found;
}

} // namespace

class DataFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void choosesTheFolder_data();
    void choosesTheFolder();
    void firstStartCopiesTheTemplateOnce();
    void existingUserDatabaseIsNeverReplaced();
    void failedCopyLeavesNoFolder();
    void copiesAreWritableForTheirOwner();
    void runningProgramLooksBesideItselfAndInTheUsersDataDirectory();
};

using Setup = std::function<void(Layout &)>;
Q_DECLARE_METATYPE(Setup)

void DataFolderTest::choosesTheFolder_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("expectBeside");

    QTest::newRow("build folder: Bd beside the program")
        << Setup([](Layout &l) { Layout::makeDataFolder(l.beside()); }) << true;
    QTest::newRow("unpacked folder: Bd beside the program, a template too")
        << Setup([](Layout &l) {
               Layout::makeDataFolder(l.beside());
               Layout::makeDataFolder(l.places.templateFolder);
           })
        << true;
    QTest::newRow("neither Bd beside nor a template: Bd beside, to be reported missing")
        << Setup([](Layout &) {}) << true;
    QTest::newRow("installed: read-only program folder and a template")
        << Setup([](Layout &l) {
               Layout::makeDataFolder(l.places.templateFolder);
               QFile::setPermissions(l.programFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
           })
        << false;
    QTest::newRow("installed: a user folder from an earlier start")
        << Setup([](Layout &l) {
               Layout::makeDataFolder(l.places.templateFolder);
               Layout::makeDataFolder(l.places.userFolder);
           })
        << false;
}

void DataFolderTest::choosesTheFolder()
{
    QFETCH(Setup, setup);
    QFETCH(bool, expectBeside);
    Layout layout;
    setup(layout);
    const bool userFolderBefore = QFileInfo::exists(layout.places.userFolder);

    const QString folder = DataFolderLocation::resolve(layout.places);

    QCOMPARE(folder, (expectBeside ? layout.beside() : layout.places.userFolder) + "/");
    if (expectBeside)
        QCOMPARE(QFileInfo::exists(layout.places.userFolder), userFolderBefore);
    else
        QVERIFY(QFileInfo::exists(layout.places.userFolder + "/ustoyan.sqlite"));
}

void DataFolderTest::firstStartCopiesTheTemplateOnce()
{
    Layout layout;
    Layout::makeDataFolder(layout.places.templateFolder);
    const QString user = layout.places.userFolder;

    QCOMPARE(DataFolderLocation::resolve(layout.places), user + "/");
    QCOMPARE(entries(user), QStringList({"TextIn.rtf", "TextIn2.rtf", "ustoyan.sqlite"}));
    for (const char *name : {"TextIn.rtf", "TextIn2.rtf"})
        QCOMPARE(digest(user + "/" + name), digest(layout.places.templateFolder + "/" + name));
    // The database is the template's, with an identifier of its own: results kept for one
    // user's database never go into another's.
    const auto identity = [](const QString &folder) {
        return SqlHelpers::rows(folder + "/ustoyan.sqlite", "SELECT Id FROM UstoyanIdentity");
    };
    QCOMPARE(identity(user).size(), 1);
    QCOMPARE(identity(layout.places.templateFolder).size(), 1);
    QVERIFY(identity(user) != identity(layout.places.templateFolder));
    const QString questions = "SELECT NumVopros, Vopros FROM Vopros ORDER BY NumVopros";
    QCOMPARE(SqlHelpers::rows(user + "/ustoyan.sqlite", questions),
             SqlHelpers::rows(layout.places.templateFolder + "/ustoyan.sqlite", questions));
    QCOMPARE(entries(QFileInfo(user).absolutePath()), QStringList({"Bd"})); // no temporary left
    // The user's folders and files are their owner's alone, whatever the template's modes.
    QString why;
    QStringList made{QFileInfo(user).absolutePath(), user};
    for (const QString &name : entries(user))
        made << user + "/" + name;
    for (const QString &path : made)
        QVERIFY2(isOwnerOnly(path, &why), qPrintable(path + ": " + why));

    // The user's work, then a changed template (a newer package): the second start keeps the work.
    addPerson(user, "Иванов");
    const QByteArray document = digest(user + "/TextIn.rtf");
    addPerson(layout.places.templateFolder, "Шаблонов");
    QFile changed(layout.places.templateFolder + "/TextIn.rtf");
    QVERIFY(changed.open(QIODevice::Append));
    changed.write("{\\rtf1 other}");
    changed.close();

    QCOMPARE(DataFolderLocation::resolve(layout.places), user + "/");
    QCOMPARE(surnames(user), QStringList({"Иванов"}));
    QCOMPARE(digest(user + "/TextIn.rtf"), document);
}

void DataFolderTest::existingUserDatabaseIsNeverReplaced()
{
    Layout layout;
    Layout::makeDataFolder(layout.places.templateFolder);
    const QString user = layout.places.userFolder;
    DataFolderSetup::init(user, TestData::questionSource()); // a folder with the database only
    addPerson(user, "Петров");
    const QByteArray before = digest(user + "/ustoyan.sqlite");

    QCOMPARE(DataFolderLocation::resolve(layout.places), user + "/");
    QCOMPARE(digest(user + "/ustoyan.sqlite"), before);
    QCOMPARE(entries(user), QStringList({"ustoyan.sqlite"})); // nothing added from the template either

    // Even asked outright, the copy leaves an existing folder alone.
    DataFolderLocation::createFromTemplate(layout.places.templateFolder, user);
    QCOMPARE(digest(user + "/ustoyan.sqlite"), before);
    QCOMPARE(surnames(user), QStringList({"Петров"}));
}

void DataFolderTest::failedCopyLeavesNoFolder()
{
    Layout layout;
    Layout::makeDataFolder(layout.places.templateFolder);
    const QString broken = layout.places.templateFolder + "/TextIn3.rtf";
    std::optional<UnreadableFile> unreadable;
    unreadable.emplace(broken, layout.root() + "/nowhere.rtf");
    const QString user = layout.places.userFolder;

    QString message;
    try {
        DataFolderLocation::resolve(layout.places);
    } catch (const StoreError &error) {
        message = error.text();
    }
    QVERIFY2(message.startsWith("Не удалось создать папку данных"), qPrintable(message));
    QVERIFY(!QFileInfo::exists(user));
    QCOMPARE(entries(QFileInfo(user).absolutePath()), QStringList()); // no half-made copy left

    // Once the template is sound, the next start makes the folder.
    unreadable.reset();
    QVERIFY(QFile::remove(broken));
    QCOMPARE(DataFolderLocation::resolve(layout.places), user + "/");
    QCOMPARE(surnames(user), QStringList());
}

void DataFolderTest::copiesAreWritableForTheirOwner()
{
    Layout layout;
    Layout::makeDataFolder(layout.places.templateFolder);
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const QString &name : entries(layout.places.templateFolder))
        QVERIFY(QFile::setPermissions(layout.places.templateFolder + "/" + name, readOnly));

    const QString user = DataFolderLocation::resolve(layout.places);
    for (const QString &name : entries(user))
        QVERIFY2(QFile::permissions(user + name) & QFileDevice::WriteOwner, qPrintable(name));
    addPerson(user, "Сидоров");
    QCOMPARE(surnames(user), QStringList({"Сидоров"}));
}

void DataFolderTest::runningProgramLooksBesideItselfAndInTheUsersDataDirectory()
{
#ifdef Q_OS_WIN
    // The user's own application data, which Windows names in LOCALAPPDATA.
    const QString userData = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    const DataFolderLocation::Places places = DataFolderLocation::forRunningProgram();
#else
    QTemporaryDir dataHome;
    const QString userData = dataHome.path();
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    const DataFolderLocation::Places places = DataFolderLocation::forRunningProgram();
    qunsetenv("XDG_DATA_HOME");
#endif

    const QString program = QCoreApplication::applicationDirPath();
    QCOMPARE(places.programFolder, program);
    QCOMPARE(places.templateFolder, QFileInfo(program).absolutePath() + "/share/ustoyan/Bd");
    QCOMPARE(places.userFolder, userData + "/ustoyan/Bd");
}

QTEST_GUILESS_MAIN(DataFolderTest)
#include "tst_datafolder.moc"
