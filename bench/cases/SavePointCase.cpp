// The save point after each answer: one answer written to the examination's journal, synchronised
// to disk, against a bare INSERT + commit of one row in a SQLite file of the same kind (write-ahead
// log, full synchronisation, held exclusively). And the step to the next question: the
// examination's own step (questions read once, nothing read per answer) against what the window
// did per answer before, a move of the question cursor and a read of the shown question.
#include "Samples.h"

#include "engine/Examination.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ExamJournal.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>

namespace {

const QString FloorConnection = QStringLiteral("bench-savepoint-floor");
constexpr int AnswersPerRound = 15;

void measureSavePoint(const CaseSetting &setting, const SampleLog &log)
{
    const QString folder = QDir(setting.scratch).filePath(QStringLiteral("journals"));
    QDir(folder).removeRecursively();
    ExamJournal::overrideFolderForTesting(folder);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<ExamJournal> journal = ExamJournal::begin(
        {{QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("1234"), QString()},
         QStringLiteral("bench"), QStringLiteral("bench"), QStringLiteral("bench"), QDateTime::currentDateTime(), uuid, 0});
    {
        const QString floorFile = QDir(folder).filePath(QStringLiteral("floor.sqlite"));
        QFile::remove(floorFile);
        QSqlDatabase db = openFloorDatabase(
            FloorConnection, floorFile,
            {QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), QStringLiteral("PRAGMA journal_mode=WAL"),
             QStringLiteral("PRAGMA synchronous=FULL"),
             QStringLiteral("CREATE TABLE Answer (Seq INTEGER PRIMARY KEY, Question INTEGER, Yes INTEGER, Ms INTEGER)")});
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO Answer (Question, Yes, Ms) VALUES (?, ?, ?)"));
        int question = 0;
        for (int round = 0; round < setting.rounds * AnswersPerRound; ++round) {
            ++question;
            log.ours("savepoint", elapsedMs([&] { journal->saveAnswer({question, question % 2 == 0, 1500}); }));
            log.floor("savepoint", elapsedMs([&] {
                insert.addBindValue(question);
                insert.addBindValue(question % 2);
                insert.addBindValue(1500);
                if (!insert.exec())
                    std::fprintf(stderr, "save point floor: %s\n", qPrintable(insert.lastError().text()));
            }));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(FloorConnection);
    journal->discard();
    ExamJournal::overrideFolderForTesting(QString());
}

void measureNextQuestion(const CaseSetting &setting, const SampleLog &log)
{
    TableCursor questions(Tables::Questions);
    questions.setLocation(setting.smallFolder);
    questions.open();
    TableCursor before(Tables::Questions);
    before.setLocation(setting.smallFolder);
    before.open();
    ScoreState scores;
    Examination examination(questions, scores);
    // One step takes a few microseconds, below the samples' resolution: each sample is a whole
    // examination's steps, timed together.
    for (int round = 0; round < setting.rounds; ++round) {
        examination.start();
        before.first();
        QString shown;
        log.ours("nextq", elapsedMs([&] {
            for (int answer = 0; answer < ScoringKey::QuestionCount - 1; ++answer) {
                examination.answer(ScoringKey::Answer::No, 1000);
                shown = examination.questionText();
            }
        }));
        log.floor("nextq", elapsedMs([&] {
            for (int answer = 0; answer < ScoringKey::QuestionCount - 1; ++answer) {
                before.fieldInteger(QuestionField::NumVopros);
                before.next();
                shown = before.fieldText(QuestionField::Vopros);
            }
        }));
        if (shown.isEmpty())
            std::fprintf(stderr, "next question: no text shown\n");
    }
}

} // namespace

void runSavePointCase(const CaseSetting &setting, const SampleLog &log)
{
    measureSavePoint(setting, log);
    measureNextQuestion(setting, log);
}
