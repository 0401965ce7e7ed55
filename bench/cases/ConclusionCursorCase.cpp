// "Заключение" on the last of 1,000,000 results: the result cursor restricted to that record and
// ready to be read; against the sqlite3 program looking up the same NN, less the start of
// sqlite3 itself (timed on an empty statement).
#include "Samples.h"

#include "store/cursor/TableCursor.h"
#include "store/files/DatabaseFile.h"

#include <QProcess>

#include <cstdio>

namespace {

// An empty statement: sqlite3 given no statement at all reads its input instead, which costs more.
const QString EmptyQuery = QStringLiteral(";");

double sqliteMs(const QString &databaseFile, const QString &sql)
{
    QProcess sqlite;
    sqlite.setStandardInputFile(QProcess::nullDevice());
    return elapsedMs([&] {
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), databaseFile, sql});
        sqlite.waitForFinished(-1);
    });
}

} // namespace

void runConclusionCursorCase(const CaseSetting &setting, const SampleLog &log)
{
    TableCursor results(QStringLiteral("Result"));
    results.setLocation(setting.millionFolder);
    results.open();
    results.moveTo(results.recordCount() - 1);
    const QString number = results.fieldText(QStringLiteral("NN"));
    const QString databaseFile = DatabaseFile::in(setting.millionFolder);
    const QString lookup = QStringLiteral("SELECT * FROM Result WHERE NN = %1").arg(number);

    // Both sides take well under a millisecond, far less than the start of a process and its
    // variation, so each round takes the median of several tries of each before subtracting.
    constexpr int Tries = 15;
    for (int round = 0; round < setting.rounds; ++round) {
        QList<double> ours, lookups, starts;
        for (int attempt = 0; attempt < Tries; ++attempt) {
            QString surname;
            ours << elapsedMs([&] {
                results.setFilterText(QStringLiteral("NN='%1'").arg(number));
                results.setFiltered(true);
                surname = results.fieldText(QStringLiteral("F"));
            });
            if (results.recordCount() != 1 || surname.isEmpty())
                std::fprintf(stderr, "conclusion: the record was not found\n");
            results.setFiltered(false);
            lookups << sqliteMs(databaseFile, lookup);
            starts << sqliteMs(databaseFile, EmptyQuery);
        }
        log.ours("conclusion.cursor", median(ours));
        log.floor("conclusion.cursor", median(lookups) - median(starts));
    }
}
