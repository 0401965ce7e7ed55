// Answers an examination through the program's own examination code over a data folder, then
// waits to be killed: the interrupted program of the recovery tests.
//   examinee FOLDER JOURNALS OUTBOX ANSWERS MODE
// MODE "wait": after ANSWERS answers, prints "ready" and waits; "stored": after all answers the
// result is stored, then "ready" and waits (its save points still on disk); "complete": the
// examination is finished as the question window finishes it, and the program ends. On a folder
// with a server the seat's progress goes to the server as the program sends it.
#include "AnswerPattern.h"
#include "engine/ExaminationSession.h"
#include "engine/ProgressReporter.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "store/folder/DataFolder.h"
#include "store/keeping/ExamJournal.h"
#include "store/keeping/ResultOutbox.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// Says so, then waits for the kill with everything still open (the progress on a group
// session's server taken by it first).
[[noreturn]] void waitToBeKilled(const ProgressReporter *progress)
{
    if (progress)
        progress->flush(10'000);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 6)
        return 2;
    const QString folder = arguments[1];
    const int answers = arguments[4].toInt();
    const QString mode = arguments[5];
    DataFolder::overrideForTesting(folder);
    ExamJournal::overrideFolderForTesting(arguments[2]);
    ResultOutbox::overridePathForTesting(arguments[3]);
    try {
        TableCursor questions(Tables::Questions);
        TableCursor results(Tables::Results);
        for (TableCursor *cursor : {&questions, &results}) {
            cursor->setLocation(folder);
            cursor->open();
        }
        ExaminationSession session(questions);
        // On a group session's server the seat tells its progress, as the program does.
        const std::unique_ptr<ProgressReporter> progress = ProgressReporter::forFolder(folder);
        if (progress)
            session.setProgressObserver([&] { progress->report(session.progress()); });
        if (!session.begin({QStringLiteral("Зуев"), QStringLiteral("Глеб"), QStringLiteral("Олегович"),
                            QStringLiteral("30517"), QStringLiteral("рядовой")},
                           DatabaseRef::current())
                 .isEmpty())
            return 3;
        for (int number = 1; number <= answers; ++number)
            session.answer(AnswerPattern::answerTo(number));
        RecordingOutcome outcome;
        if (mode == QLatin1String("stored") || mode == QLatin1String("complete")) {
            outcome = ResultRecorder::record(results, ResultOutbox::standard(), session.result());
            if (!outcome.stored)
                return 4;
        }
        if (mode == QLatin1String("complete")) {
            session.recorded(outcome);
            if (progress)
                progress->flush(10'000);
            return 0;
        }
        waitToBeKilled(progress.get());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 5;
    }
}
