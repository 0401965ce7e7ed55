/*
 * Describes two page-drawing commands to the tool: their arguments, options, handlers and help.
 * commands() supplies entries of the same type as the tool's own table, so lookup, parsing and
 * help treat them alike. drawsPages() works from the bare name, because it is asked before the
 * application object exists, to choose which kind to create. The names in the two functions must
 * agree: a page-drawing command added to one has to be added to the other.
 */
#pragma once

#include "tools/Tool.h"

#include <vector>

// summary and profile: the pages of the program's summary and profile views written to a PDF.
// Built where those pages are drawn.
namespace Commands {
int summary(const CommandLine &line);
int profile(const CommandLine &line);
} // namespace Commands

namespace ViewCommands {

// Builds the table anew at each call, so a caller that keeps pointers to the entries must keep the
// vector as well.
inline std::vector<Tool::Command> commands()
{
    const QStringList filters = {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--unit")};
    // An entry holds the name, the number of arguments, the options that take a value and those
    // that don't, then the handler and the help.
    return {{{QStringLiteral("summary"), 2, filters, {QStringLiteral("--for-commander")}}, Commands::summary,
             {"ПАПКА ФАЙЛ.pdf [--unit В/Ч] [--from ДАТА] [--to ДАТА] [--for-commander]",
              "Записывает сводку по подразделению в PDF.",
              "Записывает в PDF сводку по подразделению, как её печатает программа: число\n"
              "обследованных, группы адаптации, распределение стенов со средними значениями и\n"
              "стандартными отклонениями, лиц в 3 группе и результаты с уровнем лжи выше 10.\n"
              "  --unit В/Ч    только эта войсковая часть; без него — все подразделения\n"
              "  --from ДАТА   только обследования с этой даты (включительно)\n"
              "  --to ДАТА     только обследования по эту дату (включительно)\n"
              "  --for-commander  сводка для командира: без фамилий и заметок, числа меньше 5\n"
              "                   показаны как «менее 5»\n"
              "Дата пишется как ДД.ММ.ГГГГ или ГГГГ-ММ-ДД.\n",
              "summary ~/.local/share/ustoyan/Bd сводка.pdf --unit 12345 --from 01.01.2026"}},
            {{QStringLiteral("profile"), 3, {}}, Commands::profile,
             {"ПАПКА NN ФАЙЛ.pdf", "Записывает профиль результата в PDF.",
              "Записывает в PDF профиль результата с номером записи NN и историю обследований\n"
              "этого человека, как их показывает программа. Номер записи результата — столбец NN\n"
              "выгрузки (ustoyan-bd export).\n",
              "profile ~/.local/share/ustoyan/Bd 17 профиль.pdf"}}};
}

// Whether the command draws pages (and so needs a GUI application for its fonts).
inline bool drawsPages(const QString &name)
{
    return name == QLatin1String("summary") || name == QLatin1String("profile");
}

} // namespace ViewCommands
