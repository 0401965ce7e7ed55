// One export of a data folder's results through the program's own export, as the results window
// and the data tool make it; prints the process's peak memory in KiB when done:
//   bench-export FOLDER FILE        (the file's extension chooses CSV, XLSX, SAV or DTA)
// bench/run.sh times the whole process from outside, as it times sqlite3 writing the same rows.
#include "PeakMemory.h"
#include "report/export/ResultExport.h"
#include "store/base/StoreError.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER FILE\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const std::optional<ResultExport::Format> format = ResultExport::formatOf(file);
    if (!format) {
        std::fprintf(stderr, "%s: not a .csv, .xlsx, .sav or .dta file\n", argv[2]);
        return 2;
    }
    try {
        ResultExport::write(folder, file, *format, ResultFilter{});
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("%ld\n", peakMemoryKib());
    return 0;
}
