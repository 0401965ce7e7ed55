#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The measured samples of the in-process cases, one line each on standard output:
// "KEY ours|floor MILLISECONDS", read by bench/run.sh into its table.
class SampleLog
{
public:
    void ours(const QString &key, double ms) const { write(key, "ours", ms); }
    void floor(const QString &key, double ms) const { write(key, "floor", ms); }

private:
    static void write(const QString &key, const char *side, double ms);
};

// Wall time of one call, in milliseconds.
double elapsedMs(const std::function<void()> &work);
// The median of a few samples.
double median(QList<double> samples);

// A floor's own connection named `connection` to the SQLite file `file`, with `statements` run on
// it first (a failing one is written out).
QSqlDatabase openFloorDatabase(const QString &connection, const QString &file, const QStringList &statements);

// Where the cases work and how often each is repeated.
struct CaseSetting
{
    QString millionFolder; // a data folder with 1,000,000 results (ends with '/')
    QString smallFolder;   // a data folder with a single result (ends with '/')
    QString scratch;       // a folder for output files
    int rounds = 7;
};

void runResultsWindowCase(const CaseSetting &setting, const SampleLog &log);
void runConclusionCursorCase(const CaseSetting &setting, const SampleLog &log);
void runConclusionPdfCase(const CaseSetting &setting, const SampleLog &log);
void runStoreCase(const CaseSetting &setting, const SampleLog &log);
void runSavePointCase(const CaseSetting &setting, const SampleLog &log);
