#include "Samples.h"

#include <QElapsedTimer>

#include <cstdio>

void SampleLog::write(const QString &key, const char *side, double ms)
{
    std::printf("%s %s %.3f\n", qPrintable(key), side, ms);
    std::fflush(stdout);
}

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}
