// The benchmark's in-process cases over the program's own libraries, each alternating with its
// floor round by round:
//   bench-cases MILLION_FOLDER SMALL_FOLDER SCRATCH_FOLDER ROUNDS [CASE...]
// Named cases (results, conclusion, pdf, store, savepoint) run alone, for a profiler.
#include "Samples.h"

#include "app/ErrorReporting.h"
#include "store/folder/DataFolder.h"
#include "ui/look/MessageBoxes.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s MILLION_FOLDER SMALL_FOLDER SCRATCH_FOLDER ROUNDS [CASE...]\n", argv[0]);
        return 2;
    }
    const CaseSetting setting{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                              QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]).toInt()};
    // A message box would stop the run: each is answered at once and written out.
    MessageBoxes::setResponder([](const MessageBoxes::Request &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return request.yesNo ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::Ok;
    });
    ErrorReporting::install();
    QStringList named;
    for (int i = 5; i < argc; ++i)
        named << QString::fromLocal8Bit(argv[i]);
    const SampleLog log;
    const std::pair<const char *, void (*)(const CaseSetting &, const SampleLog &)> cases[] = {
        {"results", runResultsWindowCase}, {"conclusion", runConclusionCursorCase}, {"pdf", runConclusionPdfCase},
        {"store", runStoreCase},           {"savepoint", runSavePointCase},
    };
    for (const auto &[name, run] : cases)
        if (named.isEmpty() || named.contains(QLatin1String(name)))
            run(setting, log);
    return 0;
}
