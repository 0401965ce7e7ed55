// summary, profile: the program's summary and profile pages in a PDF, drawn by the same code.
#include "tools/commands/ViewCommands.h"

#include "engine/FollowUp.h"
#include "report/views/ProfilePage.h"
#include "report/views/SummaryPage.h"
#include "store/base/StoreError.h"
#include "store/views/ResultViews.h"

#include <QFileInfo>

namespace {

// Turns results read from a data folder into PDF pages for two commands. Both check their
// arguments before the database is opened, so a wrong file name or number ends as a usage error
// first. The data is then read while a HeldDatabase lives in an inner block, and the page is
// written after that block has closed. summary() has two forms, the full page and one for a
// commander; profile() covers one result and its history.
bool isPdf(const QString &file)
{
    return QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

void requirePdf(const QString &file)
{
    if (!isPdf(file))
        throw Tool::UsageError(QStringLiteral("страницы записываются в файл PDF: нужно имя файла с расширением .pdf"));
}

} // namespace

namespace Commands {

int summary(const CommandLine &line)
{
    const QString folder = line.argument(0);
    const QString file = line.argument(1);
    const ResultFilter filter = filterOf(line);
    requirePdf(file);
    // Declared outside the block because it must outlive the HeldDatabase, which is destroyed
    // before the page is written.
    UnitSummary summary;
    {
        HeldDatabase db(folder);
        summary = ResultViews::summary(*db, filter);
    }
    if (line.isSet(QStringLiteral("--for-commander"))) {
        const CommanderSummary commander = CommanderSummary::of(summary, FollowUpSettings::standard().commanderMinimum);
        ViewDrawing::writePdf(SummaryPage::commanderDocument(commander), file);
        Tool::say(QStringLiteral("Сводка для командира, без фамилий (числа меньше %1 скрыты), файл %2")
                      .arg(commander.minimum)
                      .arg(file));
        return 0;
    }
    ViewDrawing::writePdf(SummaryPage::document(summary), file);
    Tool::say(QStringLiteral("Сводка: обследовано %1, группы 1/2/3: %2/%3/%4, файл %5")
                  .arg(summary.examined)
                  .arg(summary.groups[0])
                  .arg(summary.groups[1])
                  .arg(summary.groups[2])
                  .arg(file));
    return 0;
}

int profile(const CommandLine &line)
{
    const QString folder = line.argument(0);
    bool isNumber = false;
    // The flag stays false for text that isn't a whole decimal number or doesn't fit 64 bits: "17"
    // passes, "17a" is refused below.
    const qint64 number = line.argument(1).toLongLong(&isNumber);
    const QString file = line.argument(2);
    if (!isNumber)
        throw Tool::UsageError(QStringLiteral("«%1» — не номер результата (NN)").arg(line.argument(1)));
    requirePdf(file);
    ViewDocument document;
    {
        HeldDatabase db(folder);
        const std::optional<ResultCard> card = ResultViews::result(*db, number);
        // Returning here leaves no PDF behind, since writing starts only after the block.
        if (!card)
            return Tool::fail(QStringLiteral("Результата с номером %1 в папке «%2» нет").arg(number).arg(folder));
        document = ProfilePage::document(*card, ResultViews::history(*db, *card));
    }
    ViewDrawing::writePdf(document, file);
    Tool::say(QStringLiteral("Профиль результата %1, файл %2").arg(number).arg(file));
    return 0;
}

} // namespace Commands
