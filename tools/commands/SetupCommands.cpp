// init, init-server and import-questions: laying out a data folder or a server and loading the
// question texts.
#include "store/folder/DataFolderSetup.h"
#include "tools/Tool.h"

namespace {

// The placeholder questions and the documents, compiled in from data/, the sources the build lays
// out its own data folder from.
const QString Questions = QStringLiteral(":/Vopros.txt");
const QStringList Documents{QStringLiteral(":/TextIn.rtf"), QStringLiteral(":/TextIn2.rtf")};

} // namespace

namespace Commands {

int init(const CommandLine &line)
{
    DataFolderSetup::init(line.argument(0), Questions, Documents);
    Tool::say(QStringLiteral("Создана папка данных %1: база данных и документы TextIn.rtf, TextIn2.rtf").arg(line.argument(0)));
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
    DataFolderSetup::initServer(line.argument(0), Questions);
    Tool::say(QStringLiteral("На сервере, указанном в папке %1, созданы таблицы программы").arg(line.argument(0)));
    return 0;
}

} // namespace Commands
