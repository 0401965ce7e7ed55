// The follow-up's cases, in one process over the program's own libraries; prints sample lines
// ("KEY ours|floor VALUE", milliseconds) for bench/run.sh:
//   bench-follow-up MILLION_FOLDER EMPTY_FOLDER SCRATCH_FOLDER ROUNDS
// - attention.open: the first screen of «Требуют внимания» over every result, newest first, as
//   the lists' window reads it; the floor is the same read over an empty table.
// - followup.record: one follow-up recorded (checked, stored durably); the floor is a bare INSERT
//   with its commit into a table of the same shape on the same connection.
#include "engine/FollowUp.h"
#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/views/AttentionViews.h"
#include "store/views/ResultViews.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>

namespace {

constexpr int FirstScreen = 40;
constexpr int InsertsPerRound = 20;

double firstScreenMs(const QString &folder)
{
    HeldDatabase db(folder);
    const AttentionCriteria criteria;
    AttentionViews::waiting(*db, criteria, {}, FirstScreen); // the connection's first use aside
    QElapsedTimer timer;
    timer.start();
    const QList<AttentionEntry> shown = AttentionViews::waiting(*db, criteria, {}, FirstScreen);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (shown.size() > FirstScreen)
        std::fprintf(stderr, "more rows than a screen\n");
    return ms;
}

double recordMs(Database &db, const QString &resultUuid)
{
    FollowUpRecording::Request request;
    request.resultUuid = resultUuid;
    request.talkDate = QDate::currentDate();
    request.decision = FollowUpDecision::Observation;
    request.note = QStringLiteral("беседа");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < InsertsPerRound; ++i)
        FollowUpRecording::record(db, request);
    return double(timer.nsecsElapsed()) / 1e6 / InsertsPerRound;
}

double bareInsertMs(Database &db)
{
    QSqlQuery query(db.connection());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS BareFollowUp (Id INTEGER PRIMARY KEY AUTOINCREMENT, Uuid TEXT "
                              "NOT NULL UNIQUE, ResultUuid TEXT NOT NULL, TalkDate TEXT NOT NULL, Decision INTEGER NOT NULL, "
                              "DueDate TEXT, Note TEXT, RecordedBy TEXT, RecordedAt TEXT)"));
    query.prepare(QStringLiteral("INSERT INTO BareFollowUp (Uuid, ResultUuid, TalkDate, Decision, DueDate, Note, RecordedBy, "
                                 "RecordedAt) VALUES (?, ?, ?, ?, NULL, ?, ?, ?)"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < InsertsPerRound; ++i) {
        query.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
        query.addBindValue(QStringLiteral("u"));
        query.addBindValue(QDate::currentDate().toString(Qt::ISODate));
        query.addBindValue(2);
        query.addBindValue(QStringLiteral("беседа"));
        query.addBindValue(QStringLiteral("bench"));
        query.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
        query.exec();
    }
    return double(timer.nsecsElapsed()) / 1e6 / InsertsPerRound;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s MILLION_FOLDER EMPTY_FOLDER SCRATCH_FOLDER ROUNDS\n", argv[0]);
        return 2;
    }
    const QString million = QString::fromLocal8Bit(argv[1]);
    const QString empty = QString::fromLocal8Bit(argv[2]);
    const QString scratch = QString::fromLocal8Bit(argv[3]);
    const int rounds = std::atoi(argv[4]);
    try {
        for (int round = 0; round < rounds; ++round) {
            std::printf("attention.open ours %.3f\n", firstScreenMs(million));
            std::printf("attention.open floor %.3f\n", firstScreenMs(empty));
        }
        HeldDatabase db(scratch);
        for (int round = 0; round < rounds; ++round) {
            std::printf("followup.record ours %.3f\n", recordMs(*db, QStringLiteral("bench-result")));
            std::printf("followup.record floor %.3f\n", bareInsertMs(*db));
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
