// import-register and export-register: the register in from a personnel list and out to one.
#include "report/export/RegisterExport.h"
#include "store/base/Fields.h"
#include "store/database/Connection.h"
#include "store/transfer/RegisterImport.h"
#include "tools/Tool.h"

namespace {

int sheetOption(const CommandLine &line)
{
    const std::optional<QString> text = line.option(QStringLiteral("--sheet"));
    if (!text)
        return 0;
    bool ok = false;
    const int number = text->toInt(&ok);
    if (!ok || number < 1)
        throw Tool::UsageError(QStringLiteral("«%1» после --sheet — не номер листа; листы считаются с 1").arg(*text));
    return number - 1;
}

QString personOf(const RegisterImport::Entry &entry)
{
    QStringList parts{entry.surname, entry.name, entry.patronymic};
    parts.removeAll(QString());
    QString text = parts.join(QLatin1Char(' '));
    if (!entry.unit.isEmpty())
        text += QStringLiteral(", В/Ч ") + entry.unit;
    return text.isEmpty() ? QStringLiteral("(пусто)") : text;
}

void tellPlan(const RegisterImport::Plan &plan)
{
    if (plan.sheetNames.size() > 1)
        Tool::say(QStringLiteral("Лист %1 из %2: «%3».").arg(plan.sheet + 1).arg(plan.sheetNames.size()).arg(plan.sheetNames[plan.sheet]));
    Tool::say(QStringLiteral("Заголовок — строка %1.").arg(plan.headerRow));
    if (!plan.ignoredColumns.isEmpty())
        Tool::say(QStringLiteral("Не загружаются столбцы: %1.").arg(plan.ignoredColumns.join(QStringLiteral(", "))));
    for (const RegisterImport::Entry &entry : plan.entries)
        Tool::say(QStringLiteral("Строка %1: %2 — %3").arg(entry.row).arg(personOf(entry), RegisterImport::fateText(entry)));
    Tool::say(RegisterImport::summary(plan));
}

} // namespace

namespace Commands {

int importRegister(const CommandLine &line)
{
    const int sheet = sheetOption(line);
    Database db = Connection::acquireFolder(line.argument(0), Tables::Register);
    try {
        const RegisterImport::Plan plan = RegisterImport::prepare(db, line.argument(1), sheet);
        tellPlan(plan);
        if (line.isSet(QStringLiteral("--dry-run"))) {
            Tool::say(QStringLiteral("Проверка без записи (--dry-run): в список обследуемых ничего не добавлено."));
        } else {
            const qint64 added = RegisterImport::add(db, plan);
            Tool::say(QStringLiteral("Добавлено в список обследуемых: %1.").arg(added));
        }
    } catch (...) {
        Connection::release(db);
        throw;
    }
    Connection::release(db);
    return 0;
}

int exportRegister(const CommandLine &line)
{
    RegisterExport::Format format{};
    if (!RegisterExport::formatOf(line.argument(1), format))
        throw Tool::UsageError(QStringLiteral("по имени файла «%1» не понять его тип; нужно расширение .xlsx или .csv").arg(line.argument(1)));
    const qint64 written = RegisterExport::write(line.argument(0), line.argument(1), format);
    Tool::say(QStringLiteral("Выгружено обследуемых: %1, файл %2").arg(written).arg(line.argument(1)));
    return 0;
}

} // namespace Commands

const Tool::CommandHelp RegisterCommandsHelp::ImportRegister = {
    "ПАПКА ФАЙЛ [--sheet N] [--dry-run]",
    "Загружает в список обследуемых людей из списка личного состава (.xlsx, .ods, .csv).",
    "Загружает в список обследуемых папки данных ПАПКА людей из списка личного состава ФАЙЛ:\n"
    "книги Excel (.xlsx), книги LibreOffice (.ods) или таблицы CSV (.csv; кодировка UTF-8 или\n"
    "Windows-1251, разделитель «;», «,» или табуляция — определяются сами).\n"
    "\n"
    "Столбцы находятся по заголовкам, в любом порядке и любыми буквами: Фамилия, Имя, Отчество,\n"
    "В/Ч (или «№ В/Ч», «Воинская часть», «Подразделение») и, если есть, Примечание. Вместо\n"
    "трёх первых может быть один столбец «ФИО». Остальные столбцы не загружаются и называются.\n"
    "\n"
    "Для каждой строки списка печатается, что с ней будет: будет добавлен; уже есть в списке\n"
    "обследуемых (те же фамилия, имя, отчество и В/Ч — не добавляется второй раз); повторяет\n"
    "строку выше; не принят — и почему (не указана фамилия, фамилия длиннее 20 знаков и т. п.).\n"
    "Все подходящие строки добавляются сразу: или все, или ни одной. Повторная загрузка того\n"
    "же списка ничего не добавляет.\n"
    "\n"
    "  --sheet N   взять лист N книги (по умолчанию первый)\n"
    "  --dry-run   только показать, что будет, ничего не добавляя\n"
    "\n"
    "Если в папке есть файл server.ini, люди добавляются на сервер.\n",
    "import-register ~/.local/share/ustoyan/Bd призыв.xlsx --dry-run"};

const Tool::CommandHelp RegisterCommandsHelp::ExportRegister = {
    "ПАПКА ФАЙЛ.xlsx|ФАЙЛ.csv",
    "Выгружает список обследуемых в книгу Excel или таблицу CSV.",
    "Выгружает список обследуемых папки данных ПАПКА в книгу Excel (.xlsx) или таблицу CSV\n"
    "(.csv: UTF-8, разделитель «;») со столбцами Фамилия, Имя, Отчество, В/Ч и Примечание —\n"
    "теми же, по которым список загружается командой import-register. Так список можно\n"
    "перенести в другую папку данных или отдать в строевую часть и получить обратно.\n",
    "export-register ~/.local/share/ustoyan/Bd обследуемые.xlsx"};
