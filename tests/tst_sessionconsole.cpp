// A group session watched live on a real PostgreSQL server: a console and two seats, one seat
// examined by clicks on the real windows in this process, the other a separate program that is
// killed in the middle and continued; the server stopped during the session; what a seat may
// and may not do with the progress table.
#include "AnswerPattern.h"
#include "DocumentReaders.h"
#include "report/views/SessionPage.h"
#include "app/Windows.h"
#include "engine/ExaminationSession.h"
#include "engine/ProgressReporter.h"
#include "engine/SessionWatcher.h"
#include "EngineFolder.h"
#include "ExamineeProcess.h"
#include "GuiHelpers.h"
#include "PostgresCluster.h"
#include "ProgramFixture.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "store/database/Connection.h"
#include "store/keeping/ExamJournal.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/controls/DataGrid.h"
#include "ui/views/SessionConsoleWindow.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/views/ProtocolWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

namespace {

using GuiHelpers::click;
using GuiHelpers::choosePerson;

constexpr int Heartbeat = 200;   // milliseconds between a seat's signs of life here
constexpr int Silence = 2;       // seconds without one before «нет связи»

// The console's line of a seat, its texts as shown; empty when the seat has none.
QStringList lineOf(const SessionConsoleWindow &console, const QString &seat)
{
    for (int row = 0; row < console.SeatsTable->rowCount(); ++row)
        if (console.lineTexts(row).value(SessionConsoleWindow::Seat) == seat)
            return console.lineTexts(row);
    return {};
}

QString stateOf(const SessionConsoleWindow &console, const QString &seat)
{
    return lineOf(console, seat).value(SessionConsoleWindow::State);
}

QString marksOf(const SessionConsoleWindow &console, const QString &seat)
{
    return lineOf(console, seat).value(SessionConsoleWindow::Marks);
}

void selectSeat(SessionConsoleWindow &console, const QString &seat)
{
    for (int row = 0; row < console.rows().size(); ++row)
        if (console.rows()[row].seat == seat)
            console.SeatsTable->selectRow(row);
}

QString question(int n)
{
    return QStringLiteral("вопрос %1 из 165").arg(n);
}

// A folder of its own naming the same server database for another login.
struct SeatFolder
{
    SeatFolder(const EngineFolder &shared, const QString &user)
    {
        EngineRows::server()->writeSettings(dir.path(), shared.serverDatabase(), user);
        QDir().mkpath(journals());
    }
    QString path() const { return dir.path(); }
    QString journals() const { return dir.filePath(QStringLiteral("journals")); }
    QString outbox() const { return dir.filePath(QStringLiteral("outbox.sqlite")); }

    QTemporaryDir dir;
};

// The other seat: the program's own examination code in a process of its own.
struct OtherSeat : ExamineeProcess
{
    OtherSeat(const SeatFolder &folder, int answers, const QString &mode)
        : ExamineeProcess(folder.path(), folder.journals(), folder.outbox(), answers, mode)
    {
    }
};

// The console of the psychologist's computer, logged in as an operator.
struct Console
{
    explicit Console(const EngineFolder &shared)
        : folder(shared, QStringLiteral("psych"))
        , window(folder.path())
    {
        window.setSettings({2.0, Silence}, CarelessnessThresholds{});
        window.showWatching();
    }
    SeatFolder folder;
    SessionConsoleWindow window;
};

QSqlDatabase loginAs(const QString &user, const QString &database)
{
    const QString name = QStringLiteral("as ") + user;
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(EngineRows::server()->socketDir());
    db.setPort(EngineRows::server()->port());
    db.setDatabaseName(database);
    db.setUserName(user);
    if (!db.isOpen())
        db.open();
    return db;
}

QString refusal(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    return query.exec(sql) ? QString() : query.lastError().databaseText();
}

const QString Person = QStringLiteral(
    R"(INSERT INTO "FIO" ("F", "I", "O", "CH", "Prim") VALUES ('Соколов', 'Андрей', 'Петрович', '54321', 'рядовой'))");

} // namespace

class SessionConsoleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_TEST_SERVER();
        EngineFolder first(EngineFolder::Postgres, EngineRows::server());
        for (const char *sql : {"CREATE ROLE seat01 LOGIN IN ROLE ustoyan_seat", "CREATE ROLE seat02 LOGIN IN ROLE ustoyan_seat",
                                "CREATE ROLE psych LOGIN IN ROLE ustoyan_operator"})
            QCOMPARE(EngineRows::server()->execute("postgres", sql), QString());
        ProgressReporter::setIntervalsForTesting(Heartbeat, 100);
        SessionWatcher::setIntervalsForTesting(1000, 100);
    }
    void cleanupTestCase() { EngineRows::stopServer(); }

    void consoleFollowsTwoSeats();
    void serverStoppedDuringTheSession();
    void examinationClosedBeforeTheEnd();
    void seatTouchesOnlyItsOwnLine();
    void changeDuringAReadingIsShown();
    void serverWithoutTheTableIsSentNothing();
    void toolPrintsTheTable();
    void consoleOpensFromTheProgram();
    void onSqliteTheConsoleNeedsTheServer();
    void sessionListAsPdf();
};

// Seat 1 clicks through every question, the console following each answer; seat 2 answers 40
// and is killed, shows «нет связи», and is continued to the end.
void SessionConsoleTest::consoleFollowsTwoSeats()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    QCOMPARE(folder.exec(Person), QString());
    folder.connectAs(QStringLiteral("seat01"));
    Console console(folder);
    QTRY_VERIFY_WITH_TIMEOUT(console.window.isConnected(), 5000);

    SeatFolder secondFolder(folder, QStringLiteral("seat02"));
    OtherSeat second(secondFolder, 40, QStringLiteral("wait"));
    QVERIFY(second.ready());
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat02"), question(41), 3000);
    QCOMPARE(lineOf(console.window, "seat02").value(SessionConsoleWindow::Person), QStringLiteral("Зуев Глеб Олегович, 30517"));
    QVERIFY(second.killed());

    MessageRecorder recorder;
    {
        ProgramWindows program(folder.path());
        Form1 *start = windows().form1;
        start->show();
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), QStringLiteral("ожидает начала"), 3000);
        choosePerson(0);
        click(start->SpeedButton2);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), QStringLiteral("читает инструкцию"), 3000);
        click(windows().form3->SpeedButton1);
        Form2 *questions = windows().form2;
        for (int answer = 1; answer <= 165; ++answer) {
            QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), question(answer), 3000);
            QCOMPARE(lineOf(console.window, "seat01").value(SessionConsoleWindow::Bar), QStringLiteral("%1/165").arg(answer - 1));
            if (answer == 30) // the killed seat has not been heard from meanwhile
                QTRY_VERIFY_WITH_TIMEOUT(marksOf(console.window, "seat02").contains(QStringLiteral("нет связи")), 5000);
            QTest::mouseClick(questions->SpeedButton1, Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), QStringLiteral("результат записан"), 3000);
        // 165 answers "Да" clicked at once: one run of 165 and every answer fast, both marked.
        QCOMPARE(lineOf(console.window, "seat01").value(SessionConsoleWindow::Run), QStringLiteral("165"));
        QCOMPARE(lineOf(console.window, "seat01").value(SessionConsoleWindow::Fast), QStringLiteral("165"));
        QCOMPARE(marksOf(console.window, "seat01"), QStringLiteral("быстрые ответы, серия 165"));
        QCOMPARE(recorder.texts(), QStringList());
    }
    QCOMPARE(stateOf(console.window, "seat02"), question(41));

    // Seat 2 is continued from its journal, as the program does after a crash.
    {
        const std::optional<ServerSettings> settings = ServerSettings::read(secondFolder.path());
        QVERIFY(settings);
        ProgressReporter progress(*settings, CarelessnessThresholds{});
        const QString ownJournals = ExamJournal::folder();
        ExamJournal::overrideFolderForTesting(secondFolder.journals());
        const ExamJournal::Found found = ExamJournal::findAll();
        ExamJournal::overrideFolderForTesting(ownJournals);
        QCOMPARE(found.journals.size(), 1);
        const JournalContents &journal = found.journals[0];
        auto questions = openCursor(secondFolder.path(), Tables::Questions);
        auto results = openCursor(secondFolder.path(), Tables::Results);
        ExaminationSession session(*questions);
        session.setProgressObserver([&] { progress.report(session.progress()); });
        session.resume(journal);
        QTRY_VERIFY_WITH_TIMEOUT(!marksOf(console.window, "seat02").contains(QStringLiteral("нет связи")), 3000);
        QVERIFY(marksOf(console.window, "seat02").contains(QStringLiteral("возобновлено")));
        QCOMPARE(stateOf(console.window, "seat02"), question(41));
        for (int number = 41; number <= 165; ++number)
            session.answer(AnswerPattern::answerTo(number));
        const RecordingOutcome outcome = ResultRecorder::record(*results, ResultOutbox::standard(), session.result());
        QVERIFY(outcome.stored);
        session.recorded(outcome);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat02"), QStringLiteral("результат записан"), 3000);
    }

    // Each result once; a finished line opens its own.
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 2);
    QCOMPARE(folder.scalar(R"(SELECT count(DISTINCT "Uuid") FROM "Result")").toInt(), 2);
    QSignalSpy opened(&console.window, &SessionConsoleWindow::resultRequested);
    selectSeat(console.window, "seat01");
    QVERIFY(console.window.OpenButton->isEnabled());
    click(console.window.OpenButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), folder.scalar(R"(SELECT "Uuid" FROM "Result" WHERE "StoredBy" = 'seat01')").toString());

    // Cleared for the next session: the lines go, the results stay.
    MessageRecorder asked;
    click(console.window.ClearButton);
    QCOMPARE(asked.texts().size(), 1);
    QVERIFY(asked.texts()[0].startsWith(QStringLiteral("Очистить список рабочих мест?")));
    QTRY_COMPARE_WITH_TIMEOUT(console.window.SeatsTable->rowCount(), 0, 3000);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 2);
}

// The server stops for a while in the middle: the seat answers on, the console says so and
// catches up when the server is back; the result is stored once.
void SessionConsoleTest::serverStoppedDuringTheSession()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &server);
    QCOMPARE(folder.exec(Person), QString());
    folder.connectAs(QStringLiteral("seat01"));
    Console console(folder);
    QTRY_VERIFY_WITH_TIMEOUT(console.window.isConnected(), 5000);
    MessageRecorder recorder;
    {
        ProgramWindows program(folder.path());
        Form1 *start = windows().form1;
        start->show();
        choosePerson(0);
        click(start->SpeedButton2);
        click(windows().form3->SpeedButton1);
        Form2 *questions = windows().form2;
        for (int answer = 1; answer <= 165; ++answer) {
            if (answer == 50) {
                QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), question(50), 3000);
                QVERIFY(server.stop());
                QTRY_VERIFY_WITH_TIMEOUT(!console.window.isConnected(), 5000);
                QVERIFY(console.window.StatusLabel->text().startsWith(QStringLiteral("Нет связи с сервером")));
            }
            if (answer == 80) {
                QCOMPARE(stateOf(console.window, "seat01"), question(50)); // the last one heard
                QTest::qWait(1000);
                QVERIFY(server.start());
                QTRY_VERIFY_WITH_TIMEOUT(console.window.isConnected(), 10'000);
                QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), question(80), 5000);
            }
            QVERIFY(questions->isVisible());
            QTest::mouseClick(questions->SpeedButton1, Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), QStringLiteral("результат записан"), 5000);
        QCOMPARE(recorder.texts(), QStringList());
    }
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 1);
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
}

// The examinee closes the question window before the end: the line says the examination was
// broken off, and the next one starts afresh on it.
void SessionConsoleTest::examinationClosedBeforeTheEnd()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    QCOMPARE(folder.exec(Person), QString());
    folder.connectAs(QStringLiteral("seat01"));
    Console console(folder);
    MessageRecorder recorder;
    ProgramWindows program(folder.path());
    Form1 *start = windows().form1;
    start->show();
    choosePerson(0);
    click(start->SpeedButton2);
    click(windows().form3->SpeedButton1);
    for (int answer = 1; answer <= 3; ++answer)
        QTest::mouseClick(windows().form2->SpeedButton2, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), question(4), 3000);
    // Thinking over one question longer than the idle limit (here 1.2 s): marked idle, and not
    // «нет связи», since the seat's signs of life go on.
    console.window.setSettings({0.02, Silence}, CarelessnessThresholds{});
    QTest::qWait(Silence * 1000 + 1500);
    QVERIFY2(marksOf(console.window, "seat01").startsWith(QStringLiteral("нет ответа 0:0")), qPrintable(marksOf(console.window, "seat01")));
    QCOMPARE(marksOf(console.window, "seat01").section(u',', 1), QString()); // 3 fast answers are too few to mark
    windows().form2->close();
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), QStringLiteral("обследование прервано"), 3000);
    QCOMPARE(lineOf(console.window, "seat01").value(SessionConsoleWindow::Bar), QStringLiteral("3/165"));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 0);
    QVERIFY(start->isVisible());
    recorder.clear();
    choosePerson(0);
    click(start->SpeedButton2);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), QStringLiteral("читает инструкцию"), 3000);
    click(windows().form3->SpeedButton1);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), question(1), 3000);
    QCOMPARE(recorder.texts(), QStringList());
}

// A seat writes its own line only, reads no other, and cannot announce for another; what it
// notifies itself changes nothing the console shows.
void SessionConsoleTest::seatTouchesOnlyItsOwnLine()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    Console console(folder);
    QTRY_VERIFY_WITH_TIMEOUT(console.window.isConnected(), 5000);
    QSqlDatabase seat2 = loginAs(QStringLiteral("seat02"), folder.serverDatabase());
    QVERIFY2(seat2.isOpen(), qPrintable(seat2.lastError().text()));
    QCOMPARE(refusal(seat2, R"(INSERT INTO "UstoyanProgress" ("State", "Question") VALUES ('question', 12))"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat02"), question(12), 3000);

    QSqlDatabase seat1 = loginAs(QStringLiteral("seat01"), folder.serverDatabase());
    QVERIFY2(seat1.isOpen(), qPrintable(seat1.lastError().text()));
    // Naming the other seat writes the seat's own line.
    QCOMPARE(refusal(seat1, R"(INSERT INTO "UstoyanProgress" ("Seat", "State", "Question") VALUES ('seat02', 'stored', 165))"), QString());
    QCOMPARE(folder.scalar(R"(SELECT string_agg("Seat" || ':' || "State", ',' ORDER BY "Seat") FROM "UstoyanProgress")").toString(),
             QStringLiteral("seat01:stored,seat02:question"));
    QCOMPARE(refusal(seat1, R"(UPDATE "UstoyanProgress" SET "State" = 'abandoned' WHERE "Seat" = 'seat02')"), QString());
    QCOMPARE(refusal(seat1, R"(UPDATE "UstoyanProgress" SET "Seat" = 'seat02', "State" = 'question', "Question" = 3)"), QString());
    QCOMPARE(folder.scalar(R"(SELECT string_agg("Seat" || ':' || "State" || ':' || "Question", ',' ORDER BY "Seat") FROM "UstoyanProgress")").toString(),
             QStringLiteral("seat01:question:3,seat02:question:12"));
    // It reads its own line alone, clears nothing, and cannot run the server's functions.
    QSqlQuery visible(seat1);
    QVERIFY(visible.exec(R"(SELECT string_agg("Seat", ',') FROM "UstoyanProgress")") && visible.next());
    QCOMPARE(visible.value(0).toString(), QStringLiteral("seat01"));
    QVERIFY(refusal(seat1, R"(DELETE FROM "UstoyanProgress")").contains("permission denied"));
    QVERIFY(refusal(seat1, R"(TRUNCATE "UstoyanProgress")").contains("permission denied"));
    QVERIFY(refusal(seat1, R"(DROP TRIGGER "UstoyanProgress_announce" ON "UstoyanProgress")").contains("must be owner"));
    QVERIFY(refusal(seat1, R"(ALTER TABLE "UstoyanProgress" DISABLE ROW LEVEL SECURITY)").contains("must be owner"));

    // A notification of its own for the other seat: the console reads again and shows the same.
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat01"), question(3), 3000);
    const QStringList before = lineOf(console.window, "seat02");
    QSignalSpy shown(&console.window, &SessionConsoleWindow::rowsShown);
    QCOMPARE(refusal(seat1, R"(NOTIFY ustoyan_progress, 'seat02')"), QString());
    QCOMPARE(refusal(seat1, R"(SELECT pg_notify('ustoyan_progress', 'seat02:stored'))"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 3000);
    QCOMPARE(lineOf(console.window, "seat02").value(SessionConsoleWindow::State), before.value(SessionConsoleWindow::State));
    QCOMPARE(console.window.rows().size(), 2);
    seat1.close();
    seat2.close();
}

// A change announced while the console is reading (its announcement comes in with the reading's
// answer) is read at once, not at the next regular reading (here a minute away).
void SessionConsoleTest::changeDuringAReadingIsShown()
{
    SessionWatcher::setIntervalsForTesting(60'000, 100);
    const auto restore = qScopeGuard([] { SessionWatcher::setIntervalsForTesting(1000, 100); });
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    // Every reading of the operators takes a third of a second per line.
    QCOMPARE(folder.exec(R"(CREATE POLICY slow_reading ON "UstoyanProgress" AS RESTRICTIVE FOR SELECT TO ustoyan_operator )"
                         R"(USING ((SELECT true FROM pg_sleep(0.3))))"),
             QString());
    QSqlDatabase seat2 = loginAs(QStringLiteral("seat02"), folder.serverDatabase());
    QCOMPARE(refusal(seat2, R"(INSERT INTO "UstoyanProgress" ("State", "Question") VALUES ('question', 5))"), QString());
    Console console(folder);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat02"), question(5), 5000);
    QCOMPARE(refusal(seat2, R"(UPDATE "UstoyanProgress" SET "Question" = 6)"), QString()); // a reading begins
    QTest::qWait(100);
    QCOMPARE(refusal(seat2, R"(UPDATE "UstoyanProgress" SET "Question" = 7)"), QString()); // during it
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(console.window, "seat02"), question(7), 3000);
    seat2.close();
}

// A server made before the progress table: a seat sends nothing and the examination is not
// troubled; the owner's start adds the table.
void SessionConsoleTest::serverWithoutTheTableIsSentNothing()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    QCOMPARE(folder.exec(R"(DROP TABLE "UstoyanProgress")"), QString());
    SeatFolder seat(folder, QStringLiteral("seat01"));
    const std::optional<ServerSettings> settings = ServerSettings::read(seat.path());
    QVERIFY(settings);
    {
        ProgressReporter progress(*settings, CarelessnessThresholds{});
        progress.report(SeatProgress{});
        QVERIFY(!progress.flush(1000));
        QCOMPARE(progress.statementsSent(), 0);
    }
    QVERIFY(folder.scalar(R"(SELECT to_regclass('"UstoyanProgress"') IS NULL)").toBool());
    // The owner (here the superuser that ran init-server) opens the folder: the table is made.
    Database db = Connection::acquireFolder(folder.path(), Tables::Results);
    Connection::release(db);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM pg_policies WHERE tablename = 'UstoyanProgress')").toInt(), 5);
    {
        ProgressReporter progress(*settings, CarelessnessThresholds{});
        progress.report(SeatProgress{});
        QVERIFY(progress.flush(5000));
        QCOMPARE(progress.statementsSent(), 1);
    }
    QCOMPARE(folder.scalar(R"(SELECT "Seat" || ':' || "State" FROM "UstoyanProgress")").toString(), QStringLiteral("seat01:ready"));
}

// The tool's table, once and at every change, read as an operator.
void SessionConsoleTest::toolPrintsTheTable()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    SeatFolder operatorFolder(folder, QStringLiteral("psych"));
    QSqlDatabase seat2 = loginAs(QStringLiteral("seat02"), folder.serverDatabase());
    QCOMPARE(refusal(seat2, R"(INSERT INTO "UstoyanProgress" ("F", "I", "O", "CH", "State", "Question", "StartedAt", "LongestRun") )"
                            R"(VALUES ('Зуев', 'Глеб', 'Олегович', '30517', 'question', 40, now() - interval '125 seconds', 15))"),
             QString());

    QProcess once;
    once.start(TestData::toolPath(), {QStringLiteral("session"), operatorFolder.path()});
    QVERIFY(once.waitForFinished(30'000));
    QCOMPARE(once.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(once.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Место")), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("seat02  Зуев Глеб Олегович, 30517  вопрос 40 из 165")), qPrintable(lines[1]));
    QVERIFY2(lines[1].contains(QStringLiteral(" 2:0")), qPrintable(lines[1])); // about 2 minutes 5 seconds in
    QVERIFY2(lines[1].endsWith(QStringLiteral("серия 15")), qPrintable(lines[1]));

    QProcess watching;
    watching.start(TestData::toolPath(), {QStringLiteral("session"), operatorFolder.path(), QStringLiteral("--watch")});
    QString seen;
    const auto waitFor = [&](const QString &text) {
        QDeadlineTimer deadline(10'000);
        while (!seen.contains(text) && !deadline.hasExpired()) {
            watching.waitForReadyRead(200);
            seen += QString::fromUtf8(watching.readAllStandardOutput());
        }
        return seen.contains(text);
    };
    QVERIFY2(waitFor(QStringLiteral("вопрос 40 из 165")), qPrintable(seen));
    QCOMPARE(refusal(seat2, R"(UPDATE "UstoyanProgress" SET "Question" = 41)"), QString());
    QVERIFY2(waitFor(QStringLiteral("вопрос 41 из 165")), qPrintable(seen));
    watching.kill();
    watching.waitForFinished();
    seat2.close();

    QProcess noServer;
    noServer.start(TestData::toolPath(), {QStringLiteral("session"), QDir::tempPath()});
    QVERIFY(noServer.waitForFinished(30'000));
    QCOMPARE(noServer.exitCode(), 1);
}

// The operator's program on the server: the start window's link opens the console, and a
// finished seat's line opens that seat's result in the profile and the protocol.
void SessionConsoleTest::consoleOpensFromTheProgram()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F", "I", "O", "CH", "DAT", "StoredBy", "Uuid") )"
                         R"(VALUES ('Зуев', 'Глеб', 'Олегович', '30517', current_date, 'seat01', 'result-of-seat01'), )"
                         R"(('Чужой', 'Пётр', 'Ильич', '30517', current_date, 'seat02', 'result-of-seat02'))"),
             QString());
    QSqlDatabase seat1 = loginAs(QStringLiteral("seat01"), folder.serverDatabase());
    QCOMPARE(refusal(seat1, R"(INSERT INTO "UstoyanProgress" ("F", "State", "Question", "ResultUuid") )"
                            R"(VALUES ('Зуев', 'stored', 165, 'result-of-seat01'))"),
             QString());
    seat1.close();
    folder.connectAs(QStringLiteral("psych"));
    MessageRecorder recorder;
    ProgramWindows program(folder.path());
    Form1 *start = windows().form1;
    start->show();
    QVERIFY(start->ConsoleLink->isVisible());
    // Right of the credit line, clear of it and of every button.
    QVERIFY(start->ConsoleLink->geometry().left() > start->Label1->geometry().right());
    for (const QWidget *button : {static_cast<QWidget *>(start->GuideButton), static_cast<QWidget *>(start->SpeedButton2)})
        QVERIFY(!start->ConsoleLink->geometry().intersects(button->geometry()));
    emit start->ConsoleLink->linkActivated(QStringLiteral("console"));
    SessionConsoleWindow *console = windows().console;
    QVERIFY(console && console->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(*console, "seat01"), QStringLiteral("результат записан"), 5000);
    // The operator's own computer is not listed while no examination runs there.
    QVERIFY(windows().progress && windows().progress->flush(5000));
    QVERIFY(lineOf(*console, "psych").isEmpty());
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "UstoyanProgress")").toInt(), 1);
    selectSeat(*console, "seat01");
    QVERIFY(console->OpenButton->isEnabled());
    click(console->OpenButton);
    QVERIFY2(windows().protocol && windows().protocol->isVisible(), qPrintable(recorder.texts().join("; ")));
    QVERIFY2(windows().protocol->PersonLabel->text().startsWith(QStringLiteral("Зуев Глеб Олегович")),
             qPrintable(windows().protocol->PersonLabel->text()));
    QCOMPARE(windows().form2->Table2->fieldText(ResultField::Uuid), QStringLiteral("result-of-seat01"));
    QCOMPARE(recorder.texts(), QStringList());
}

// One seat on its own file: the results window's entry opens a console that says the watching
// needs the server; the start window offers no link.
void SessionConsoleTest::onSqliteTheConsoleNeedsTheServer()
{
    ProgramFixture program;
    QVERIFY(!windows().form1->ConsoleLink->isVisibleTo(windows().form1));
    windows().form5->show();
    QAction *entry = windows().form5->ExportMenu->menu()->findChild<QAction *>(QStringLiteral("sessionConsoleAction"));
    QVERIFY(entry);
    entry->trigger();
    QVERIFY(windows().console && windows().console->isVisible());
    QVERIFY(windows().console->StatusLabel->text().startsWith(QStringLiteral("Ход группового обследования можно наблюдать, только")));
    QVERIFY(!windows().console->PdfButton->isEnabled());
    QCOMPARE(program.messages.texts(), QStringList());
}

// The printed list, read back by poppler: a line per seat with its start, last answer, state and
// marks, over as many pages as it needs.
void SessionConsoleTest::sessionListAsPdf()
{
    QList<SeatRow> rows;
    for (int seat = 1; seat <= 60; ++seat) {
        SeatRow row;
        row.seat = QStringLiteral("seat%1").arg(seat, 2, 10, QLatin1Char('0'));
        row.surname = QStringLiteral("Алексеев");
        row.firstName = QStringLiteral("Андрей");
        row.patronymic = QStringLiteral("Петрович");
        row.unit = QStringLiteral("12345");
        row.state = SeatState::Answering;
        row.question = 41;
        row.startedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 5));
        row.lastAnswerAt = QDateTime(QDate(2026, 12, 1), QTime(9, 17));
        row.sinceStartMs = 720'000;
        row.sinceAnswerMs = 1'000;
        row.sinceUpdateMs = seat == 2 ? 90'000 : 1'000;
        rows << row;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("session.pdf"));
    ViewDrawing::writePdf(SessionPage::document(rows, QDateTime(QDate(2026, 12, 1), QTime(9, 20)), 0, {}, {}), pdf);
    QCOMPARE(DocumentReaders::pdfPageCount(pdf), 2);
    const QString text = DocumentReaders::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("ХОД ГРУППОВОГО ОБСЛЕДОВАНИЯ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("По состоянию на 01.12.2026 09:20; мест: 60")));
    const QStringList lines = text.split(u'\n');
    const auto lineOfSeat = [&](const QString &seat) {
        for (const QString &line : lines)
            if (line.trimmed().startsWith(seat))
                return line.simplified();
        return QString();
    };
    QCOMPARE(lineOfSeat("seat01"), QStringLiteral("seat01 Алексеев Андрей Петрович, 12345 09:05 09:17 вопрос 41 из 165"));
    QCOMPARE(lineOfSeat("seat02"), QStringLiteral("seat02 Алексеев Андрей Петрович, 12345 09:05 09:17 вопрос 41 из 165 нет связи"));
    QCOMPARE(lineOfSeat("seat60").section(u' ', 0, 0), QStringLiteral("seat60"));
    QCOMPARE(text.count(QStringLiteral("Обследуемый")), 2); // the captions again on the second page
}

QTEST_MAIN(SessionConsoleTest)
#include "tst_sessionconsole.moc"
