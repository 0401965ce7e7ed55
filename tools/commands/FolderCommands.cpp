// backup, check, merge and copy-to-server: whole data folders.
#include "store/base/Fields.h"
#include "store/base/Plural.h"
#include "store/files/DatabaseFile.h"
#include "store/transfer/Backup.h"
#include "store/transfer/FolderCheck.h"
#include "store/transfer/FolderMerge.h"
#include "store/transfer/ServerCopy.h"
#include "tools/Tool.h"

#include <QDir>

#include <algorithm>

namespace Commands {

int backup(const CommandLine &line)
{
    Backup::copyDatabase(line.argument(0), line.argument(1));
    Tool::say(QStringLiteral("Копия базы данных папки %1 записана в файл %2").arg(line.argument(0), line.argument(1)));
    return 0;
}

namespace {

const Plural::Forms Records{QStringLiteral("запись"), QStringLiteral("записи"), QStringLiteral("записей")};

QString tableWords(const QString &table)
{
    if (table == Tables::Register)
        return QStringLiteral("список обследуемых");
    if (table == Tables::Questions)
        return QStringLiteral("вопросы");
    if (table == Tables::Results)
        return QStringLiteral("результаты обследований");
    return table;
}

void sayReadable(const FolderCheck::Report &report)
{
    Tool::say(QStringLiteral("Что читается:"));
    if (report.readable.isEmpty())
        Tool::say(QStringLiteral("  ничего: файл базы данных не открывается."));
    for (const FolderCheck::TableRead &read : report.readable)
        Tool::say(read.failure.isEmpty()
                      ? QStringLiteral("  «%1» (%2): %3.").arg(read.table, tableWords(read.table), Plural::counted(read.records, Records))
                      : QStringLiteral("  «%1» (%2): не читается (%3).").arg(read.table, tableWords(read.table), read.failure));
}

// The way back from a damaged file, step by step, with the folder's own names.
void sayRestore(const QString &folder, bool resultsReadable)
{
    const QString file = QDir::toNativeSeparators(DatabaseFile::in(folder));
    const QString shown = QDir::toNativeSeparators(folder);
    Tool::say(QStringLiteral("Как восстановить:"));
    Tool::say(QStringLiteral("  1. Закройте программу «Устоянь», чтобы она не работала с повреждённой базой."));
    Tool::say(QStringLiteral("  2. Переименуйте повреждённый файл %1 (например, в ustoyan.sqlite.повреждён) и не удаляйте "
                             "его, пока не убедитесь, что всё восстановлено.").arg(file));
    Tool::say(QStringLiteral("  3. Скопируйте на его место последнюю резервную копию (файл, записанный командой "
                             "«ustoyan-bd backup %1 ФАЙЛ») под именем ustoyan.sqlite.").arg(shown));
    Tool::say(QStringLiteral("  4. Проверьте восстановленную базу: ustoyan-bd check %1").arg(shown));
    if (resultsReadable)
        Tool::say(QStringLiteral("  Если резервной копии нет, выгрузите результаты, пока они читаются (до шага 2): "
                                 "ustoyan-bd export %1 результаты.xlsx").arg(shown));
    else
        Tool::say(QStringLiteral("  Если резервной копии нет, результаты из этого файла программа не прочтёт: сохраните "
                                 "повреждённый файл и обратитесь к специалисту по восстановлению данных."));
}

} // namespace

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
        Tool::say(QStringLiteral("  ") + QString(problem).replace(QLatin1Char('\n'), QStringLiteral("\n    ")));
    if (report.damaged) {
        sayReadable(report);
        const bool resultsReadable = std::any_of(report.readable.begin(), report.readable.end(), [](const FolderCheck::TableRead &read) {
            return read.table == Tables::Results && read.failure.isEmpty();
        });
        sayRestore(line.argument(0), resultsReadable);
    }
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
