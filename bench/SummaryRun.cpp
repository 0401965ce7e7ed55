// One unit summary of a data folder's results through the program's own queries, as the summary
// window and the data tool make it; prints the number examined:
//   bench-summary FOLDER
// bench/run.sh times the whole process from outside, as it times sqlite3 running the same
// aggregation.
#include "store/base/StoreError.h"
#include "store/views/ResultViews.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        HeldDatabase db(QString::fromLocal8Bit(argv[1]));
        const UnitSummary summary = ResultViews::summary(*db, {});
        std::printf("%lld\n", static_cast<long long>(summary.examined));
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
