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

// The commands' lines of the tool's help.
#define USTOYAN_VIEWS_USAGE \
    "  ustoyan-bd summary ПАПКА ФАЙЛ.pdf [--unit В/Ч] [--from ДАТА] [--to ДАТА] [--for-commander]\n" \
    "      Записывает в PDF сводку по подразделению, как её печатает программа: число\n" \
    "      обследованных, группы адаптации, распределение стенов со средними и стандартными\n" \
    "      отклонениями, лиц в 3 группе и результаты с уровнем лжи свыше 10. Без --unit —\n" \
    "      по всем подразделениям; даты — как у export. С --for-commander — сводка для\n" \
    "      командира: без фамилий и заметок, числа меньше 5 показаны как «менее 5».\n" \
    "  ustoyan-bd profile ПАПКА NN ФАЙЛ.pdf\n" \
    "      Записывает в PDF профиль результата с номером NN и историю обследований этого лица.\n"

inline std::vector<Tool::Command> commands()
{
    const QStringList filters = {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--unit")};
    return {{{QStringLiteral("summary"), 2, filters, {QStringLiteral("--for-commander")}}, Commands::summary},
            {{QStringLiteral("profile"), 3, {}}, Commands::profile}};
}

// Whether the command draws pages (and so needs a GUI application for its fonts).
inline bool drawsPages(const QString &name)
{
    return name == QLatin1String("summary") || name == QLatin1String("profile");
}

} // namespace ViewCommands
