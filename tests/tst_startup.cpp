// Start-up: Qt's own dialogs in Russian, and the real program starting from another directory.
#include "QtTranslation.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void qtDialogsSpeakRussian_data();
    void qtDialogsSpeakRussian();
    void programRunsFromAnotherDirectory();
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

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
