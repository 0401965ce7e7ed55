#include "Samples.h"

#include <QElapsedTimer>

#include <algorithm>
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

double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}
