// A seat of a group session on a server of the run's own: the statements the server receives for
// each step a user takes (counted from the server's own log of every statement), and the time of
// each step through a relay that delays every byte (bench/relay.py), as a multiple of one round
// trip over that relay.
//
//   bench-server-round-trips RELAY_SCRIPT DELAY_MS...
//
// Steps: the program's start until its main window is shown and idle; one examination taken to
// its end (statements: up to the insert, then the moving onto the new record and the results
// window's showing; time: the last answer until the results window shows); the results window
// shown again (one refresh); "Заключение" (the result cursor narrowed to the record and back).
// Prints "KEY ours VALUE" lines: server.statements.STEP (counts), then for each delay
// server.delayDMS.STEP (ratios to one round trip) and server.delayDMS.rtt (milliseconds).
#include "ServerBench.h"

#include "app/ErrorReporting.h"
#include "app/ExamRecovery.h"
#include "app/Windows.h"
#include "app/WindowSet.h"
#include "store/cursor/TableCursor.h"
#include "store/folder/DataFolder.h"
#include "ui/look/MessageBoxes.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit5.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

const QString Seat = QStringLiteral("bench_seat");

// The server's log, read from where the last look ended: statements of the program's sessions.
class StatementLog
{
public:
    explicit StatementLog(QString path)
        : m_path(std::move(path))
    {
        skip();
    }
    void skip() { m_offset = QFile(m_path).size(); }
    // Statements logged since the last look; each line is printed to stderr when `show` is set.
    int take(const char *step, bool show)
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        file.seek(m_offset);
        int count = 0;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (!line.startsWith("ustoyan|") || !(line.contains("LOG:  statement: ") || line.contains("LOG:  execute ")))
                continue;
            ++count;
            if (show)
                std::fprintf(stderr, "%s: %s", step, line.constData() + line.indexOf("LOG:") + 6);
        }
        m_offset = file.pos();
        return count;
    }

private:
    QString m_path;
    qint64 m_offset = 0;
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

using ServerBench::elapsedMs;

// The four steps of a seat, each timed and its statements counted.
struct Steps
{
    double startup = 0, post = 0, results = 0, conclusion = 0;
    int startupCount = 0, postCount = 0, resultsCount = 0, conclusionCount = 0;
};

Steps runSeat(const QString &folder, StatementLog &log, bool show)
{
    Steps steps;
    log.skip();
    DataFolder::overrideForTesting(folder);
    steps.startup = elapsedMs([] {
        WindowSet::create();
        windows().form1->show();
        ExamRecovery::offerWhenShown();
        QCoreApplication::processEvents();
    });
    settle();
    steps.startupCount = log.take("start-up", show);

    // An examination as the user takes it: the card filled in, every question answered; the last
    // answer stores the result and leads to the results window.
    Form1 *start = windows().form1;
    start->Edit1->setText(QStringLiteral("Фамилия"));
    start->Edit2->setText(QStringLiteral("Имя"));
    start->Edit3->setText(QStringLiteral("Отчество"));
    start->Edit4->setText(QStringLiteral("1234"));
    start->hide();
    Form2 *questions = windows().form2;
    questions->show();
    TableCursor::setBeforeRepositioning([&] { steps.postCount = log.take("post", show); });
    for (int clicks = 0; questions->isVisible() && clicks < 1000; ++clicks) {
        log.skip();
        steps.post = elapsedMs([&] {
            questions->SpeedButton1Click();
            QCoreApplication::processEvents();
        });
    }
    TableCursor::setBeforeRepositioning({});
    steps.resultsCount = log.take("moving onto the new record and the results window", show);

    // The results window shown again later: one refresh.
    steps.results = elapsedMs([] {
        windows().form5->hide();
        windows().form5->show();
        QCoreApplication::processEvents();
    });
    log.skip();

    TableCursor &results = *questions->Table2;
    // "Заключение": the result cursor narrowed to the current record while the preview is open.
    steps.conclusion = elapsedMs([&] {
        results.setFilterText(QStringLiteral("NN='%1'").arg(results.fieldText(QStringLiteral("NN"))));
        results.setFiltered(true);
        if (results.fieldText(QStringLiteral("F")).isEmpty())
            std::fprintf(stderr, "conclusion: the record was not found\n");
        results.setFiltered(false);
    });
    steps.conclusionCount = log.take("Заключение", show);

    windows().form5->hide();
    WindowSet::destroy();
    DataFolder::overrideForTesting(QString());
    return steps;
}

// One round trip over the same road: an empty statement on a connection of its own.
double roundTripMs(const QString &host, int port, const QString &database)
{
    double best = 1e9;
    {
        QSqlDatabase db = ServerBench::openDirectly(QStringLiteral("bench-rtt"), host, port, database, Seat);
        if (db.isOpen()) {
            QSqlQuery query(db);
            for (int i = 0; i < 7; ++i)
                best = std::min(best, elapsedMs([&] { query.exec(QStringLiteral(";")); }));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-rtt"));
    return best;
}

void print(const QString &key, double value)
{
    std::printf("%s ours %.3f\n", qPrintable(key), value);
}

} // namespace

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true); // the outbox and the journal of the run's own
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RELAY_SCRIPT [DELAY_MS...]\n", argv[0]);
        return 2;
    }
    const bool show = qEnvironmentVariableIsSet("BENCH_SHOW_STATEMENTS");
    MessageBoxes::setResponder([](const MessageBoxes::Request &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return request.yesNo ? MessageBoxes::Answer::No : MessageBoxes::Answer::Ok;
    });
    ErrorReporting::install();
    PostgresCluster *cluster = ServerBench::startedServer();
    if (!cluster)
        return 1;
    for (const char *sql : {"ALTER SYSTEM SET log_statement = 'all'", "ALTER SYSTEM SET log_line_prefix = '%a|'",
                            "SELECT pg_reload_conf()"})
        cluster->execute(QStringLiteral("postgres"), QString::fromLatin1(sql));
    QThread::msleep(300); // the server reads its settings again
    int status = 0;
    {
        EngineFolder folder(EngineFolder::Postgres, cluster);
        cluster->execute(folder.serverDatabase(), QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE ustoyan_seat").arg(Seat));
        folder.connectAs(Seat);
        StatementLog log(cluster->socketDir() + QStringLiteral("/server.log"));

        runSeat(folder.path(), log, false); // the first start settles the outbox and journal files
        const Steps counted = runSeat(folder.path(), log, show);
        print(QStringLiteral("server.statements.startup"), counted.startupCount);
        print(QStringLiteral("server.statements.post"), counted.postCount);
        // After an examination: the cursor moving onto the new record, then the window's showing.
        print(QStringLiteral("server.statements.results"), counted.resultsCount);
        print(QStringLiteral("server.statements.conclusion"), counted.conclusionCount);

        // The same steps through the relay, at each delay.
        for (int i = 2; i < argc; ++i) {
            const QString delay = QString::fromLocal8Bit(argv[i]);
            QProcess relay;
            relay.start(QStringLiteral("python3"),
                        {QString::fromLocal8Bit(argv[1]), delay,
                         cluster->socketDir() + QStringLiteral("/.s.PGSQL.%1").arg(cluster->port())});
            if (!relay.waitForReadyRead(10000)) {
                std::fprintf(stderr, "the relay did not start\n");
                status = 1;
                break;
            }
            const int port = relay.readLine().trimmed().toInt();
            {
                QSettings ini(folder.path() + QStringLiteral("/server.ini"), QSettings::IniFormat);
                ini.setValue(QStringLiteral("server/host"), QStringLiteral("127.0.0.1"));
                ini.setValue(QStringLiteral("server/port"), port);
            }
            const double rtt = roundTripMs(QStringLiteral("127.0.0.1"), port, folder.serverDatabase());
            QList<Steps> runs;
            for (int round = 0; round < 3; ++round)
                runs << runSeat(folder.path(), log, false);
            const auto medianOf = [&](double Steps::*field) {
                QList<double> values;
                for (const Steps &s : runs)
                    values << s.*field;
                std::sort(values.begin(), values.end());
                return values[values.size() / 2];
            };
            const QString key = QStringLiteral("server.delay%1ms.").arg(delay);
            print(key + QStringLiteral("rtt"), rtt);
            print(key + QStringLiteral("startup"), medianOf(&Steps::startup) / rtt);
            print(key + QStringLiteral("post"), medianOf(&Steps::post) / rtt);
            print(key + QStringLiteral("results"), medianOf(&Steps::results) / rtt);
            print(key + QStringLiteral("conclusion"), medianOf(&Steps::conclusion) / rtt);
            relay.kill();
            relay.waitForFinished();
            folder.connectAs(Seat);
        }
    }
    EngineRows::stopServer();
    return status;
}
