// conclusions: one PDF with a page per result, drawn as the preview draws it.
#include "report/export/ConclusionsPdf.h"
#include "store/base/StoreError.h"
#include "store/platform/StopRequest.h"
#include "tools/TerminalProgress.h"
#include "tools/Tool.h"

#include <QFileInfo>

namespace Commands {

int conclusions(const CommandLine &line)
{
    const QString folder = line.argument(0);
    const QString file = line.argument(1);
    const ResultFilter filter = filterOf(line);
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        throw Tool::UsageError(QStringLiteral("заключения записываются в файл PDF: нужно имя файла с расширением .pdf"));
    ResultExport::Outcome outcome;
    {
        const StopRequest::Caught caught; // a signal ends the writing as a cancel would
        TerminalProgress progress(QStringLiteral("Заключений"));
        const auto pages = line.isSet(QStringLiteral("--profile")) ? ConclusionsPdf::Pages::WithProfile
                                                                 : ConclusionsPdf::Pages::ConclusionOnly;
        outcome = ConclusionsPdf::write(folder, file, filter, progress.callback(), pages);
    }
    return Tool::fileWritten(outcome.completed, outcome.written, QStringLiteral("Заключений"), file, outcome.notes);
}

} // namespace Commands
