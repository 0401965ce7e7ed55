// A group session under load on a PostgreSQL server of the run's own: SEATS simulated seats,
// each a process of its own logged in as its own seat, answering once a second for SECONDS and
// sending its progress through the program's own reporter (the statement the program sends); a
// console watching through the program's own watcher. Measured:
// - the console's lag from a seat's answer to the reading that shows it (a reading that shows a
//   later question shows the earlier ones too);
// - the statements per answer at a seat: the reporter's own count and the server's count of
//   rows inserted and updated in the progress table;
// - the step to the next question with the progress reported against the same step without it
//   (an examination's 164 steps timed together, without save points, as in the "nextq" case);
// - the server's own time per statement (pg_stat_statements is not needed: the total time of
//   the seats' sessions is read from pg_stat_database's active time, PostgreSQL 14 and later).
//   bench-session-load SEATS SECONDS ROUNDS
// prints "session.lag.median ours MS", "session.lag.p99 ours MS", "session.statements ours N",
// "session.nextq ours|floor MS" lines and, on the standard error, the figures for the report.
//   bench-session-load --seat HOST PORT DATABASE USER SECONDS
// is one seat: it prints "sent QUESTION EPOCH_MS" per answer and "statements N" at its end.
#include "ServerBench.h"

#include "engine/ExaminationSession.h"
#include "engine/ProgressReporter.h"
#include "engine/SessionWatcher.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ExamJournal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

qint64 epochMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

ServerSettings settingsFor(const QString &host, int port, const QString &database, const QString &user)
{
    ServerSettings settings;
    settings.host = host;
    settings.port = port;
    settings.database = database;
    settings.user = user;
    settings.sslMode = QStringLiteral("disable");
    return settings;
}

// One simulated seat: an answer a second, reported as the program reports it.
int runSeat(const QStringList &arguments)
{
    const ServerSettings settings = settingsFor(arguments[0], arguments[1].toInt(), arguments[2], arguments[3]);
    const int seconds = arguments[4].toInt();
    ProgressReporter reporter(settings, CarelessnessThresholds{});
    SeatProgress progress;
    progress.state = SeatState::Answering;
    progress.surname = arguments[3];
    progress.startedAt = SeatProgress::clock();
    const qint64 start = epochMs();
    for (int answer = 1; answer <= seconds; ++answer) {
        const qint64 due = start + qint64(answer) * 1000;
        if (const qint64 wait = due - epochMs(); wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
        progress.answers.add(answer, answer % 3 ? ScoringKey::Answer::Yes : ScoringKey::Answer::No);
        progress.answerTimes.push_back(1000);
        progress.question = answer + 1;
        progress.lastAnswerAt = SeatProgress::clock();
        std::printf("sent %d %lld\n", progress.question, static_cast<long long>(epochMs()));
        std::fflush(stdout);
        reporter.report(progress);
    }
    reporter.flush(10'000);
    std::printf("statements %d\n", reporter.statementsSent());
    std::fflush(stdout);
    return 0;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(share * double(values.size() - 1) + 0.5));
    return values[index];
}

// The console's first sight of each question of each seat: seat -> question -> epoch ms.
using Sightings = QHash<QString, std::map<int, qint64>>;

// An examination's 164 steps to the next question with the progress reported (no save points:
// they are the same with or without it), against the floor of the "nextq" row: a question
// cursor's move and read of the shown question. The same steps without the progress go to the
// standard error.
void measureNextQuestion(const QString &folder, ProgressReporter &reporter, int rounds)
{
    ExamJournal::overrideFolderForTesting(QStringLiteral("/proc/ustoyan-no-journals")); // no save points
    TableCursor questions(Tables::Questions);
    questions.setLocation(folder);
    questions.open();
    TableCursor before(Tables::Questions);
    before.setLocation(folder);
    before.open();
    const auto examination = [&](bool reported) {
        ExaminationSession session(questions);
        // As the question window hands it on: after the step, when the event loop is idle.
        QTimer handOn;
        handOn.setSingleShot(true);
        handOn.setInterval(0);
        QObject::connect(&handOn, &QTimer::timeout, [&] { reporter.report(session.progress()); });
        if (reported)
            session.setProgressObserver([&handOn] {
                if (!handOn.isActive())
                    handOn.start();
            });
        session.begin({QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("1234"), {}},
                      {QStringLiteral("bench"), QStringLiteral("bench")});
        QString shown;
        const double ms = ServerBench::elapsedMs([&] {
            for (int answer = 1; answer < ScoringKey::QuestionCount; ++answer) {
                session.answer(answer % 2 ? ScoringKey::Answer::Yes : ScoringKey::Answer::No);
                shown = session.examination().questionText();
            }
        });
        QCoreApplication::processEvents(); // handed on, as the window's event loop does
        QThread::msleep(50);               // the reporter's thread done with it, as between two answers
        return ms;
    };
    std::vector<double> without;
    for (int round = 0; round < rounds; ++round) {
        std::printf("session.nextq ours %.4f\n", examination(true));
        without.push_back(examination(false));
        before.first();
        QString shown;
        std::printf("session.nextq floor %.4f\n", ServerBench::elapsedMs([&] {
                        for (int answer = 0; answer < ScoringKey::QuestionCount - 1; ++answer) {
                            before.fieldInteger(QuestionField::NumVopros);
                            before.next();
                            shown = before.fieldText(QuestionField::Vopros);
                        }
                    }));
    }
    std::fprintf(stderr, "session: the next question without the progress reported, 164 steps: median %.4f ms\n",
                 percentile(without, 0.5));
    ExamJournal::overrideFolderForTesting(QString());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--seat") && arguments.size() == 6)
        return runSeat(arguments.mid(1));
    const int seats = arguments.value(0, QStringLiteral("30")).toInt();
    const int seconds = arguments.value(1, QStringLiteral("180")).toInt();
    const int rounds = arguments.value(2, QStringLiteral("11")).toInt();
    PostgresCluster *cluster = ServerBench::startedServer();
    if (!cluster)
        return 1;
    EngineFolder folder(EngineFolder::Postgres, cluster);
    const QString database = folder.serverDatabase();
    for (int seat = 1; seat <= seats; ++seat)
        cluster->execute(QStringLiteral("postgres"),
                         QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'bseat%1') THEN "
                                        "CREATE ROLE bseat%1 LOGIN IN ROLE ustoyan_seat; END IF; END $$")
                             .arg(seat, 2, 10, QLatin1Char('0')));

    // The console, as an operator's window watches.
    const ServerSettings console = settingsFor(cluster->socketDir(), cluster->port(), database, PostgresCluster::superuser());
    Sightings seen;
    int readings = 0;
    SessionWatcher watcher(console);
    QObject::connect(&watcher, &SessionWatcher::rowsRead, &watcher, [&](const QList<SeatRow> &rows) {
        const qint64 now = epochMs();
        ++readings;
        for (const SeatRow &row : rows) {
            std::map<int, qint64> &questions = seen[row.seat];
            if (!questions.count(row.question))
                questions[row.question] = now;
        }
    });

    // The seats, started together.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int seat = 1; seat <= seats; ++seat) {
        auto process = std::make_unique<QProcess>();
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--seat"), cluster->socketDir(), QString::number(cluster->port()), database,
                        QStringLiteral("bseat%1").arg(seat, 2, 10, QLatin1Char('0')), QString::number(seconds)});
        processes.push_back(std::move(process));
    }
    QElapsedTimer wall;
    wall.start();
    while (std::any_of(processes.begin(), processes.end(), [](const auto &p) { return p->state() != QProcess::NotRunning; })
           && wall.elapsed() < (seconds + 60) * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);

    std::vector<double> lags;
    long long sentStatements = 0;
    int answers = 0;
    for (int seat = 1; seat <= seats; ++seat) {
        const QString name = QStringLiteral("bseat%1").arg(seat, 2, 10, QLatin1Char('0'));
        const QStringList lines = QString::fromUtf8(processes[seat - 1]->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const std::map<int, qint64> &sightings = seen[name];
        for (const QString &line : lines) {
            const QStringList words = line.split(u' ');
            if (words.value(0) == QLatin1String("statements")) {
                sentStatements += words.value(1).toLongLong();
                continue;
            }
            ++answers;
            const int question = words.value(1).toInt();
            const qint64 sentAt = words.value(2).toLongLong();
            const auto shown = sightings.lower_bound(question); // this question or a later one
            if (shown == sightings.end()) {
                std::fprintf(stderr, "%s: question %d never shown\n", qPrintable(name), question);
                lags.push_back(1e9);
                continue;
            }
            lags.push_back(double(std::max<qint64>(0, shown->second - sentAt)));
        }
    }
    QSqlDatabase db = ServerBench::openDirectly(QStringLiteral("bench-session-count"), cluster->socketDir(), cluster->port(),
                                                database, PostgresCluster::superuser());
    QSqlQuery counted(db);
    counted.exec(QStringLiteral("SELECT coalesce(n_tup_ins + n_tup_upd, 0) FROM pg_stat_user_tables WHERE relname = 'UstoyanProgress'"));
    QThread::msleep(600); // the statistics reach the view within half a second
    counted.exec(QStringLiteral("SELECT pg_stat_clear_snapshot(), coalesce(n_tup_ins + n_tup_upd, 0) FROM pg_stat_user_tables "
                                "WHERE relname = 'UstoyanProgress'"));
    const long long serverRows = counted.next() ? counted.value(1).toLongLong() : -1;
    QSqlQuery busy(db);
    busy.exec(QStringLiteral("SELECT sum(active_time) FROM pg_stat_database"));
    const double activeMs = busy.next() ? busy.value(0).toDouble() : -1;

    const double median = percentile(lags, 0.5);
    const double p99 = percentile(lags, 0.99);
    std::printf("session.lag.median ours %.1f\n", median);
    std::printf("session.lag.p99 ours %.1f\n", p99);
    std::printf("session.statements ours %.3f\n", answers ? double(serverRows) / answers : -1);
    std::fprintf(stderr,
                 "session: %d seats x %d s: %d answers, %zu lags, median %.1f ms, 99th %.1f ms, max %.1f ms; "
                 "%d console readings; statements: %lld sent by the seats, %lld rows written on the server "
                 "(%.3f per answer); server busy %.0f ms in all (%.3f ms per statement)\n",
                 seats, seconds, answers, lags.size(), median, p99, percentile(lags, 1.0), readings, sentStatements, serverRows,
                 answers ? double(serverRows) / answers : -1.0, activeMs, serverRows > 0 ? activeMs / double(serverRows) : -1.0);
    std::fflush(stdout);

    {
        ProgressReporter reporter(settingsFor(cluster->socketDir(), cluster->port(), database, QStringLiteral("bseat01")),
                                  CarelessnessThresholds{});
        measureNextQuestion(folder.path(), reporter, rounds);
    }
    std::fflush(stdout);
    return 0;
}
