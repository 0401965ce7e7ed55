// The benchmark's in-process cases over the program's own libraries, each alternating with its
// floor round by round:
//   bench-cases MILLION_FOLDER SMALL_FOLDER SCRATCH_FOLDER ROUNDS
#include "Samples.h"

#include "app/ErrorReporting.h"
#include "store/folder/DataFolder.h"
#include "ui/MessageBoxes.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s MILLION_FOLDER SMALL_FOLDER SCRATCH_FOLDER ROUNDS\n", argv[0]);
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
    const SampleLog log;
    runResultsWindowCase(setting, log);
    runConclusionCursorCase(setting, log);
    runConclusionPdfCase(setting, log);
    runStoreCase(setting, log);
    runSavePointCase(setting, log);
    return 0;
}
