// init, init-server and import-questions: laying out a data folder or a server and loading the
// question texts.
#include "store/folder/DataFolderSetup.h"
#include "tools/Tool.h"

namespace Commands {

int init(const CommandLine &line)
{
    DataFolderSetup::init(line.argument(0), QStringLiteral(":/Vopros.txt"));
    Tool::say(QStringLiteral("Создана база данных в папке %1").arg(line.argument(0)));
    return 0;
}

int importQuestions(const CommandLine &line)
{
    DataFolderSetup::importQuestions(line.argument(0), line.argument(1));
    Tool::say(QStringLiteral("Тексты вопросов загружены из файла %1").arg(line.argument(1)));
    return 0;
}

int initServer(const CommandLine &line)
{
    DataFolderSetup::initServer(line.argument(0), QStringLiteral(":/Vopros.txt"));
    Tool::say(QStringLiteral("На сервере, указанном в папке %1, созданы таблицы программы").arg(line.argument(0)));
    return 0;
}

} // namespace Commands
