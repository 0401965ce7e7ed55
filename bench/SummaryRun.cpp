// One unit summary of a data folder's results through the program's own queries, as the summary
// window and the data tool make it (with --for-commander, the commander's, its small counts
// withheld); prints the number examined:
//   bench-summary FOLDER [--for-commander]
// bench/run.sh times the whole process from outside, as it times sqlite3 running the same
// aggregation.
#include "store/base/StoreError.h"
#include "store/views/CommanderSummary.h"
#include "store/views/ResultViews.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const bool commander = argc == 3 && std::strcmp(argv[2], "--for-commander") == 0;
    if (argc != 2 && !commander) {
        std::fprintf(stderr, "usage: %s FOLDER [--for-commander]\n", argv[0]);
        return 2;
    }
    try {
        HeldDatabase db(QString::fromLocal8Bit(argv[1]));
        const UnitSummary summary = ResultViews::summary(*db, {});
        if (commander) {
            const CommanderSummary withheld = CommanderSummary::of(summary);
            std::printf("%s\n", withheld.examinedHidden ? "<5" : std::to_string(summary.examined).c_str());
        } else {
            std::printf("%lld\n", static_cast<long long>(summary.examined));
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
