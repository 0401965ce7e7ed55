// export: the results of a data folder to an XLSX, CSV, SPSS (.sav) or Stata (.dta) file.
#include "report/export/ResultExport.h"
#include "store/base/StoreError.h"
#include "store/platform/StopRequest.h"
#include "tools/TerminalProgress.h"
#include "tools/Tool.h"

namespace Commands {

std::optional<QDate> dateOption(const CommandLine &line, const QString &name)
{
    const std::optional<QString> text = line.option(name);
    if (!text)
        return std::nullopt;
    const QDate date = ResultFilter::parseDate(*text);
    if (!date.isValid())
        throw Tool::UsageError(QStringLiteral("«%1» после %2 — не дата; нужна дата вида ДД.ММ.ГГГГ или ГГГГ-ММ-ДД").arg(*text, name));
    return date;
}

ResultFilter filterOf(const CommandLine &line)
{
    ResultFilter filter;
    filter.from = dateOption(line, QStringLiteral("--from"));
    filter.to = dateOption(line, QStringLiteral("--to"));
    filter.unit = line.option(QStringLiteral("--unit"));
    if (filter.from && filter.to && *filter.from > *filter.to)
        throw Tool::UsageError(QStringLiteral("дата --from %1 позже даты --to %2: начало отбора после его конца")
                                   .arg(filter.from->toString(QStringLiteral("dd.MM.yyyy")),
                                        filter.to->toString(QStringLiteral("dd.MM.yyyy"))));
    return filter;
}

int exportResults(const CommandLine &line)
{
    const QString folder = line.argument(0);
    const QString file = line.argument(1);
    const ResultFilter filter = filterOf(line);
    const std::optional<ResultExport::Format> format = ResultExport::formatOf(file);
    if (!format)
        throw Tool::UsageError(QStringLiteral("по имени файла «%1» не понять его тип; нужно расширение .xlsx, .csv, .sav или .dta").arg(file));
    ResultExport::Outcome outcome;
    {
        const StopRequest::Caught caught; // a signal ends the writing as a cancel would
        TerminalProgress progress(QStringLiteral("Выгружено результатов"));
        outcome = ResultExport::write(folder, file, *format, filter, progress.callback(),
                                      ExportOptions{line.isSet(QStringLiteral("--times")), line.isSet(QStringLiteral("--follow-up"))});
    }
    return Tool::fileWritten(outcome.completed, outcome.written, QStringLiteral("Выгружено результатов"), file, outcome.notes);
}

} // namespace Commands
