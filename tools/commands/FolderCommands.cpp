// backup, check, merge and copy-to-server: whole data folders.
#include "store/transfer/Backup.h"
#include "store/transfer/FolderCheck.h"
#include "store/transfer/FolderMerge.h"
#include "store/transfer/ServerCopy.h"
#include "tools/Tool.h"

namespace Commands {

int backup(const CommandLine &line)
{
    Backup::copyDatabase(line.argument(0), line.argument(1));
    Tool::say(QStringLiteral("Копия базы данных папки %1 записана в файл %2").arg(line.argument(0), line.argument(1)));
    return 0;
}

int check(const CommandLine &line)
{
    const FolderCheck::Report report = FolderCheck::run(line.argument(0));
    Tool::say(QStringLiteral("Проверка папки данных %1:").arg(line.argument(0)));
    for (const QString &remark : report.remarks)
        Tool::say(QStringLiteral("  ") + remark);
    if (report.sound()) {
        Tool::say(QStringLiteral("  Нарушений не найдено."));
        return 0;
    }
    for (const QString &problem : report.problems)
        Tool::say(QStringLiteral("  ") + problem);
    return Tool::fail(QStringLiteral("В папке данных %1 найдены нарушения: %2").arg(line.argument(0)).arg(report.problems.size()));
}

namespace {

int sayTaken(const FolderMerge::Counts &counts)
{
    Tool::say(QStringLiteral("Обследуемые: добавлено %1, пропущено (уже есть) %2.").arg(counts.registerTaken).arg(counts.registerSkipped));
    Tool::say(QStringLiteral("Результаты: добавлено %1, пропущено (уже есть) %2.").arg(counts.resultsTaken).arg(counts.resultsSkipped));
    if (counts.followUpTaken + counts.followUpSkipped > 0)
        Tool::say(QStringLiteral("Записи о работе с результатами: добавлено %1, пропущено (уже есть) %2.")
                      .arg(counts.followUpTaken)
                      .arg(counts.followUpSkipped));
    return 0;
}

} // namespace

int merge(const CommandLine &line)
{
    return sayTaken(FolderMerge::run(line.argument(0), line.argument(1)));
}

int copyToServer(const CommandLine &line)
{
    return sayTaken(ServerCopy::run(line.argument(0), line.argument(1)));
}

} // namespace Commands
