// ustoyan-bd: lays out a new data folder and loads the questionnaire's question texts.
#include "DataFolderSetup.h"
#include "StoreError.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

const char *const Usage =
    "Использование:\n"
    "  ustoyan-bd init ПАПКА\n"
    "      Создаёт папку данных ПАПКА (папку Bd рядом с программой) с новой базой данных\n"
    "      ustoyan.sqlite: пустые таблицы обследуемых (FIO) и результатов (Result) и таблица\n"
    "      вопросов (Vopros) с пронумерованными заготовками. Если база данных уже есть,\n"
    "      ничего не меняет и завершается с ошибкой.\n"
    "  ustoyan-bd import-questions ПАПКА ФАЙЛ\n"
    "      Заменяет тексты вопросов в базе данных папки ПАПКА текстами из ФАЙЛА одной\n"
    "      транзакцией. ФАЙЛ в кодировке UTF-8, по вопросу в строке: номер, знак табуляции,\n"
    "      текст. Пустые строки и строки, начинающиеся с «#», пропускаются. Номера от 1 до 165\n"
    "      должны встретиться ровно по одному разу; иначе ничего не меняется, а ошибочная\n"
    "      строка называется.\n"
    "  ustoyan-bd --help\n"
    "      Эта справка.\n";

int fail(const QString &text)
{
    QTextStream(stderr) << "ustoyan-bd: " << text << '\n';
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    if (arguments.value(0) == QLatin1String("--help") || arguments.value(0) == QLatin1String("-h")) {
        out << QString::fromUtf8(Usage);
        return 0;
    }
    try {
        if (arguments.size() == 2 && arguments[0] == QLatin1String("init")) {
            DataFolderSetup::init(arguments[1], QStringLiteral(":/Vopros.txt"));
            out << "Создана база данных в папке " << arguments[1] << '\n';
            return 0;
        }
        if (arguments.size() == 3 && arguments[0] == QLatin1String("import-questions")) {
            DataFolderSetup::importQuestions(arguments[1], arguments[2]);
            out << "Тексты вопросов загружены из файла " << arguments[2] << '\n';
            return 0;
        }
    } catch (const StoreError &error) {
        return fail(error.text());
    }
    QTextStream(stderr) << QString::fromUtf8(Usage);
    return 2;
}
