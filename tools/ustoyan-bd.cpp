// ustoyan-bd: the data folder tool. Lays out a new data folder, loads the question texts, and
// carries results out of and into data folders (export, backup, check, merge).
#include "store/base/StoreError.h"
#include "store/platform/RunningMark.h"
#include "tools/Console.h"
#include "tools/Tool.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>
#include <vector>

#ifdef USTOYAN_CONCLUSIONS
#include <QGuiApplication>
#endif
#ifdef USTOYAN_VIEWS
#include "tools/commands/ViewCommands.h"
#endif

namespace {

const char *const Usage =
    "Использование:\n"
    "  ustoyan-bd init ПАПКА\n"
    "      Создаёт папку данных ПАПКА (папку Bd рядом с программой) с новой базой данных\n"
    "      ustoyan.sqlite: пустые таблицы обследуемых (FIO) и результатов (Result) и таблица\n"
    "      вопросов (Vopros) с пронумерованными заготовками, и документы TextIn.rtf и\n"
    "      TextIn2.rtf. Если база данных уже есть, ничего не меняет и завершается с ошибкой.\n"
    "  ustoyan-bd import-questions ПАПКА ФАЙЛ\n"
    "      Заменяет тексты вопросов в базе данных папки ПАПКА текстами из ФАЙЛА одной\n"
    "      транзакцией. ФАЙЛ в кодировке UTF-8, по вопросу в строке: номер, знак табуляции,\n"
    "      текст. Пустые строки и строки, начинающиеся с «#», пропускаются. Номера от 1 до 165\n"
    "      должны встретиться ровно по одному разу; иначе ничего не меняется, а ошибочная\n"
    "      строка называется. Если в папке есть файл server.ini, вопросы заменяются на сервере.\n"
    "  ustoyan-bd init-server ПАПКА\n"
    "      Создаёт на сервере PostgreSQL, указанном в файле ПАПКА/server.ini, таблицы программы,\n"
    "      роли ustoyan_operator и ustoyan_seat с их правами и вопросы-заготовки. Если таблицы\n"
    "      там уже есть, ничего не меняет и завершается с ошибкой.\n"
    "  ustoyan-bd copy-to-server ПАПКА ПАПКА_СЕРВЕРА\n"
    "      Переносит одной транзакцией обследуемых и результаты из базы данных папки ПАПКА на\n"
    "      сервер, указанный в ПАПКА_СЕРВЕРА/server.ini: результат, который там уже есть, не\n"
    "      повторяется; обследуемый, чьи фамилия, имя, отчество и В/Ч уже есть, не добавляется.\n"
    "      Сообщает, сколько перенесено и сколько пропущено.\n"
    "  ustoyan-bd export ПАПКА ФАЙЛ [--from ДАТА] [--to ДАТА] [--unit В/Ч] [--times]\n"
    "      Выгружает результаты папки ПАПКА в ФАЙЛ: книгу Excel (.xlsx) или таблицу CSV (.csv,\n"
    "      UTF-8, разделитель «;»), по строке на результат, с ответами на каждый вопрос\n"
    "      (столбцы Q1...Q165: 1 — «Да», 0 — «Нет», пусто — вопрос не задавался).\n"
    "      --from и --to ограничивают даты обследования (включительно), --unit — номер В/Ч.\n"
    "      Дата пишется как ДД.ММ.ГГГГ или ГГГГ-ММ-ДД. В CSV текст, который таблица приняла бы\n"
    "      за формулу (начинается с =, +, -, @, табуляции или возврата каретки), начинается\n"
    "      с апострофа «'». Если в папке есть файл server.ini, результаты читаются с сервера.\n"
    "      --times добавляет время каждого ответа в миллисекундах (столбцы T1...T165).\n"
    "  ustoyan-bd backup ПАПКА ФАЙЛ\n"
    "      Записывает в ФАЙЛ согласованную копию базы данных папки ПАПКА; можно и во время\n"
    "      работы программы. Папку с файлом server.ini не копирует: базу на сервере\n"
    "      копирует pg_dump. check и merge тоже работают только с файлом базы данных.\n"
    "  ustoyan-bd check ПАПКА\n"
    "      Проверяет целостность базы данных папки ПАПКА и наличие нужных программе таблиц и\n"
    "      полей; при нарушениях завершается с ошибкой.\n"
    "  ustoyan-bd merge ПАПКА ДРУГАЯ_ПАПКА\n"
    "      Добавляет в папку ПАПКА одной транзакцией обследуемых и результаты из папки\n"
    "      ДРУГАЯ_ПАПКА (она не меняется): результат, который уже есть, не повторяется;\n"
    "      обследуемый, чьи фамилия, имя, отчество и В/Ч уже есть, не добавляется.\n"
    "      Сообщает, сколько добавлено и сколько пропущено.\n"
    "  ustoyan-bd outbox [--deliver-to ПАПКА [--database ИДЕНТИФИКАТОР]]\n"
    "      Показывает результаты, отложенные в ~/.local/share/ustoyan/outbox.sqlite, и базу\n"
    "      данных, для которой каждый из них. С --deliver-to записывает результаты одной базы\n"
    "      данных (--database: её идентификатор из списка, её папка или «неизвестна»; не нужен,\n"
    "      когда база одна) в базу данных папки ПАПКА — только по решению оператора: когда\n"
    "      прежней базы больше нет, её папка перенесена или ПАПКА — её копия. Решение\n"
    "      записывается в outbox-deliveries.log рядом с файлом.\n"
    "  ustoyan-bd operator-password ПАПКА [--remove]\n"
    "      Задаёт или меняет пароль психолога для базы данных папки ПАПКА (на сервере, если в\n"
    "      папке есть server.ini): пароль спрашивается дважды и не отображается при вводе (не\n"
    "      с терминала — читается по строке со стандартного ввода); пустой не принимается.\n"
    "      С паролем программа после обследования показывает только окно его завершения, а\n"
    "      результаты и список обследуемых открывает после ввода пароля. Хранится не пароль,\n"
    "      а его хэш Argon2id. --remove снимает пароль.\n"
#ifdef USTOYAN_CONCLUSIONS
    "  ustoyan-bd conclusions ПАПКА ФАЙЛ.pdf [--from ДАТА] [--to ДАТА] [--unit В/Ч] [--profile]\n"
    "      Записывает в один PDF заключения по результатам папки ПАПКА, по странице на\n"
    "      результат, как их печатает программа; отбор — как у export. С --profile за каждым\n"
    "      заключением следует страница с профилем результата.\n"
#endif
#ifdef USTOYAN_VIEWS
    USTOYAN_VIEWS_USAGE
#endif
    "  ustoyan-bd --help\n"
    "      Эта справка.\n"
    "\n"
    "При ошибке выводится одна строка с её описанием, код завершения 1; ничего не меняется,\n"
    "недописанных файлов не остаётся. Неверная командная строка (нет команды, неизвестная\n"
    "команда или параметр, лишний или недостающий аргумент, повторённый параметр, не дата после\n"
    "--from или --to, --from позже --to, не номер результата, расширение файла, которое команда\n"
    "не пишет) — одна строка с её описанием и ссылкой на эту справку, код завершения 2.\n"
    "\n"
    "Созданные папки доступны только их владельцу (0700), как и файлы с личными данными: базы\n"
    "данных, резервные копии, отложенные результаты (0600). Выгрузки и PDF создаются с правами\n"
    "по umask пользователя.\n";

const QStringList Filters = {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--unit")};

const QString Conclusions = QStringLiteral("conclusions");

const std::vector<Tool::Command> AllCommands = {
    {{QStringLiteral("init"), 1, {}}, Commands::init},
    {{QStringLiteral("import-questions"), 2, {}}, Commands::importQuestions},
    {{QStringLiteral("init-server"), 1, {}}, Commands::initServer},
    {{QStringLiteral("copy-to-server"), 2, {}}, Commands::copyToServer},
    {{QStringLiteral("export"), 2, Filters, {QStringLiteral("--times")}}, Commands::exportResults},
    {{QStringLiteral("backup"), 2, {}}, Commands::backup},
    {{QStringLiteral("check"), 1, {}}, Commands::check},
    {{QStringLiteral("merge"), 2, {}}, Commands::merge},
    {{QStringLiteral("outbox"), 0, {QStringLiteral("--deliver-to"), QStringLiteral("--database")}}, Commands::outbox},
    {{QStringLiteral("operator-password"), 1, {}, {QStringLiteral("--remove")}}, Commands::operatorPassword},
#ifdef USTOYAN_CONCLUSIONS
    {{Conclusions, 2, Filters, {QStringLiteral("--profile")}}, Commands::conclusions},
#endif
};

// Commands that draw pages run in a GUI application.
[[maybe_unused]] bool drawsPages([[maybe_unused]] const QString &name)
{
#ifdef USTOYAN_VIEWS
    return ViewCommands::drawsPages(name);
#else
    return false;
#endif
}

// The tool's output is its own lines: Qt's remarks about the session it runs in or the
// connections it closes stay out.
void onlySeriousQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << message << '\n';
}

// Drawing pages needs fonts, so conclusions run in a GUI application, with no screen unless
// the caller chose a platform. On Windows the system's own platform serves: it draws in the
// system's fonts and needs no screen (Qt's offscreen one would find no fonts there).
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    qInstallMessageHandler(onlySeriousQtMessages);
#ifdef USTOYAN_CONCLUSIONS
    if (argc > 1 && (QString::fromLocal8Bit(argv[1]) == Conclusions || drawsPages(QString::fromLocal8Bit(argv[1])))) {
#ifndef Q_OS_WIN
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        return std::make_unique<QGuiApplication>(argc, argv);
    }
#endif
    return std::make_unique<QCoreApplication>(argc, argv);
}

const Tool::Command *findCommand(const QString &name)
{
    for (const Tool::Command &command : AllCommands)
        if (command.syntax.name == name)
            return &command;
#ifdef USTOYAN_VIEWS
    static const std::vector<Tool::Command> views = ViewCommands::commands();
    for (const Tool::Command &command : views)
        if (command.syntax.name == name)
            return &command;
#endif
    return nullptr;
}

// A start without a command: the commands by name, and the way to the help.
QString noCommandText()
{
    QStringList names;
    for (const Tool::Command &command : AllCommands)
        names << command.syntax.name;
#ifdef USTOYAN_VIEWS
    for (const Tool::Command &command : ViewCommands::commands())
        names << command.syntax.name;
#endif
    return QStringLiteral("не указана команда; команды: %1").arg(names.join(QStringLiteral(", ")));
}

bool isHelp(const QString &word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h");
}

QString commandLineProblemText(const CommandLine &line, const CommandSyntax &syntax)
{
    switch (line.problem()) {
    case CommandLine::Problem::None:
        break;
    case CommandLine::Problem::TooFewArguments:
        return QStringLiteral("команде %1 нужно аргументов: %2, а дано: %3")
            .arg(syntax.name).arg(syntax.argumentCount).arg(line.argumentCount());
    case CommandLine::Problem::TooManyArguments:
        return QStringLiteral("лишний аргумент «%1» команды %2 (она принимает аргументов: %3)")
            .arg(line.offending(), syntax.name).arg(syntax.argumentCount);
    case CommandLine::Problem::UnknownOption:
        return QStringLiteral("неизвестный параметр «%1» команды %2").arg(line.offending(), syntax.name);
    case CommandLine::Problem::MissingValue:
        return QStringLiteral("после параметра «%1» нужно значение").arg(line.offending());
    case CommandLine::Problem::RepeatedOption:
        return QStringLiteral("параметр «%1» указан больше одного раза").arg(line.offending());
    }
    return {};
}

int runCommand(const Tool::Command &command, const QStringList &arguments)
{
    const CommandLine line(command.syntax, arguments);
    if (line.problem() != CommandLine::Problem::None)
        return Tool::commandLineProblem(commandLineProblemText(line, command.syntax));
    try {
        return command.run(line);
    } catch (const Tool::UsageError &error) {
        return Tool::commandLineProblem(error.text());
    } catch (const StoreError &error) {
        return Tool::fail(error.text());
    }
}

} // namespace

namespace Tool {

int fail(const QString &text)
{
    QTextStream(stderr) << "ustoyan-bd: " << text << '\n';
    return 1;
}

void say(const QString &text)
{
    QTextStream(stdout) << text << '\n';
}

int commandLineProblem(const QString &text)
{
    fail(text + QStringLiteral("; справка: ustoyan-bd --help"));
    return 2;
}

} // namespace Tool

int main(int argc, char *argv[])
{
    Console::useUtf8();
    RunningMark::holdForLifetime();
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return Tool::commandLineProblem(noCommandText());
    if (isHelp(arguments.first())) {
        if (arguments.size() > 1)
            return Tool::commandLineProblem(QStringLiteral("лишний аргумент «%1» после %2").arg(arguments[1], arguments[0]));
        QTextStream(stdout) << QString::fromUtf8(Usage);
        return 0;
    }
    const Tool::Command *command = findCommand(arguments.value(0));
    if (!command)
        return Tool::commandLineProblem(QStringLiteral("неизвестная команда «%1»").arg(arguments.value(0)));
    return runCommand(*command, arguments.mid(1));
}
