// What the opening of the data folder leaves in the way at start-up: the boxes of the general error
// reporting as always, then one line of our own on the start window with what to do and the guide's
// section; a write-protected database that opens for reading, with everything that writes refused
// at once; and a lock held by another program that passes, after which the tables open by
// themselves and the windows show the data.
#include "app/Windows.h"
#include "EngineFolder.h"
#include "GuiHelpers.h"
#include "PostgresCluster.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "WriteProtection.h"
#include "engine/OperatorPassword.h"
#include "store/cursor/TableCursor.h"
#include "ui/controls/DataGrid.h"
#include "ui/controls/DataMemo.h"
#include "ui/look/GuideLink.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/windows/Unit5.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Three results and two persons, the way the program stores them.
void fillFolder(const QString &databaseFile)
{
    SqlHelpers::exec(databaseFile, "INSERT INTO FIO (F, I, O, CH) VALUES ('Иванов', 'Иван', 'Иванович', '101'), "
                                   "('Петров', 'Пётр', 'Петрович', '202')");
    for (const char *surname : {"Иванов", "Петров", "Сидоров"})
        SqlHelpers::exec(databaseFile,
                         "INSERT INTO Result (F, I, O, CH, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, KPSten, "
                         "MNSten) VALUES (?, 'Имя', 'Отчество', '101', '2026-03-01', 5, 20, 10, 8, 38, 7, 1, 6, 7, 8)",
                         {QString::fromUtf8(surname)});
}

// A port on this machine where nothing listens: a server that cannot be reached.
quint16 closedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(probe); // nothing listens there now
    return ntohs(address.sin_port);
}

using Fault = std::function<std::shared_ptr<void>(const QString &folder, const QString &databaseFile)>;

std::shared_ptr<void> nothing()
{
    return std::shared_ptr<void>(new char, [](char *mark) { delete mark; });
}

QString guideOpenedBy(QLabel *line)
{
    QString opened;
    GuideLink::setOpener([&](const QString &target) { opened = target; });
    const auto usual = qScopeGuard([] { GuideLink::setOpener({}); });
    const QString text = line->text();
    const qsizetype from = text.indexOf(QStringLiteral("href=\"")) + 6;
    emit line->linkActivated(text.mid(from, text.indexOf(QLatin1Char('"'), from) - from));
    return opened;
}

} // namespace

class StartupProblemsTest : public QObject
{
    Q_OBJECT

private slots:
    void problemIsNamedWithWhatToDo_data();
    void problemIsNamedWithWhatToDo();
    void readOnlyIsNotEmpty();
    void lockPassesAndTablesOpenByThemselves();
    void serverComesBackAndTablesOpenByThemselves();
    void passingLockKeepsThePasswordsWord();
    void cleanupTestCase() { EngineRows::stopServer(); }
};

void StartupProblemsTest::problemIsNamedWithWhatToDo_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("boxShown"); // the general error reporting's box, as always
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("anchor");

    QTest::newRow("sound") << Fault([](const QString &, const QString &) { return nothing(); }) << false << QStringList{}
                           << QString();
    QTest::newRow("missing folder") << Fault([](const QString &folder, const QString &) {
        QDir(folder).removeRecursively();
        return nothing();
    }) << true << QStringList{"Не найдена папка данных"} << "startup-missing-folder";
    QTest::newRow("write-protected") << Fault([](const QString &folder, const QString &file) {
        auto fileProtection = WriteProtection::protect(file);
        auto folderProtection = WriteProtection::protect(folder);
        if (!fileProtection || !folderProtection)
            return std::shared_ptr<void>();
        return std::shared_ptr<void>(new char, [fileProtection, folderProtection](char *mark) { delete mark; });
    }) << false << QStringList{"только для чтения", "смотреть, печатать"} << "startup-read-only";
    QTest::newRow("held by another program") << Fault([](const QString &, const QString &file) {
        auto lock = std::make_shared<SqlHelpers::ProcessLockHolder>(file);
        return lock->held() ? std::static_pointer_cast<void>(lock) : std::shared_ptr<void>();
    }) << true << QStringList{"занята другой программой", "откроются сами"} << "startup-locked";
    QTest::newRow("damaged") << Fault([](const QString &, const QString &file) {
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.write(QByteArray(100, 'x'));
        return nothing();
    }) << true << QStringList{"повреждена", "резервной копии", "ustoyan-bd check"} << "startup-damaged";
    QTest::newRow("server out of reach") << Fault([](const QString &folder, const QString &) {
        QFile ini(QDir(folder).filePath("server.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[server]\nhost=127.0.0.1\nport=%1\ndatabase=ustoyan\nuser=seat01\nconnect_timeout=2\n")
                      .arg(closedPort())
                      .toUtf8());
        return nothing();
    }) << true << QStringList{"Нет связи с сервером"} << "startup-server";
}

void StartupProblemsTest::problemIsNamedWithWhatToDo()
{
    QFETCH(Fault, fault);
    QFETCH(bool, boxShown);
    QFETCH(QStringList, words);
    QFETCH(QString, anchor);
    TempDataFolder folder;
    fillFolder(folder.databaseFile());
    const std::shared_ptr<void> kept = fault(folder.path(), folder.databaseFile());
    if (!kept)
        QSKIP("the fault cannot be made here");
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    Form1 *start = windows().form1;
    start->show();
    QCOMPARE(!messages.texts().isEmpty(), boxShown);
    // A damaged database's box names the backup and the check of this very folder.
    if (anchor == QLatin1String("startup-damaged")) {
        const QString said = messages.texts().join(u'\n');
        QVERIFY2(said.contains(QStringLiteral("резервной копии")) && said.contains(QStringLiteral("ustoyan-bd backup"))
                     && said.contains(QStringLiteral("ustoyan-bd check %1").arg(QDir::toNativeSeparators(QDir::cleanPath(folder.path())))),
                 qPrintable(said));
    }
    QLabel *line = start->ProblemLine;
    QCOMPARE(line->isVisible(), !anchor.isEmpty());
    if (anchor.isEmpty()) {
        QCOMPARE(start->height(), 296);
        return;
    }
    for (const QString &word : words)
        QVERIFY2(line->text().contains(word), qPrintable(word + " not in: " + line->text()));
    QVERIFY(line->text().contains(QStringLiteral("Подробнее в руководстве")));
    QVERIFY(start->height() > 296); // the designed window and, below it, the line
    QVERIFY(start->rect().contains(line->geometry()));
    QCOMPARE(guideOpenedBy(line), QStringLiteral("91-messages-startup.md#") + anchor);
    // The guide has that section.
    QFile guide(QStringLiteral(USTOYAN_SOURCE_DIR "/docs/ru/91-messages-startup.md"));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    QVERIFY2(QString::fromUtf8(guide.readAll()).contains(QStringLiteral("id=\"%1\"").arg(anchor)), qPrintable(anchor));
}

// A write-protected database opens for reading: the register and the results show, and whatever
// writes is refused at once with a message that says why, changing nothing.
void StartupProblemsTest::readOnlyIsNotEmpty()
{
    TempDataFolder folder;
    fillFolder(folder.databaseFile());
    const auto fileProtection = WriteProtection::protect(folder.databaseFile());
    const auto folderProtection = WriteProtection::protect(folder.path());
    if (!fileProtection || !folderProtection)
        QSKIP("the database cannot be write-protected here");
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    Form5 *results = windows().form5;
    QCOMPARE(results->DBGrid1->model()->rowCount(), 3);
    QCOMPARE(windows().form1->Table1->recordCount(), 2);

    // "Старт" with a complete card: refused before the instruction shows.
    windows().form1->show();
    GuiHelpers::fillCard({"Иванов", "Иван", "Иванович", "101", ""});
    QTest::mouseClick(windows().form1->SpeedButton2, Qt::LeftButton);
    QVERIFY(windows().form1->isVisible());
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts().last().contains(QStringLiteral("только для чтения")), qPrintable(messages.texts().last()));

    // Adding and deleting in the register: refused at once, before any question; the note stays.
    Form4 *people = windows().form4;
    GuiHelpers::whileModal(people, [&] {
        QVERIFY(people->DBMemo1->isReadOnly());
        people->Edit1->setText("Новый");
        people->Edit2->setText("Новый");
        people->Edit3->setText("Новый");
        people->Edit4->setText("1");
        QTest::mouseClick(people->SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(people->SpeedButton2, Qt::LeftButton);
        people->close();
    });
    people->ShowForAdding();
    QCOMPARE(messages.texts().size(), 3);
    for (const QString &said : messages.texts().mid(1))
        QVERIFY2(said.contains(QStringLiteral("открыта только для чтения")), qPrintable(said));
    QVERIFY(std::none_of(messages.requests.begin(), messages.requests.end(),
                         [](const MessageBoxes::Request &request) { return request.yesNo; }));
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM FIO").toInt(), 2);

    // The psychologist's password: refused before a password is asked for.
    results->show();
    for (QAction *action : results->ExportMenu->menu()->actions())
        if (action->text() == QStringLiteral("Задать пароль психолога…"))
            action->trigger();
    QCOMPARE(messages.texts().size(), 4);
    QVERIFY2(messages.texts().last().contains(QStringLiteral("открыта только для чтения")), qPrintable(messages.texts().last()));
    QVERIFY(messages.passwordRequests.isEmpty());
}

// Another program holds the database at start-up; once it lets go, the tables open by themselves
// (the event loop never waiting for it) and the windows show the data, without a restart.
void StartupProblemsTest::lockPassesAndTablesOpenByThemselves()
{
    TempDataFolder folder;
    fillFolder(folder.databaseFile());
    SqlHelpers::ProcessLockHolder lock(folder.databaseFile());
    QVERIFY2(lock.held(), "the sqlite3 shell could not hold the database");
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    Form1 *start = windows().form1;
    start->show();
    QVERIFY(!messages.texts().isEmpty()); // the boxes, as always
    QVERIFY(start->ProblemLine->isVisible());
    QVERIFY(!windows().form2->Table2->isOpen());

    // The event loop runs while the lock is held.
    int fired = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++fired; });
    ticker.start(50);
    QTest::qWait(500);
    QVERIFY2(fired >= 5, qPrintable(QString::number(fired)));
    QVERIFY(!windows().form2->Table2->isOpen());

    const qsizetype boxesBefore = messages.requests.size();
    lock.release();
    QTRY_VERIFY_WITH_TIMEOUT(windows().form2->Table2->isOpen(), 15000);
    QVERIFY(windows().form1->Table1->isOpen());
    QVERIFY(!start->ProblemLine->isVisible());
    QCOMPARE(start->height(), 296);
    QCOMPARE(messages.requests.size(), boxesBefore);
    Form5 *results = windows().form5;
    results->show();
    QCOMPARE(results->DBGrid1->model()->rowCount(), 3);
    QCOMPARE(windows().form1->Table1->recordCount(), 2);
}

// The group session's server is stopped at start-up; once it runs again, the tables open by
// themselves and the results show.
void StartupProblemsTest::serverComesBackAndTablesOpenByThemselves()
{
    REQUIRE_TEST_SERVER();
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    QCOMPARE(folder.exec(QStringLiteral(R"(INSERT INTO "Result" ("F", "DAT") VALUES ('Иванов', '2026-03-01'))")), QString());
    QVERIFY(EngineRows::server()->stop());
    const auto running = qScopeGuard([] { EngineRows::server()->start(); });
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    Form1 *start = windows().form1;
    start->show();
    QVERIFY(!messages.texts().isEmpty());
    QVERIFY2(start->ProblemLine->text().contains(QStringLiteral("Нет связи с сервером")), qPrintable(start->ProblemLine->text()));
    QVERIFY(!windows().form2->Table2->isOpen());

    QVERIFY(EngineRows::server()->start());
    QTRY_VERIFY_WITH_TIMEOUT(windows().form2->Table2->isOpen(), 20000);
    QVERIFY(!start->ProblemLine->isVisible());
    windows().form5->show();
    QCOMPARE(windows().form5->DBGrid1->model()->rowCount(), 1);
}

// With the psychologist's password set, a window opened while the database was held (when the
// password could not be asked) closes as soon as the tables open by themselves: the data never
// shows without the password.
void StartupProblemsTest::passingLockKeepsThePasswordsWord()
{
    TempDataFolder folder;
    fillFolder(folder.databaseFile());
    OperatorPassword(folder.path()).set(QStringLiteral("секрет-1"));
    SqlHelpers::ProcessLockHolder lock(folder.databaseFile());
    QVERIFY2(lock.held(), "the sqlite3 shell could not hold the database");
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    Form1 *start = windows().form1;
    start->show();
    QTest::mouseClick(start->SpeedButton3, Qt::LeftButton); // "Обработка"
    Form5 *results = windows().form5;
    const bool openedWhileHeld = results->isVisible();

    lock.release();
    QTRY_VERIFY_WITH_TIMEOUT(windows().form2->Table2->isOpen(), 15000);
    QVERIFY(!results->isVisible());
    QVERIFY(start->isVisible());
    // "Обработка" now asks for the password.
    messages.passwords << QStringLiteral("не тот");
    QTest::mouseClick(start->SpeedButton3, Qt::LeftButton);
    QVERIFY(!results->isVisible());
    QVERIFY(!messages.passwordRequests.isEmpty());
    if (!openedWhileHeld)
        qInfo("the results window did not open while the database was held");
}

QTEST_MAIN(StartupProblemsTest)
#include "tst_startupproblems.moc"
