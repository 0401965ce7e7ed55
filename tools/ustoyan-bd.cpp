// ustoyan-bd: the data folder tool. Lays out a new data folder, loads the question texts, and
// carries results out of and into data folders (export, backup, check, merge).
#include "engine/FollowUp.h"
#include "store/base/StoreError.h"
#include "store/platform/RunningMark.h"
#include "store/platform/StopRequest.h"
#include "tools/Console.h"
#include "tools/Tool.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <vector>

#ifdef USTOYAN_CONCLUSIONS
#include <QGuiApplication>
#endif
#ifdef USTOYAN_VIEWS
#include "tools/commands/ViewCommands.h"
#endif

namespace {

// The lines around the list of commands in `ustoyan-bd --help`.
const char *const UsageHead =
    "ustoyan-bd — обслуживание папок данных программы «Устоянь».\n"
    "\n"
    "Использование: ustoyan-bd КОМАНДА АРГУМЕНТЫ\n"
    "\n"
    "ПАПКА — папка данных программы: папка Bd рядом с программой, а у установленной\n"
    "программы — ~/.local/share/ustoyan/Bd (в Windows — %LOCALAPPDATA%\\ustoyan\\Bd).\n"
    "\n"
    "Команды:\n";

// The exit codes promised here are the ones returned by Tool::fail() (1) and
// Tool::commandLineProblem() (2); a change there must be repeated in this text.
const char *const UsageTail =
    "  ustoyan-bd --help\n"
    "      Эта справка.\n"
    "\n"
    "Подробная справка с примером по каждой команде: ustoyan-bd КОМАНДА --help\n"
    "(например, ustoyan-bd export --help).\n"
    "\n"
    "При ошибке выводится одна строка с её описанием, код завершения 1; ничего не меняется,\n"
    "недописанных файлов не остаётся. Неверная командная строка (нет команды, неизвестная\n"
    "команда или параметр, лишний или недостающий аргумент, повторённый параметр, не дата после\n"
    "--from или --to, --from позже --to, не номер результата, расширение файла, которое команда\n"
    "не пишет) — одна строка с её описанием и ссылкой на эту справку, код завершения 2.\n"
    "\n"
    "Подробнее — в руководстве пользователя (в программе: клавиша F1).\n";

// Options that take a value, shared by the commands that select results by date and unit. Defined
// above AllCommands because constants of one file are initialised in the order of their
// definitions, and the table copies this list.
const QStringList Filters = {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--unit")};

// Shared by the command table and makeApplication(), which has to recognise this command from the
// raw command line before any parsing.
const QString Conclusions = QStringLiteral("conclusions");

// Each entry is {name, number of arguments, options with a value, options without one}, handler,
// {synopsis, summary, text, example}; the last option list may be left out. The number of
// arguments is exact: merge takes 2, so one or three are reported as a problem. everyCommand()
// hands out pointers to these elements, which stay valid because the vector is constant and lives
// until the program ends.
const std::vector<Tool::Command> AllCommands = {
    {{QStringLiteral("init"), 1, {}}, Commands::init,
     {"ПАПКА", "Создаёт новую папку данных.",
      "Создаёт папку данных ПАПКА с новой базой данных: пустым списком обследуемых, пустой\n"
      "таблицей результатов и пронумерованными заготовками вопросов, а также оба справочных\n"
      "документа (TextIn.rtf и TextIn2.rtf). Если в папке уже есть база данных, ничего не\n"
      "меняет и сообщает об ошибке.\n",
      "init /media/usb/Bd"}},
    {{QStringLiteral("import-questions"), 2, {}}, Commands::importQuestions,
     {"ПАПКА ФАЙЛ", "Загружает тексты вопросов из файла.",
      "Заменяет тексты вопросов в базе данных папки ПАПКА текстами из ФАЙЛА — все сразу или\n"
      "ни одного. ФАЙЛ — текст в кодировке UTF-8, по вопросу в строке: номер, знак\n"
      "табуляции, текст вопроса. Пустые строки и строки, начинающиеся с «#», пропускаются.\n"
      "Каждый номер от 1 до 165 должен встретиться ровно один раз; иначе ничего не\n"
      "меняется, а ошибочная строка называется. Если в папке есть файл server.ini, вопросы\n"
      "заменяются на сервере.\n",
      "import-questions ~/.local/share/ustoyan/Bd вопросы.txt"}},
    {{QStringLiteral("init-server"), 1, {}}, Commands::initServer,
     {"ПАПКА", "Готовит сервер к групповому обследованию (один раз).",
      "Создаёт на сервере, указанном в файле ПАПКА/server.ini, таблицы программы, заготовки\n"
      "вопросов и две группы пользователей сервера: психологов (ustoyan_operator) и рабочих\n"
      "мест (ustoyan_seat). Выполняется один раз, на компьютере психолога. Если таблицы на\n"
      "сервере уже есть, ничего не меняет и сообщает об ошибке. Как подготовить сервер,\n"
      "рассказано в руководстве, в главе о групповом обследовании.\n",
      "init-server ~/.local/share/ustoyan/Bd"}},
    {{QStringLiteral("copy-to-server"), 2, {}}, Commands::copyToServer,
     {"ПАПКА ПАПКА_СЕРВЕРА", "Переносит обследуемых и результаты из папки данных на сервер.",
      "Переносит обследуемых и результаты из базы данных папки ПАПКА на сервер, указанный в\n"
      "ПАПКА_СЕРВЕРА/server.ini, — всё сразу или ничего. Результат, который на сервере уже\n"
      "есть, не повторяется; обследуемый с теми же фамилией, именем, отчеством и В/Ч не\n"
      "добавляется. Сообщает, сколько перенесено и сколько пропущено. Запускайте на\n"
      "компьютере психолога, а не рабочего места.\n",
      "copy-to-server /media/usb/Bd ~/.local/share/ustoyan/Bd"}},
    {{QStringLiteral("export"), 2, Filters, {QStringLiteral("--times"), QStringLiteral("--follow-up")}}, Commands::exportResults,
     {"ПАПКА ФАЙЛ [--from ДАТА] [--to ДАТА] [--unit В/Ч] [--times] [--follow-up]",
      "Выгружает результаты в книгу Excel, таблицу CSV или файл SPSS или Stata.",
      "Выгружает результаты папки ПАПКА в ФАЙЛ: книгу Excel (.xlsx), таблицу CSV (.csv,\n"
      "кодировка UTF-8, разделитель «;») или файл для статистических программ: SPSS, PSPP,\n"
      "jamovi (.sav) или Stata (.dta) с подписями переменных и значений; по строке на\n"
      "результат, с ответом на каждый вопрос (столбцы Q1…Q165: 1 — «Да», 0 — «Нет», пусто —\n"
      "вопрос не задавался).\n"
      "  --from ДАТА   только обследования с этой даты (включительно)\n"
      "  --to ДАТА     только обследования по эту дату (включительно)\n"
      "  --unit В/Ч    только обследованные этой войсковой части\n"
      "  --times       добавить время каждого ответа в миллисекундах (столбцы T1…T165)\n"
      "  --follow-up   добавить записи о беседах: их число и последнюю (дату, решение, срок\n"
      "                повторного обследования, заметку, кто записал); без него их нет\n"
      "Дата пишется как ДД.ММ.ГГГГ или ГГГГ-ММ-ДД. В CSV текст, который таблица приняла бы\n"
      "за формулу (начинается с =, +, -, @, табуляции или возврата каретки), пишется с\n"
      "апострофом «'» впереди. Если в папке есть файл server.ini, результаты читаются с\n"
      "сервера.\n",
      "export ~/.local/share/ustoyan/Bd март.xlsx --from 01.03.2026 --to 31.03.2026"}},
    {{QStringLiteral("backup"), 2, {}}, Commands::backup,
     {"ПАПКА ФАЙЛ", "Делает резервную копию базы данных.",
      "Записывает в ФАЙЛ полную копию базы данных папки ПАПКА. Копию можно делать и во\n"
      "время работы программы: она всё равно цельная. Храните копии на другом носителе.\n"
      "Как восстановить базу данных из копии, рассказано в руководстве, в главе о копиях.\n"
      "Базу данных на сервере эта команда не копирует: её копирует администратор сервера.\n",
      "backup ~/.local/share/ustoyan/Bd /media/usb/копия-2026-03-31.sqlite"}},
    {{QStringLiteral("check"), 1, {}}, Commands::check,
     {"ПАПКА", "Проверяет, цела ли база данных.",
      "Проверяет, цела ли база данных папки ПАПКА и есть ли в ней всё, что нужно программе\n"
      "(таблицы, поля, номера вопросов), и выводит отчёт. Если база данных повреждена или\n"
      "в ней чего-то не хватает, завершается с ошибкой (код 1). Базу данных на сервере не\n"
      "проверяет.\n",
      "check ~/.local/share/ustoyan/Bd"}},
    {{QStringLiteral("merge"), 2, {}}, Commands::merge,
     {"ПАПКА ДРУГАЯ_ПАПКА", "Добавляет обследуемых и результаты из другой папки данных.",
      "Добавляет в папку ПАПКА обследуемых и результаты из папки ДРУГАЯ_ПАПКА — всё сразу\n"
      "или ничего; ДРУГАЯ_ПАПКА не меняется. Результат, который уже есть, не повторяется;\n"
      "обследуемый с теми же фамилией, именем, отчеством и В/Ч не добавляется. Сообщает,\n"
      "сколько добавлено и сколько пропущено; повторное слияние ничего не добавляет.\n",
      "merge ~/.local/share/ustoyan/Bd /media/usb/Bd"}},
    {{QStringLiteral("outbox"), 0, {QStringLiteral("--deliver-to"), QStringLiteral("--database")}}, Commands::outbox,
     {"[--deliver-to ПАПКА [--database ИДЕНТИФИКАТОР]]",
      "Показывает отложенные результаты; по решению психолога записывает их в базу.",
      "Показывает результаты, которые программа не смогла сразу записать в базу данных и\n"
      "хранит у себя (в ~/.local/share/ustoyan/outbox.sqlite) до записи, и для какой базы\n"
      "данных каждый из них. Обычно программа записывает их сама, как только база данных\n"
      "снова доступна.\n"
      "  --deliver-to ПАПКА          записать отложенные результаты в базу данных папки\n"
      "                              ПАПКА — только когда прежней базы больше нет, её папка\n"
      "                              перенесена или ПАПКА — её копия\n"
      "  --database ИДЕНТИФИКАТОР    результаты какой базы записать: её идентификатор из\n"
      "                              списка, её папка или «неизвестна»; нужен, когда баз\n"
      "                              в списке несколько\n"
      "Каждая такая запись отмечается в журнале outbox-deliveries.log рядом с файлом.\n",
      "outbox --deliver-to ~/.local/share/ustoyan/Bd"}},
    {{QStringLiteral("operator-password"), 1, {}, {QStringLiteral("--remove")}}, Commands::operatorPassword,
     {"ПАПКА [--remove]", "Задаёт, меняет или снимает пароль психолога.",
      "Задаёт или меняет пароль психолога для базы данных папки ПАПКА (на сервере, если в\n"
      "папке есть server.ini). Пароль спрашивается дважды и при вводе не виден; пустой\n"
      "пароль не принимается. С паролем программа после обследования показывает только\n"
      "окно его завершения, а результаты и список обследуемых открывает после ввода\n"
      "пароля. В базе данных хранится не сам пароль, а его отпечаток, по которому пароль\n"
      "не восстановить.\n"
      "  --remove   снять пароль\n",
      "operator-password ~/.local/share/ustoyan/Bd"}},
    {{QStringLiteral("import-register"), 2, {QStringLiteral("--sheet")}, {QStringLiteral("--dry-run")}}, Commands::importRegister,
     RegisterCommandsHelp::ImportRegister},
    {{QStringLiteral("export-register"), 2, {}}, Commands::exportRegister, RegisterCommandsHelp::ExportRegister},
    {{QStringLiteral("attention"), 1, Filters, {QStringLiteral("--due")}}, Commands::attention,
     {"ПАПКА [--unit В/Ч] [--from ДАТА] [--to ДАТА] [--due]",
      "Показывает результаты, которые ждут беседы, и кому пора на повторное обследование.",
      "Показывает результаты, которые требуют внимания психолога (3 группа, уровень лжи выше\n"
      "10, признаки невнимательных ответов) и по которым ещё нет записи о беседе, и лиц,\n"
      "которым пора пройти повторное обследование.\n"
      "  --unit В/Ч    только обследованные этой войсковой части\n"
      "  --from ДАТА   только обследования с этой даты (включительно)\n"
      "  --to ДАТА     только обследования по эту дату (включительно)\n"
      "  --due         только тех, кому пора на повторное обследование\n"
      "Дата пишется как ДД.ММ.ГГГГ или ГГГГ-ММ-ДД.\n",
      "attention ~/.local/share/ustoyan/Bd --unit 12345"}},
    {{QStringLiteral("follow-up"), 2,
      {QStringLiteral("--decision"), QStringLiteral("--date"), QStringLiteral("--due"), QStringLiteral("--note")}},
     Commands::followUp,
     {"ПАПКА NN [--decision РЕШЕНИЕ [--date ДАТА] [--due ДАТА] [--note ТЕКСТ]]",
      "Записывает беседу по результату или показывает записи о ней.",
      "Записывает беседу по результату с номером записи NN; без --decision показывает\n"
      "записи по этому результату. Запись не меняется: исправление — новая запись.\n"
      "  --decision РЕШЕНИЕ   1 — «без замечаний», 2 — «динамическое наблюдение»,\n"
      "                       3 — «направлен на консультацию к специалисту»,\n"
      "                       4 — «повторное обследование» (тогда нужна и дата --due)\n"
      "  --date ДАТА          дата беседы; без него — сегодня\n"
      "  --due ДАТА           когда провести повторное обследование\n"
      "  --note ТЕКСТ         заметка о беседе\n"
      "Дата пишется как ДД.ММ.ГГГГ или ГГГГ-ММ-ДД.\n",
      "follow-up ~/.local/share/ustoyan/Bd 17 --decision 4 --due 01.06.2027"}},
    {{QStringLiteral("session"), 1, {}, {QStringLiteral("--watch")}}, Commands::session,
     {"ПАПКА [--watch]", "Показывает ход группового обследования: по строке на рабочее место.",
      "Показывает ход группового обследования на сервере из ПАПКА/server.ini: по строке на\n"
      "рабочее место — кто обследуется, на каком вопросе, когда начал, сколько прошло\n"
      "времени и отметки: «нет связи», давно нет ответа, быстрые ответы, длинная серия\n"
      "одинаковых ответов, обследование возобновлено после сбоя. Запускайте на компьютере\n"
      "психолога: рабочее место видит только свою строку.\n"
      "  --watch   печатать новую таблицу при каждом изменении, пока не прервать (Ctrl+C)\n",
      "session ~/.local/share/ustoyan/Bd --watch"}},
#ifdef USTOYAN_CONCLUSIONS
    {{Conclusions, 2, Filters, {QStringLiteral("--profile")}}, Commands::conclusions,
     {"ПАПКА ФАЙЛ.pdf [--from ДАТА] [--to ДАТА] [--unit В/Ч] [--profile]",
      "Записывает заключения в один файл PDF.",
      "Записывает в один файл PDF заключения по результатам папки ПАПКА, по странице на\n"
      "результат, как их печатает программа.\n"
      "  --from ДАТА   только обследования с этой даты (включительно)\n"
      "  --to ДАТА     только обследования по эту дату (включительно)\n"
      "  --unit В/Ч    только обследованные этой войсковой части\n"
      "  --profile     после каждого заключения — страница с профилем результата\n"
      "Дата пишется как ДД.ММ.ГГГГ или ГГГГ-ММ-ДД.\n",
      "conclusions ~/.local/share/ustoyan/Bd заключения.pdf --unit 12345 --profile"}},
#endif
};

// Commands that draw pages run in a GUI application.
[[maybe_unused]] bool drawsPages([[maybe_unused]] const QString &name)
{
#ifdef USTOYAN_VIEWS
    // The names are kept next to the commands they belong to, so this file needs no list of its
    // own.
    return ViewCommands::drawsPages(name);
#else
    // Without the page views the tool has no summary or profile command; conclusions is recognised
    // separately in makeApplication().
    return false;
#endif
}

// The tool's output is its own lines: Qt's remarks about the session it runs in or the
// connections it closes stay out.
void onlySeriousQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped. After a fatal message Qt ends the program
    // itself once this handler returns, so the text must be written here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        Console::write(stderr, message + QLatin1Char('\n'));
}

// Drawing pages needs fonts, so conclusions run in a GUI application, with no screen unless
// the caller chose a platform. On Windows the system's own platform serves: it draws in the
// system's fonts and needs no screen (Qt's offscreen one would find no fonts there).
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    // Installed before the application object is created, so that remarks made during its start
    // are filtered too.
    qInstallMessageHandler(onlySeriousQtMessages);
#ifdef USTOYAN_CONCLUSIONS
    // Decided from the raw argv, since QCoreApplication::arguments() needs an application that
    // doesn't exist yet. Only the first word counts: `export conclusions` still gets the plain
    // application. The test of argc comes first because argv[1] is no word when the tool is
    // started alone.
    if (argc > 1 && (QString::fromLocal8Bit(argv[1]) == Conclusions || drawsPages(QString::fromLocal8Bit(argv[1])))) {
#ifndef Q_OS_WIN
        // The platform is picked while QGuiApplication is being constructed, so the variable must
        // be set before that. A value given by the caller is kept; a variable that is set but
        // empty counts as not given.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        // Qt keeps using argc and argv for as long as the application lives. That is why argc
        // arrives by reference: a copy would end with this call, while the application goes on in
        // main().
        return std::make_unique<QGuiApplication>(argc, argv);
    }
#endif
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Every command the tool knows, in the order of its help.
std::vector<const Tool::Command *> everyCommand()
{
    // Pointers spare a copy of the help and syntax, and put both tables into one list for lookup,
    // the general help and the list of names. They belong to the tables, so callers must not
    // delete them.
    std::vector<const Tool::Command *> all;
    // The loop variable has to be a reference: the address of a loop copy would be invalid after
    // its round.
    for (const Tool::Command &command : AllCommands)
        all.push_back(&command);
#ifdef USTOYAN_VIEWS
    // Static because the returned pointers refer to its elements; an ordinary local vector would
    // be destroyed on return. It is built once, at the first call.
    static const std::vector<Tool::Command> views = ViewCommands::commands();
    for (const Tool::Command &command : views)
        all.push_back(&command);
#endif
    return all;
}

// A start without a command: the commands by name, and the way to the help.
QString noCommandText()
{
    QStringList names;
    // Taken from the same list as the lookup, so commands left out of this build aren't offered.
    for (const Tool::Command *command : everyCommand())
        names << command->syntax.name;
    return QStringLiteral("не указана команда; команды: %1").arg(names.join(QStringLiteral(", ")));
}

// The command as the user types it, for both the general help and the help of one command. The
// space goes in only together with a synopsis, so a command without one leaves no blank at the
// end. For check the result is `ustoyan-bd check ПАПКА`.
QString usageLine(const Tool::Command &command)
{
    // The help is kept as plain char strings with Cyrillic text, so it is decoded from UTF-8
    // explicitly here and wherever else it is put into a QString.
    const QString synopsis = QString::fromUtf8(command.help.synopsis);
    // The two-argument arg() fills both places in one pass, so a percent sign with a digit inside
    // the synopsis would not be taken for a place.
    return QStringLiteral("ustoyan-bd %1%2").arg(command.syntax.name, synopsis.isEmpty() ? QString() : QLatin1Char(' ') + synopsis);
}

// `ustoyan-bd --help`: every command with its synopsis and its line.
QString usageText()
{
    QString text = QString::fromUtf8(UsageHead);
    // Two lines for each command: for check, `ustoyan-bd check ПАПКА` indented by two spaces, then
    // its summary indented by six.
    for (const Tool::Command *command : everyCommand())
        text += QStringLiteral("  %1\n      %2\n").arg(usageLine(*command), QString::fromUtf8(command->help.summary));
    return text + QLatin1Char('\n') + QString::fromUtf8(UsageTail);
}

// Finds a command by its exact name, case included: "export" is found, "Export" is not. An unknown
// name gives null, which the caller must test before use. The search goes through the list in
// order, so of two commands with the same name the second could never be run.
const Tool::Command *findCommand(const QString &name)
{
    for (const Tool::Command *command : everyCommand())
        if (command->syntax.name == name)
            return command;
    return nullptr;
}

// Shared by main(), for the first word of the command line, and asksForHelp(), for the words after
// a command, so both places accept the same spellings.
bool isHelp(const QString &word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h");
}

// `КОМАНДА … --help`: a help word among the command's arguments, before a "--" that ends them.
bool asksForHelp(const QStringList &arguments)
{
    // Looks at the words before CommandLine has parsed them, so a help word counts wherever it
    // stands and whatever else is wrong: `export --help` shows the help although both arguments
    // are absent.
    for (const QString &word : arguments) {
        // After "--" a help word is an ordinary argument: `check -- --help` names a folder called
        // "--help".
        if (word == QLatin1String("--"))
            return false;
        if (isHelp(word))
            return true;
    }
    return false;
}

// Turns the parser's verdict into the sentence shown to the user. offending() is used for the
// problems that concern one particular word; too few arguments has no such word and gives the two
// numbers instead. The switch has no default, so a compiler that warns about unhandled enumerators
// can point out a Problem added later. commandLineProblem() appends to the text, so the sentences
// end without a full stop.
QString commandLineProblemText(const CommandLine &line, const CommandSyntax &syntax)
{
    switch (line.problem()) {
    case CommandLine::Problem::None:
        break;
    case CommandLine::Problem::TooFewArguments:
        // For `merge Bd` the numbers are 2 needed and 1 given.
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
    // Reached for None, a case in which runCommand() doesn't ask for a text.
    return {};
}

// Takes the words after the command's name and returns the exit status of the process. The order
// matters: help first, then the check of the syntax, then the handler. A handler therefore starts
// only with a line that has no problem, and can read the arguments its entry declares without
// counting them.
int runCommand(const Tool::Command &command, const QStringList &arguments)
{
    if (asksForHelp(arguments)) {
        Console::write(stdout, Tool::commandHelpText(command));
        return 0;
    }
    const CommandLine line(command.syntax, arguments);
    if (line.problem() != CommandLine::Problem::None)
        return Tool::commandLineProblem(commandLineProblemText(line, command.syntax));
    // A UsageError is a line with the right form but an unusable value, such as `profile Bd abc
    // х.pdf`, and ends with status 2; a StoreError ends with 1. A handler must let no other
    // exception out, because main() catches none.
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

// Prints the error and returns the status, so that a command can end with `return
// Tool::fail(...)`. It neither throws nor exits: the caller has to return the value, or a status
// of its own as commandLineProblem() does.
int fail(const QString &text)
{
    Console::write(stderr, QStringLiteral("ustoyan-bd: ") + text + QLatin1Char('\n'));
    return 1;
}

// Reports go to standard output while fail() writes to standard error, so redirected output isn't
// mixed with error lines. The newline is added here; the text comes without one.
void say(const QString &text)
{
    Console::write(stdout, text + QLatin1Char('\n'));
}

// Reports how the writing of a file ended and chooses the exit status: the stop request's own
// status, 1 for another failure, 0 for success. It touches no file itself, so the caller must
// already have removed an unfinished one before passing completed as false. The notes are printed
// after the report, one to a line, and only on success.
int fileWritten(bool completed, qint64 count, const QString &counted, const QString &file, const QStringList &notes)
{
    // A stop request alone doesn't make a failure: if the file was completed all the same, the
    // success report below is given.
    if (!completed && StopRequest::requested()) {
        fail(QStringLiteral("прервано по запросу завершения: файл «%1» не записан, незавершённый файл удалён.")
                 .arg(QDir::toNativeSeparators(file)));
        // Replaces the 1 returned by fail(), so the caller of the tool can tell an interruption
        // from an error.
        return StopRequest::exitStatus();
    }
    if (!completed)
        return fail(QStringLiteral("файл «%1» не записан.").arg(QDir::toNativeSeparators(file)));
    // The label comes before the number: "Результаты", 12 and "a.csv" give `Результаты: 12, файл
    // a.csv`.
    say(QStringLiteral("%1: %2, файл %3").arg(counted).arg(count).arg(file));
    for (const QString &note : notes)
        say(note);
    return 0;
}

// Adds the pointer to the help and returns 2 in place of fail()'s 1, which lets a script tell a
// wrong call from work that failed. The text must come without a final full stop or newline, since
// "; справка: …" follows it directly.
int commandLineProblem(const QString &text)
{
    fail(text + QStringLiteral("; справка: ustoyan-bd --help"));
    return 2;
}

// Puts together the usage line, the full text and the example. The text of an entry has to end
// with a newline of its own; the newline that opens the example section then makes a blank line
// between them.
QString commandHelpText(const Command &command)
{
    QString text = QStringLiteral("Использование: %1\n\n").arg(usageLine(command));
    text += QString::fromUtf8(command.help.text);
    // Tests the first character, so an entry without an example must hold an empty string and not
    // a null pointer. The example is written without the program's name, which is added here.
    if (*command.help.example)
        text += QStringLiteral("\nПример:\n  ustoyan-bd %1\n").arg(QString::fromUtf8(command.help.example));
    return text;
}

} // namespace Tool

// Prepares the process, creates the application and then picks one of three ways: no words at all
// is a problem with status 2, a help word in first place prints the general help, and anything
// else is looked up as a command and passed to runCommand(). The number returned on each way is
// the exit status of the process.
int main(int argc, char *argv[])
{
    // Stands before every step that could print, since the tool's messages are Cyrillic text.
    Console::useUtf8();
    RunningMark::holdForLifetime();
    ResultFigures::install();
    // Kept until main() returns: the arguments are read through it, and a command runs while it
    // exists, session --watch even inside its event loop.
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    // Drops the program's own name, so the first element is the command; a start without words
    // leaves an empty list.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return Tool::commandLineProblem(noCommandText());
    if (isHelp(arguments.first())) {
        // The general help takes nothing after it: `ustoyan-bd --help export` is refused with
        // status 2, while `ustoyan-bd export --help` goes on to runCommand() and shows the help of
        // export.
        if (arguments.size() > 1)
            return Tool::commandLineProblem(QStringLiteral("лишний аргумент «%1» после %2").arg(arguments[1], arguments[0]));
        Console::write(stdout, usageText());
        return 0;
    }
    const Tool::Command *command = findCommand(arguments.value(0));
    if (!command)
        return Tool::commandLineProblem(QStringLiteral("неизвестная команда «%1»").arg(arguments.value(0)));
    // Removes the command's name, so that only its own words are parsed: `merge A B` passes on A
    // and B, the 2 arguments its entry asks for.
    return runCommand(*command, arguments.mid(1));
}
