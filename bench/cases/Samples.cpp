#include "Samples.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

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

QSqlDatabase openFloorDatabase(const QString &connection, const QString &file, const QStringList &statements)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    db.open();
    QSqlQuery query(db);
    for (const QString &sql : statements)
        if (!query.exec(sql))
            std::fprintf(stderr, "%s: %s\n", qPrintable(connection), qPrintable(query.lastError().text()));
    return db;
}
