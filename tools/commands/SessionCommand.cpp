// session: the group session's progress as the console shows it, a line per seat; with --watch
// a new table at every change, until interrupted.
#include "engine/SessionRows.h"
#include "engine/SessionWatcher.h"
#include "store/database/server/ServerConnection.h"
#include "store/database/server/ServerSettings.h"
#include "tools/Tool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

namespace {

// Reads the seats' rows from a server database and prints them as an aligned text table, once or
// again and again. session() gives up on a folder from which no server settings can be read.
// Otherwise it either reads the rows through its own connection and prints one table, or hands
// over to watch(), where a SessionWatcher delivers the rows by signal and a new table is printed
// only if something besides the running times has changed. Both paths share table() and print().
const QString NoServer = QStringLiteral("в папке %1 нет файла server.ini: ход группового обследования есть только на сервере.");

// The table with its columns aligned, headings first.
QString table(const QList<SeatRow> &rows, const SessionSettings &settings, const CarelessnessThresholds &thresholds)
{
    QList<QStringList> lines{SessionRows::headings()};
    for (const SeatRow &row : rows)
        lines << SessionRows::texts(row, 0, settings, thresholds);
    // The headings set the number of columns, so a row must not have more cells than they do.
    QList<qsizetype> widths(lines.first().size(), 0);
    for (const QStringList &line : lines)
        for (qsizetype column = 0; column < line.size(); ++column)
            widths[column] = qMax(widths[column], line[column].size());
    QString text;
    for (const QStringList &line : lines) {
        QStringList cells;
        // The last cell gets no padding. With widths 3 and 5, the cells "7" and "ab" are joined
        // with four spaces between them, two of padding and two of separator.
        for (qsizetype column = 0; column < line.size(); ++column)
            cells << (column + 1 < line.size() ? line[column].leftJustified(widths[column]) : line[column]);
        text += cells.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    }
    if (rows.isEmpty())
        text += QStringLiteral("(ни одно место ещё не сообщило о себе)\n");
    return text;
}

void print(const QString &text)
{
    QTextStream(stdout) << text;
    std::fflush(stdout);
}

// A line without the times that only grow: what a change is.
SeatRow withoutAges(SeatRow row)
{
    // The parameter is a copy, so the caller's row keeps its times for the printed table.
    row.sinceStartMs.reset();
    row.sinceAnswerMs.reset();
    row.sinceUpdateMs = 0;
    return row;
}

int watch(const ServerSettings &server, const SessionSettings &settings, const CarelessnessThresholds &thresholds)
{
    SessionWatcher watcher(server);
    QList<SeatRow> shown;
    // An empty first reading equals the initially empty list; without this flag a session with no
    // seats would print nothing at the start.
    bool first = true;
    QObject::connect(&watcher, &SessionWatcher::rowsRead, &watcher, [&](const QList<SeatRow> &rows) {
        QList<SeatRow> steady;
        for (const SeatRow &row : rows)
            steady << withoutAges(row);
        if (!first && steady == shown)
            return;
        first = false;
        shown = steady;
        print(QStringLiteral("— %1 —\n").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")))
              + table(rows, settings, thresholds));
    });
    QObject::connect(&watcher, &SessionWatcher::connectionLost, &watcher,
                     [](const QString &reason) { print(reason + QLatin1Char('\n')); });
    QObject::connect(&watcher, &SessionWatcher::connected, &watcher,
                     [] { print(QStringLiteral("Связь с сервером восстановлена.\n")); });
    // The first handler holds references to the locals and arguments of this function, which stay
    // alive because exec() returns only when the event loop ends.
    return QCoreApplication::exec();
}

} // namespace

namespace Commands {

int session(const CommandLine &line)
{
    const QString folder = line.argument(0);
    const std::optional<ServerSettings> server = ServerSettings::read(folder);
    if (!server)
        return Tool::fail(NoServer.arg(folder));
    const SessionSettings settings = SessionSettings::standard();
    const CarelessnessThresholds thresholds = CarelessnessThresholds::standard();
    if (line.isSet(QStringLiteral("--watch")))
        return watch(*server, settings, thresholds);
    ServerConnection connection(folder, QStringLiteral("session"));
    print(table(SessionRows::read(connection.database()), settings, thresholds));
    return 0;
}

} // namespace Commands
