// Start-up: Qt's own dialogs in Russian, the real program starting from another directory, and
// the windows standing below the program frame that connects them.
#include "app/QtTranslation.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QtTest>

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void qtDialogsSpeakRussian_data();
    void qtDialogsSpeakRussian();
    void programRunsFromAnotherDirectory();
    void windowUnitsIncludeNoOtherWindow();
};

void StartupTest::qtDialogsSpeakRussian_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::newRow("preview title") << "QPrintPreviewDialog" << "Print Preview";
    QTest::newRow("print dialog") << "QPrintDialog" << "Print";
    QTest::newRow("print to file") << "QPrintDialog" << "Print to File (PDF)";
}

void StartupTest::qtDialogsSpeakRussian()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QVERIFY(QtTranslation::install());
    QVERIFY(QtTranslation::install()); // a second call changes nothing
    const QString translated = QCoreApplication::translate(context.toLatin1(), source.toLatin1());
    QVERIFY2(translated != source, qPrintable(translated));
    QVERIFY2(translated.contains(QRegularExpression("[А-Яа-я]")), qPrintable(translated));
}

void StartupTest::programRunsFromAnotherDirectory()
{
    // Started elsewhere, the program still finds build/Bd beside itself and keeps running.
    QTemporaryDir elsewhere;
    QProcess program;
    program.setWorkingDirectory(elsewhere.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(TestData::programPath());
    QVERIFY(program.waitForStarted());
    QVERIFY(!program.waitForFinished(1500));
    // The tables are open: the process holds the data folder's database file.
    const QString database = QFileInfo(TestData::programPath()).absolutePath() + "/Bd/ustoyan.sqlite";
    bool holdsDatabase = false;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(program.processId()));
    for (const QFileInfo &link : descriptors.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        holdsDatabase = holdsDatabase || link.symLinkTarget() == QFileInfo(database).canonicalFilePath();
    program.kill();
    program.waitForFinished();
    QVERIFY(holdsDatabase);
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

// Only the program frame (app/) knows the windows: a window unit includes no other window's unit,
// and the report includes none, so each can be read and tested alone.
void StartupTest::windowUnitsIncludeNoOtherWindow()
{
    static const QRegularExpression windowInclude(
        QStringLiteral("#include\\s+\"(?:ui/windows/|app/)(Unit\\d|Windows)\\.h\""));
    static const QRegularExpression ownUnit(QStringLiteral("^(Unit\\d)\\."));
    QStringList offences;
    int filesRead = 0;
    int windowIncludes = 0; // of a unit's own header: the pattern does find includes
    for (const QString &folder : {QStringLiteral("ui"), QStringLiteral("report")}) {
        QDirIterator it(TestData::sourceDir() + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++filesRead;
            const QString own = ownUnit.match(it.fileName()).captured(1);
            for (auto m = windowInclude.globalMatch(QString::fromUtf8(file.readAll())); m.hasNext();) {
                const QString included = m.next().captured(1);
                if (included == own)
                    ++windowIncludes;
                else
                    offences << QDir(TestData::sourceDir()).relativeFilePath(it.filePath()) + QStringLiteral(" includes ") + included;
            }
        }
    }
    QVERIFY(windowIncludes >= 9);
    QVERIFY(filesRead > 20);
    QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QStringLiteral("; "))));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
