// conclusions: one PDF with a page per result, drawn as the preview draws it.
#include "report/export/ConclusionsPdf.h"
#include "store/base/StoreError.h"
#include "tools/TerminalProgress.h"
#include "tools/Tool.h"

#include <QFileInfo>

namespace Commands {

// Settles the filter and the file's extension before the exporter is called, so a bad command line
// ends in a UsageError with no PDF begun. The number in the closing line comes from the exporter's
// outcome, not from the progress callback.
int conclusions(const CommandLine &line)
{
    const QString folder = line.argument(0);
    const QString file = line.argument(1);
    const ResultFilter filter = filterOf(line);
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        throw Tool::UsageError(QStringLiteral("заключения записываются в файл PDF: нужно имя файла с расширением .pdf"));
    ResultExport::Outcome outcome;
    {
        // The inner block ends the progress object's life before the closing line is said;
        // `outcome` is declared outside it to survive.
        TerminalProgress progress(QStringLiteral("Заключений"));
        const auto pages = line.isSet(QStringLiteral("--profile")) ? ConclusionsPdf::Pages::WithProfile
                                                                 : ConclusionsPdf::Pages::ConclusionOnly;
        outcome = ConclusionsPdf::write(folder, file, filter, progress.callback(), pages);
    }
    Tool::say(QStringLiteral("Заключений: %1, файл %2").arg(outcome.written).arg(file));
    return 0;
}

} // namespace Commands
