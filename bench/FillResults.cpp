// Fills a data folder's result table with generated records, the same way the tests do:
//   bench-fill FOLDER COUNT
#include "DataFolder.h"
#include "SqlHelpers.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT\n", argv[0]);
        return 2;
    }
    SqlHelpers::fillResults(DataFolder::databaseFile(QString::fromLocal8Bit(argv[1])), std::atoi(argv[2]));
    return 0;
}
