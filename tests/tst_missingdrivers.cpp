// Qt's SQL drivers with a part missing, on the real programs: the tool and the program are given
// plugin folders of their own (the tool through a qt.conf beside a copy of it, the program's
// windows through Qt's library paths), holding the real plugins, one left out, or PostgreSQL's
// with the library it needs renamed (as if libpq were not installed). Each says once, in one
// Russian line, which file is missing and which package brings it.
#include "app/ExamRecovery.h"
#include "app/Windows.h"
#include "ProgramFixture.h"
#include "ui/windows/Unit1.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QtTest>

namespace {

const QString Psql = QStringLiteral("libqsqlpsql.so");
const QString Sqlite = QStringLiteral("libqsqlite.so");

QString systemPlugin(const QString &name)
{
    return QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/sqldrivers/") + name;
}

// A plugin folder with the real SQLite driver (unless left out) and PostgreSQL's driver: the
// real one, none, or one that needs "libpq.so.0" in place of "libpq.so.5", which no system has.
enum class Postgres { Real, Missing, WithoutLibpq };

bool makePlugins(const QString &folder, Postgres postgres, bool withSqlite)
{
    const QString drivers = folder + QStringLiteral("/sqldrivers");
    if (!QDir().mkpath(drivers))
        return false;
    if (withSqlite && !QFile::copy(systemPlugin(Sqlite), drivers + u'/' + Sqlite))
        return false;
    if (postgres == Postgres::Missing)
        return true;
    QFile real(systemPlugin(Psql));
    if (!real.open(QIODevice::ReadOnly))
        return false;
    QByteArray plugin = real.readAll();
    if (postgres == Postgres::WithoutLibpq) {
        if (plugin.count(QByteArrayLiteral("libpq.so.5\0")) != 1)
            return false;
        plugin.replace(QByteArrayLiteral("libpq.so.5\0"), QByteArrayLiteral("libpq.so.0\0"));
    }
    QFile copy(drivers + u'/' + Psql);
    return copy.open(QIODevice::WriteOnly) && copy.write(plugin) == plugin.size();
}

void writeServerSettings(const QString &folder)
{
    QFile ini(folder + QStringLiteral("/server.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[server]\nhost=/nonexistent\nport=5432\ndatabase=ustoyan\nuser=seat01\n");
}

} // namespace

class MissingDriversTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programSaysOnceWhatIsMissing();
    void toolSaysOnceWhatIsMissing_data();
    void toolSaysOnceWhatIsMissing();

private:
    QTemporaryDir m_plugins;
    QStringList m_libraryPaths;
};

// Before any driver is loaded: Qt finds its drivers where it first looks for them.
void MissingDriversTest::initTestCase()
{
    QVERIFY(makePlugins(m_plugins.path(), Postgres::WithoutLibpq, true));
    m_libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({m_plugins.path()});
}

void MissingDriversTest::toolSaysOnceWhatIsMissing_data()
{
    QTest::addColumn<int>("postgres");
    QTest::addColumn<bool>("withSqlite");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("libpq missing") << int(Postgres::WithoutLibpq) << true << true
                                   << QStringList{"Нет библиотеки libpq.so.0", "пакет libpq5"};
    QTest::newRow("PostgreSQL driver missing") << int(Postgres::Missing) << true << true
                                               << QStringList{"Нет драйвера Qt для сервера PostgreSQL", Psql, "пакет libqt6sql6-psql"};
    QTest::newRow("SQLite driver missing") << int(Postgres::Real) << false << false
                                           << QStringList{"Нет драйвера Qt для баз данных SQLite", Sqlite, "пакет libqt6sql6-sqlite"};
}

void MissingDriversTest::toolSaysOnceWhatIsMissing()
{
    QFETCH(int, postgres);
    QFETCH(bool, withSqlite);
    QFETCH(bool, server);
    QFETCH(QStringList, named);
    TempDataFolder folder;
    if (server)
        writeServerSettings(folder.path());
    QTemporaryDir place;
    const QString bin = place.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QFile::copy(TestData::toolPath(), bin + QStringLiteral("/ustoyan-bd")));
    QFile::setPermissions(bin + QStringLiteral("/ustoyan-bd"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    QVERIFY(makePlugins(place.filePath(QStringLiteral("plugins")), Postgres(postgres), withSqlite));
    {
        QFile conf(bin + QStringLiteral("/qt.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[Paths]\nPlugins=../plugins\n");
    }
    QProcess tool;
    tool.start(bin + QStringLiteral("/ustoyan-bd"), {QStringLiteral("export"), folder.path(), place.filePath(QStringLiteral("r.csv"))});
    QVERIFY(tool.waitForFinished(30'000));
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(said.count(u'\n') == 1 && said.startsWith(QStringLiteral("ustoyan-bd: ")), qPrintable(said));
    for (const QString &part : named)
        QVERIFY2(said.contains(part), qPrintable(said + QStringLiteral(" / ") + part));
    QVERIFY2(!said.contains(QStringLiteral("Driver not loaded")), qPrintable(said));
}

// The program's windows over a server folder while libpq is missing: one box, at the first
// opening, that names it; the rest of the start-up says nothing more about it.
void MissingDriversTest::programSaysOnceWhatIsMissing()
{
    const auto restore = qScopeGuard([&] { QCoreApplication::setLibraryPaths(m_libraryPaths); });
    ProgramFixture program(TempDataFolder::Full, [](const QString &databaseFile) {
        writeServerSettings(QFileInfo(databaseFile).absolutePath());
    });
    windows().form1->show();
    ExamRecovery::offerWhenShown(); // as at start-up, guarded
    QCoreApplication::processEvents();

    const QStringList shown = program.messages.texts();
    QCOMPARE(shown.filter(QStringLiteral("libpq")).size(), 1);
    const QString told = shown.filter(QStringLiteral("libpq")).value(0);
    QVERIFY2(told.contains(QStringLiteral("Нет библиотеки libpq.so.0")) && told.contains(QStringLiteral("пакет libpq5")),
             qPrintable(told));
    QVERIFY2(shown.filter(QStringLiteral("QPSQL")).isEmpty() && shown.filter(QStringLiteral("Driver not loaded")).isEmpty(),
             qPrintable(shown.join(u'|')));
}

QTEST_MAIN(MissingDriversTest)
#include "tst_missingdrivers.moc"
