#pragma once

#include "report/export/ExportColumns.h"
#include "store/transfer/ResultFilter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The results of a data folder written to a spreadsheet or a statistics program's file, with the
// item-level answers.
namespace ResultExport {

enum class Format { Csv, Xlsx, Sav, Dta };

// The format a file name asks for by its extension (.csv, .xlsx, .sav or .dta, any letter case).
std::optional<Format> formatOf(const QString &file);
// The extension of a format, without the dot.
QString extensionOf(Format format);

// Told how many results are written out of how many: once before the first (none written yet),
// then now and then, and at the end; returning false cancels (except at the end). It is called
// while no read of the database is active, so it may let the program's events run.
using Progress = std::function<bool(qint64 written, qint64 total)>;

struct Outcome
{
    bool completed = false; // false: cancelled (by the user or a request to end the program), no file left
    qint64 written = 0;
    QStringList notes; // what the user should know besides: unfinished files of others left beside it
};

// Counts what a writer has written and tells `progress` before the first row, between the
// reader's chunks and at the end.
class ProgressCount
{
public:
    ProgressCount(const Progress &progress, qint64 total);

    void step() { ++m_done; }
    // Tells the callback; false when it cancels or the program is asked to end (StopRequest).
    bool report() const;
    // Whether the program was asked to end: the file is not to be completed.
    static bool stopRequested();
    // The last report, once the file is complete; the outcome to return.
    Outcome finish() const;
    Outcome cancelled() const { return {false, m_done, {}}; }
    qint64 done() const { return m_done; }

private:
    const Progress &m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

// Writes the results of `folder` that pass `filter` to `file`, read forward only and streamed
// out. The file appears only when complete (an existing one is replaced then); on a failure, a
// cancel or a request to end the program (between two chunks, and before completing) nothing is left. Raises StoreError with a one-line Russian text.
// `options` adds columns to the default ones (the time of each answer).
Outcome write(const QString &folder, const QString &file, Format format, const ResultFilter &filter,
              const Progress &progress = {}, const ExportOptions &options = {});

} // namespace ResultExport
