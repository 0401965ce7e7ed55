// One examination stored as the question window stores it (the outbox, empty here, delivered
// first, then the record through the result cursor, durable commit included), in the database of
// 1,000,000 results; against a bare INSERT of one row of the same fields with its commit, on a
// connection of its own to the same file with the same durability settings.
#include "Samples.h"

#include "engine/ResultRecorder.h"
#include "store/cursor/TableCursor.h"
#include "store/files/DatabaseFile.h"
#include "store/keeping/ResultOutbox.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

const QString FloorConnection = QStringLiteral("bench-floor");

ScoreState finishedScores()
{
    ScoreState scores;
    for (int question = 1; question <= ScoringKey::QuestionCount; question += 2)
        scores.scoreAnswer(question, ScoringKey::Answer::Yes);
    scores.finish();
    return scores;
}

void insertBareRow(QSqlDatabase &db, const QString &protocol)
{
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO Result (F, I, O, CH, PRIM, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, "
        "KPSten, MNSten, Answers) VALUES ('Фамилия', 'Имя', 'Отчество', '1234', '', '2026-01-15', "
        "7, 51, 16, 12, 79, 3, 2, 3, 5, 6, ?)"));
    insert.addBindValue(protocol);
    if (!insert.exec())
        std::fprintf(stderr, "store floor: %s\n", qPrintable(insert.lastError().text()));
}

} // namespace

void runStoreCase(const CaseSetting &setting, const SampleLog &log)
{
    const QString databaseFile = DatabaseFile::in(setting.millionFolder);
    TableCursor results(QStringLiteral("Result"));
    results.setLocation(setting.millionFolder);
    results.open();
    {
        QSqlDatabase db = openFloorDatabase(FloorConnection, databaseFile,
                                            {QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("PRAGMA synchronous=FULL")});

        const ScoreState scores = finishedScores();
        const ExamineeCard card{QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                QStringLiteral("1234"), QString()};
        QStringList answers;
        for (int question = 1; question <= ScoringKey::QuestionCount; ++question)
            answers << QStringLiteral("%1%2").arg(question).arg(question % 2 ? QStringLiteral("Д") : QStringLiteral("Н"));
        const QString protocol = answers.join(QLatin1Char(' '));
        const ResultOutbox outbox(QDir(setting.scratch).filePath(QStringLiteral("outbox.sqlite")));

        for (int round = 0; round < setting.rounds; ++round) {
            RecordingOutcome outcome;
            log.ours("store", elapsedMs([&] {
                // As the question window stores it: without waiting for a lock (two statements more).
                outcome = ResultRecorder::recordWithoutWaiting(
                    results, outbox, ResultRecorder::compose(card, scores, protocol, QDate(2026, 1, 15)));
            }));
            if (!outcome.stored)
                std::fprintf(stderr, "the examination was not stored: %s\n", qPrintable(outcome.error));
            log.floor("store", elapsedMs([&] { insertBareRow(db, protocol); }));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(FloorConnection);
}
