// One examination's result posted to a PostgreSQL server through the program's result writer,
// as a seat of a group session stores it, against a bare INSERT of the same fields sent as one
// statement on a connection of its own to the same database. The test support starts a server
// of its own for the run.
//   bench-server-post ROUNDS
// prints "server.post ours MS" and "server.post floor MS" lines, one pair per round.
#include "ServerBench.h"

#include "store/cursor/TableCursor.h"
#include "store/keeping/ResultWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

namespace {

using ServerBench::elapsedMs;

QString protocol()
{
    QStringList answers;
    for (int question = 1; question <= 165; ++question)
        answers << QStringLiteral("%1%2").arg(question).arg(question % 2 ? QStringLiteral("Д") : QStringLiteral("Н"));
    return answers.join(QLatin1Char(' '));
}

PendingResult result(int round, const QString &answers)
{
    const QString uuid = QStringLiteral("bench-%1").arg(round);
    return {uuid,
            {{QStringLiteral("F"), QStringLiteral("Фамилия")}, {QStringLiteral("I"), QStringLiteral("Имя")},
             {QStringLiteral("O"), QStringLiteral("Отчество")}, {QStringLiteral("CH"), QStringLiteral("1234")},
             {QStringLiteral("DAT"), QDate(2026, 1, 15)}, {QStringLiteral("LOG"), 7}, {QStringLiteral("PR"), 51},
             {QStringLiteral("KP"), 16}, {QStringLiteral("MN"), 12}, {QStringLiteral("Leg4"), 79},
             {QStringLiteral("Answers"), answers}, {QStringLiteral("Uuid"), uuid}}};
}

void insertBareRow(QSqlDatabase &db, int round, const QString &answers)
{
    QSqlQuery insert(db);
    if (!insert.exec(QStringLiteral("INSERT INTO \"Result\" (\"F\", \"I\", \"O\", \"CH\", \"DAT\", \"LOG\", \"PR\", \"KP\", \"MN\", "
                                    "\"Leg4\", \"Answers\", \"Uuid\") VALUES ('Фамилия', 'Имя', 'Отчество', '1234', "
                                    "'2026-01-15', 7, 51, 16, 12, 79, '%1', 'floor-%2')")
                         .arg(answers)
                         .arg(round)))
        std::fprintf(stderr, "server floor: %s\n", qPrintable(insert.lastError().text()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 51;
    PostgresCluster *cluster = ServerBench::startedServer();
    if (!cluster)
        return 1;
    int status = 0;
    {
        EngineFolder folder(EngineFolder::Postgres, cluster);
        auto results = openCursor(folder, QStringLiteral("Result"));
        QSqlDatabase db = ServerBench::openDirectly(QStringLiteral("bench-floor"), cluster->socketDir(), cluster->port(),
                                                    folder.serverDatabase(), PostgresCluster::superuser());
        if (!db.isOpen())
            return 1;
        QSqlQuery(db).exec(QStringLiteral("SET synchronous_commit = on"));
        const QString answers = protocol();
        for (int round = 0; round < rounds; ++round) {
            bool stored = false;
            const double ours = elapsedMs([&] { stored = ResultWriter::write(*results, result(round, answers)); });
            if (!stored) {
                std::fprintf(stderr, "round %d: the result was not stored\n", round);
                status = 1;
            }
            const double floor = elapsedMs([&] { insertBareRow(db, round, answers); });
            std::printf("server.post ours %.3f\nserver.post floor %.3f\n", ours, floor);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-floor"));
    EngineRows::stopServer();
    return status;
}
