// Loading the register from a personnel list: the fate of every row of lists written by the real
// programs, columns found by their headers, the all-or-nothing insert, nothing ever doubled, the
// tool's import-register (with its dry run) and export-register, and the same on a server for an
// operator and for a seat.
#include "DocumentReaders.h"
#include "EngineFolder.h"
#include "PostgresCluster.h"
#include "SqlHelpers.h"
#include "TestSupport.h"
#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Connection.h"
#include "store/transfer/RegisterImport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using RegisterImport::Fate;

QString fixture(const QString &name)
{
    return TestData::sourceDir() + QStringLiteral("/tests/data/register/") + name;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when Fate grows; the empty string after it is reached only by a value outside the four.
QString fateWord(Fate fate)
{
    switch (fate) {
    case Fate::Add: return QStringLiteral("add");
    case Fate::InRegister: return QStringLiteral("in");
    case Fate::Repeated: return QStringLiteral("repeat");
    case Fate::Refused: return QStringLiteral("refused");
    }
    return {};
}

// An entry as one line: row|fate|F|I|O|CH|note|reason.
QString line(const RegisterImport::Entry &entry)
{
    // An empty field keeps its separators, so a missing surname shows as two bars side by side, as
    // in «5|refused||Семён|…», and a field cannot slide into its neighbour's place unnoticed.
    return QStringList{QString::number(entry.row), fateWord(entry.fate), entry.surname, entry.name, entry.patronymic,
                       entry.unit, entry.note, entry.reason}
        .join(QLatin1Char('|'));
}

// The plan for `file` against the register of `folder`.
RegisterImport::Plan planFor(const QString &folder, const QString &file, int sheet = 0)
{
    // The plan is returned by value after its connection is given back, and addAll takes a
    // connection of its own. That gap lets a test change the register, install a trigger or take a
    // lock between planning and adding.
    Database db = Connection::acquireFolder(folder, Tables::Register);
    try {
        RegisterImport::Plan plan = RegisterImport::prepare(db, file, sheet);
        Connection::release(db);
        return plan;
    } catch (...) {
        // The connection goes back on the failing path too, and the bare throw passes on the same
        // exception object, so columnsAndRows can still catch it as a StoreError and compare its
        // text.
        Connection::release(db);
        throw;
    }
}

qint64 addAll(const QString &folder, const RegisterImport::Plan &plan)
{
    Database db = Connection::acquireFolder(folder, Tables::Register);
    try {
        // The result is the number of entries really inserted, which can be lower than the plan's
        // count of Fate::Add when the register has changed since the plan was made.
        const qint64 added = RegisterImport::add(db, plan);
        Connection::release(db);
        return added;
    } catch (...) {
        Connection::release(db);
        throw;
    }
}

QStringList lines(const RegisterImport::Plan &plan)
{
    QStringList all;
    for (const RegisterImport::Entry &entry : plan.entries)
        all << line(entry);
    return all;
}

// The register of a SQLite folder, F|I|O|CH|Prim per entry in the order added.
QStringList storedRegister(const QString &databaseFile)
{
    QStringList entries;
    // Ordering by rowid gives the order of insertion here, so comparing the whole list also checks
    // that people are added in the order of the file's rows.
    for (const QVariantList &row : SqlHelpers::rows(databaseFile, "SELECT F, I, O, CH, Prim FROM FIO ORDER BY rowid")) {
        QStringList cells;
        // toString() gives the same empty text for NULL and for an empty string; the ∅ keeps them
        // apart, so the tests can demand that an absent note is stored as NULL.
        for (const QVariant &value : row)
            cells << (value.isNull() ? QStringLiteral("∅") : value.toString());
        entries << cells.join(QLatin1Char('|'));
    }
    return entries;
}

// The rows of personnel.fods (and of the three files LibreOffice wrote from it), worked out by
// hand: what becomes of each.
const QStringList FixtureLines{
    "3|add|Иванов|Иван|Иванович|12345||",
    "4|add|Петров|Пётр|Петрович|12345|носит очки|",
    "5|refused||Семён|Семёнович|54321||не указана фамилия",
    "6|refused|Константинопольский-Длинный|Ян|Янович|1||фамилия длиннее 20 знаков: «Константинопольский-Длинный» — 27 знаков",
    "7|repeat|Иванов|Иван|Иванович|12345|повтор|повторяет строку 3",
    "8|add|Сидоров|Сидор|Сидорович|777||",
    "9|add|=HYPERLINK(\"a\")|А|Б|1||",
    "11|add|Ёлкина|Алёна|Сергеевна|12345||",
};

// These are the five «add» rows of FixtureLines: 3, 4, 8, 9 and 11. Иванов has no note although
// row 7 repeats him with «повтор»: a repeat is dropped whole and does not complete the first
// entry.
const QStringList FixtureRegister{
    "Иванов|Иван|Иванович|12345|∅",
    "Петров|Пётр|Петрович|12345|носит очки",
    "Сидоров|Сидор|Сидорович|777|∅",
    "=HYPERLINK(\"a\")|А|Б|1|∅",
    "Ёлкина|Алёна|Сергеевна|12345|∅",
};

// A list written by openpyxl; or, when the first row is «csv:», the rows as a UTF-8 CSV file
// (openpyxl refuses control characters).
QString makeList(const QTemporaryDir &dir, const QStringList &rows)
{
    // value(0) gives an empty string for an empty list instead of failing. The «csv:» marker is
    // left out of the file by mid(1), so the header after it is row 1 of the list and row numbers
    // in the expected lines start from there.
    if (rows.value(0) == QLatin1String("csv:")) {
        const QString path = dir.filePath("list.csv");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // The row is copied because replace() edits in place. Cells are not quoted, so a cell of a
        // CSV case must hold no «;», and in neither format can it hold «|».
        for (const QString &row : rows.mid(1))
            file.write(QString(row).replace(QLatin1Char('|'), QLatin1Char(';')).toUtf8() + "\r\n");
        return path;
    }
    // Python is looked for only after the CSV branch, so the CSV case runs without openpyxl.
    // qFatal ends the whole test program; QVERIFY cannot be used here, as it returns without a
    // value and this function must return a path.
    const QString python = DocumentReaders::pythonWithOpenpyxl();
    if (python.isEmpty())
        qFatal("python3-openpyxl is not installed");
    const QString path = dir.filePath("list.xlsx");
    QProcess process;
    // The rows travel as separate arguments with no shell between, so blanks, bars, «#» and empty
    // rows reach the script unchanged.
    process.start(python, QStringList{fixture("make_files.py"), "list", path} + rows);
    // waitForFinished also returns false when the process could not be started, so a missing
    // interpreter ends here as well as a script that takes over a minute.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("make_files.py failed: %s", process.readAllStandardError().constData());
    return path;
}

} // namespace

class RegisterImportTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, after the last test. The server is shared by the rows of
    // onTheServer and so is stopped here and not in the test itself.
    void cleanupTestCase() { EngineRows::stopServer(); }

    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // added there. Each test makes its own data folder, so neither the order of slots nor running
    // a single one changes a result.
    void fixtureFates_data();
    void fixtureFates();
    void columnsAndRows_data();
    void columnsAndRows();
    void addsOnceInOneTransaction();
    void failureHalfWayAddsNothing_data();
    void failureHalfWayAddsNothing();
    void personAddedMeanwhileIsNotDoubled();
    void toolDryRunTellsEveryRowAndWritesNothing();
    void toolCommandLine_data();
    void toolCommandLine();
    void exportedListComesBackTheSame_data();
    void exportedListComesBackTheSame();
    void onTheServer_data();
    void onTheServer();
};

void RegisterImportTest::fixtureFates_data()
{
    QTest::addColumn<QString>("file");
    // All three rows are compared with the same FixtureLines, so the readers of the three formats
    // must agree on texts, row numbers and column letters.
    QTest::newRow("xlsx by LibreOffice") << "personnel.xlsx";
    QTest::newRow("ods by LibreOffice") << "personnel.ods";
    // No encoding is passed with the file; the import has to find it out itself, or the Cyrillic
    // headers would not be recognised.
    QTest::newRow("csv by LibreOffice, Windows-1251") << "personnel-cp1251.csv";
}

void RegisterImportTest::fixtureFates()
{
    QFETCH(QString, file);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const RegisterImport::Plan plan = planFor(folder.path(), fixture(file));
    // Rows are counted from 1 as a spreadsheet shows them, and a row may yield no entry at all:
    // FixtureLines goes from 9 to 11.
    QCOMPARE(plan.headerRow, 2);
    QCOMPARE(plan.ignoredColumns, (QStringList{"«№ п/п» (столбец A)", "«Должность» (столбец F)"}));
    QCOMPARE(lines(plan), FixtureLines);
    // The four numbers cover the plan's entries without overlap: 5 + 0 + 1 + 2 makes the eight
    // lines of FixtureLines.
    QCOMPARE(RegisterImport::summary(plan),
             QStringLiteral("Будет добавлено: 5; уже есть в списке обследуемых: 0; повторов в списке: 1; не принято: 2."));
    QCOMPARE(storedRegister(folder.databaseFile()), QStringList()); // the plan writes nothing
}

void RegisterImportTest::columnsAndRows_data()
{
    QTest::addColumn<QStringList>("rows"); // cells with «|» between; #N a number; merge:A1:C1
    QTest::addColumn<QStringList>("expected"); // the plan's lines, or the refusal after «не загружен: »
    // Three things are matched loosely here: letter case, the colon after «Примечание», and
    // «Воинская часть» for В/Ч. The unit is a numeric cell and must come out as «12345», with no
    // decimal part.
    QTest::newRow("headers in any order and letter case")
        << QStringList{"ОТЧЕСТВО|имя|Воинская часть|ФАМИЛИЯ|Примечание:", "Иванович|Иван|#12345|Иванов|годен"}
        << QStringList{"2|add|Иванов|Иван|Иванович|12345|годен|"};
    // The first word is the surname, the second the name, and all that follows the patronymic, so
    // «Гусейн оглы» stays together. Runs of blanks count as one separator. With two words the
    // patronymic is empty and the row is refused, not guessed at.
    QTest::newRow("one ФИО column, a patronymic of two words")
        << QStringList{"Ф.И.О.|подразделение", "Мамедов   Эльчин Гусейн оглы|в/ч 1", "Иванов Иван|2"}
        << QStringList{"2|add|Мамедов|Эльчин|Гусейн оглы|в/ч 1||", "3|refused|Иванов|Иван||2||не указано отчество"};
    // The header text is in A1 only; the merge is what tells that B and C belong to ФИО too. The
    // three cells below are then taken as surname, name and patronymic, without splitting by
    // words.
    QTest::newRow("ФИО merged over three columns")
        << QStringList{"ФИО|||В/Ч", "merge:A1:C1", "Иванов|Иван|Иванович|#1"}
        << QStringList{"2|add|Иванов|Иван|Иванович|1||"};
    // The lower row names the parts of ФИО while В/Ч reaches down by its own merge D1:D2. The
    // «merge:» items are not rows of the sheet, so the person is in row 3. Column E is not a known
    // one and its number does not get into the entry.
    QTest::newRow("header of two rows")
        << QStringList{"ФИО|||№ В/Ч|№ п/п", "Фамилия|Имя|Отчество", "merge:A1:C1", "merge:D1:D2", "Иванов|Иван|Иванович|#1|#1"}
        << QStringList{"3|add|Иванов|Иван|Иванович|1||"};
    // The title and the blank row are passed over in the search for the header but still counted,
    // which puts the person in row 4.
    QTest::newRow("title rows above the header")
        << QStringList{"Список личного состава", "", "Фамилия|Имя|Отчество|В/Ч", "Иванов|Иван|Иванович|#1"}
        << QStringList{"4|add|Иванов|Иван|Иванович|1||"};
    // Row 3 has no unit cell of its own and takes 12345 from the merge D2:D3. Without the merge it
    // would be refused for a missing unit, as Петров is in the next case.
    QTest::newRow("unit merged down over its people")
        << QStringList{"Фамилия|Имя|Отчество|В/Ч", "Иванов|Иван|Иванович|#12345", "Петров|Пётр|Петрович", "merge:D2:D3"}
        << QStringList{"2|add|Иванов|Иван|Иванович|12345||", "3|add|Петров|Пётр|Петрович|12345||"};
    // An incomplete row stays in the plan with what it has, so the user can find it in the list.
    // The reason names all missing fields at once, and its verb agrees with them: «не указано имя»
    // for one, «не указаны …» for several.
    QTest::newRow("cells missing from a row")
        << QStringList{"Фамилия|Имя|Отчество|В/Ч", "Иванов||Иванович|#1", "Петров|||", "|||#5"}
        << QStringList{"2|refused|Иванов||Иванович|1||не указано имя",
                       "3|refused|Петров|||||не указаны имя, отчество и номер В/Ч",
                       "4|refused||||5||не указаны фамилия, имя и отчество"};
    // Lengths are counted in characters: in UTF-8 a Cyrillic letter takes two bytes, and a count
    // of bytes would refuse names half as long. The two accepted names differ by one letter,
    // otherwise the second would be a repeat and not an add. The refused patronymic is quoted
    // whole, 22 characters against the 20 allowed.
    QTest::newRow("names at and over the limit, shown whole")
        << QStringList{"Фамилия|Имя|Отчество|В/Ч", "Иванов|Ааааааааааааааааааа|Иванович|#1", "Иванов|Аааааааааааааааааааа|Иванович|#1",
                       "Иванов|Иван|Ёёёёёёёёёёёёёёёёёёёёёё|#1"}
        << QStringList{"2|add|Иванов|Ааааааааааааааааааа|Иванович|1||",
                       "3|add|Иванов|Аааааааааааааааааааа|Иванович|1||",
                       "4|refused|Иванов|Иван|Ёёёёёёёёёёёёёёёёёёёёёё|1||отчество длиннее 20 знаков: «Ёёёёёёёёёёёёёёёёёёёёёё» — 22 знака"};
    // A surname of digits alone is refused and quoted in the reason. With a control character
    // inside, the reason describes the trouble but leaves the text out.
    QTest::newRow("not text")
        << QStringList{"csv:", "Фамилия|Имя|Отчество|В/Ч", "12345|Иван|Иванович|1", "Ива\u0007нов|Иван|Иванович|1"}
        << QStringList{"2|refused|12345|Иван|Иванович|1||фамилия без единой буквы: «12345»",
                       "3|refused|Ива\u0007нов|Иван|Иванович|1||фамилия содержит не текст (управляющие знаки)"};
    // Repeats are looked for after trimming and after numbers have become text: «  Иванов » equals
    // «Иванов», and the numeric 1 equals the text «1 ».
    QTest::newRow("blanks around, and a repeat that differs only by them")
        << QStringList{"Фамилия|Имя|Отчество|В/Ч", "  Иванов |Иван|Иванович|#1", "Иванов|Иван|Иванович|1 "}
        << QStringList{"2|add|Иванов|Иван|Иванович|1||", "3|repeat|Иванов|Иван|Иванович|1||повторяет строку 2"};
    // A missing column refuses the whole list, while a missing cell refuses only its row. The
    // message gives the header row that was recognised, so the user can see where the program
    // looked.
    QTest::newRow("no unit column")
        << QStringList{"Фамилия|Имя|Отчество", "Иванов|Иван|Иванович"}
        << QStringList{"в строке заголовка (строка 1) нет столбцов «В/Ч»; нужны столбцы Фамилия, Имя, Отчество и В/Ч (или ФИО и В/Ч)."};
    QTest::newRow("no header at all")
        << QStringList{"Иванов|Иван|Иванович|#1"}
        << QStringList{"в первых строках листа нет заголовка столбца «Фамилия» или «ФИО»."};
}

void RegisterImportTest::columnsAndRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString list = makeList(dir, rows);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    QStringList got;
    // A plan and a refusal both end up in `got` and meet the same comparison. A case that expects
    // a refusal therefore fails when the list is accepted, and the other way round.
    try {
        got = lines(planFor(folder.path(), list));
    } catch (const StoreError &error) {
        // The message carries the path of a temporary folder, different on each run. It is checked
        // as part of the prefix and cut off, leaving the reason alone for the data rows.
        const QString prefix = QStringLiteral("Список «%1» не загружен: ").arg(list);
        QVERIFY2(error.text().startsWith(prefix), qPrintable(error.text()));
        got = QStringList{error.text().mid(prefix.size())};
    }
    QCOMPARE(got, expected);
}

void RegisterImportTest::addsOnceInOneTransaction()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // Петров goes in without a note, while the list has «носит очки» for him. The ∅ expected below
    // shows that the import leaves an existing entry as it is.
    SqlHelpers::exec(folder.databaseFile(), "INSERT INTO FIO (F, I, O, CH) VALUES ('Петров', 'Пётр', 'Петрович', '12345')");
    const RegisterImport::Plan first = planFor(folder.path(), fixture("personnel.xlsx"));
    QCOMPARE(first.count(Fate::InRegister), 1);
    QCOMPARE(addAll(folder.path(), first), 4);
    // He was inserted first and so leads the expected order; the four newcomers follow in the
    // order of the list.
    QStringList expected{"Петров|Пётр|Петрович|12345|∅"};
    for (const QString &entry : FixtureRegister)
        if (!entry.startsWith("Петров"))
            expected << entry;
    QCOMPARE(storedRegister(folder.databaseFile()), expected);
    // The kept row count must agree with the table: one person inserted by hand and four by the
    // import.
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT N FROM RowCounts WHERE TableName = 'FIO'").toInt(), 5);
    // The same list again: everyone is there, nothing is added.
    const RegisterImport::Plan second = planFor(folder.path(), fixture("personnel.ods"));
    QCOMPARE(second.count(Fate::Add), 0);
    // The register is consulted before the earlier rows of the list. In the first plan row 7 was a
    // repeat of row 3; with Иванов stored, both are InRegister, and 6 with the 2 refused again
    // makes 8.
    QCOMPARE(second.count(Fate::InRegister), 6); // the list's repeat of a person is in the register too
    QCOMPARE(second.count(Fate::Repeated), 0);
    QCOMPARE(addAll(folder.path(), second), 0);
    QCOMPARE(addAll(folder.path(), first), 0); // even the first, stale plan adds nothing now
    QCOMPARE(storedRegister(folder.databaseFile()), expected);
}

void RegisterImportTest::failureHalfWayAddsNothing_data()
{
    // `fault` is either the word «lock» or an SQL statement to run against the database.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // Ёлкина is the last person to be added, so others are already inserted when the trigger
    // fires. RAISE(ABORT) undoes only its own statement and leaves the transaction open; the
    // earlier inserts disappear only if add() rolls the whole of it back.
    QTest::newRow("the fourth insert refused")
        << "CREATE TRIGGER refuse BEFORE INSERT ON FIO WHEN NEW.F = 'Ёлкина' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"
        << "refused by the test";
    QTest::newRow("another program writing") << "lock" << "заблокирован";
}

void RegisterImportTest::failureHalfWayAddsNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // The plan is made before the fault is put in place, so the error caught below can come only
    // from the adding.
    const RegisterImport::Plan plan = planFor(folder.path(), fixture("personnel.xlsx"));
    // The optional gives the lock a life shorter than the test: only one data row takes it, and it
    // has to be released before the register is read back.
    std::optional<SqlHelpers::LockHolder> lock;
    if (fault == "lock")
        lock.emplace(folder.databaseFile(), SqlHelpers::LockHolder::Write);
    else
        SqlHelpers::exec(folder.databaseFile(), fault);
    // If addAll throws nothing, this stays empty and the contains() check fails, since neither
    // expected message is empty.
    QString error;
    try {
        addAll(folder.path(), plan);
    } catch (const StoreError &failure) {
        error = failure.text();
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    lock.reset();
    QCOMPARE(storedRegister(folder.databaseFile()), QStringList());
    // The row count has to be undone together with the rows; a count left above zero would mean it
    // was changed outside the transaction.
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT N FROM RowCounts WHERE TableName = 'FIO'").toInt(), 0);
}

// Someone adds a person of the list between the preview and the adding: the person stays single.
void RegisterImportTest::personAddedMeanwhileIsNotDoubled()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const RegisterImport::Plan plan = planFor(folder.path(), fixture("personnel.xlsx"));
    QCOMPARE(plan.count(Fate::Add), 5);
    // The note differs from the list, where Сидоров has none. He is still the same person, because
    // only surname, name, patronymic and unit are compared.
    SqlHelpers::exec(folder.databaseFile(), "INSERT INTO FIO (F, I, O, CH, Prim) VALUES ('Сидоров', 'Сидор', 'Сидорович', '777', 'вручную')");
    QCOMPARE(addAll(folder.path(), plan), 4);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM FIO WHERE F = 'Сидоров'").toInt(), 1);
    // The hand-written note survives: the import skips the person and does not update the entry.
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT Prim FROM FIO WHERE F = 'Сидоров'").toString(), QStringLiteral("вручную"));
}

void RegisterImportTest::toolDryRunTellsEveryRowAndWritesNothing()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QString list = fixture("personnel.xlsx");
    const TestData::ToolRun run = TestData::runTool({"import-register", folder.path(), list, "--dry-run"});
    // The error text is compared before the exit code, so a failing run shows what the tool said
    // and not just a number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The output is compared whole, so any change of wording has to be made here too. A missing
    // surname leaves no blank before the name in row 5, and notes are not printed: row 4 does not
    // show «носит очки».
    QCOMPARE(run.out, QStringLiteral(
                          "Лист 1 из 2: «Список».\n"
                          "Заголовок — строка 2.\n"
                          "Не загружаются столбцы: «№ п/п» (столбец A), «Должность» (столбец F).\n"
                          "Строка 3: Иванов Иван Иванович, В/Ч 12345 — будет добавлен\n"
                          "Строка 4: Петров Пётр Петрович, В/Ч 12345 — будет добавлен\n"
                          "Строка 5: Семён Семёнович, В/Ч 54321 — не принят: не указана фамилия\n"
                          "Строка 6: Константинопольский-Длинный Ян Янович, В/Ч 1 — не принят: фамилия длиннее 20 знаков: "
                          "«Константинопольский-Длинный» — 27 знаков\n"
                          "Строка 7: Иванов Иван Иванович, В/Ч 12345 — повторяет строку 3\n"
                          "Строка 8: Сидоров Сидор Сидорович, В/Ч 777 — будет добавлен\n"
                          "Строка 9: =HYPERLINK(\"a\") А Б, В/Ч 1 — будет добавлен\n"
                          "Строка 11: Ёлкина Алёна Сергеевна, В/Ч 12345 — будет добавлен\n"
                          "Будет добавлено: 5; уже есть в списке обследуемых: 0; повторов в списке: 1; не принято: 2.\n"
                          "Проверка без записи (--dry-run): в список обследуемых ничего не добавлено.\n"));
    QCOMPARE(storedRegister(folder.databaseFile()), QStringList());

    const TestData::ToolRun add = TestData::runTool({"import-register", folder.path(), list});
    // Refused rows are no failure of the command: it exits with 0 though two people were not
    // accepted, and does so again below when nobody is left to add.
    QCOMPARE(add.exitCode, 0);
    QVERIFY(add.out.endsWith("Добавлено в список обследуемых: 5.\n"));
    QCOMPARE(storedRegister(folder.databaseFile()), FixtureRegister);
    const TestData::ToolRun again = TestData::runTool({"import-register", folder.path(), list});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.endsWith("Будет добавлено: 0; уже есть в списке обследуемых: 6; повторов в списке: 0; не принято: 2.\n"
                               "Добавлено в список обследуемых: 0.\n"));
    QCOMPARE(storedRegister(folder.databaseFile()), FixtureRegister);

    // Sheets are counted from 1, so this is the second one. Сидоров is on both sheets and was
    // stored from the first; Мамедов is new and, with no --dry-run given, becomes the last entry
    // of the register.
    const TestData::ToolRun second = TestData::runTool({"import-register", folder.path(), list, "--sheet", "2"});
    QCOMPARE(second.exitCode, 0);
    QVERIFY(second.out.contains("Строка 2: Сидоров Сидор Сидорович, В/Ч 777 — уже есть в списке обследуемых\n"));
    QVERIFY(second.out.contains("Строка 3: Мамедов Эльчин Гусейн оглы, В/Ч 777 — будет добавлен\n"));
    QCOMPARE(storedRegister(folder.databaseFile()).constLast(), QStringLiteral("Мамедов|Эльчин|Гусейн оглы|777|∅"));
}

void RegisterImportTest::toolCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // FOLDER and LIST stand for a folder and the fixture
    // The codes tell two kinds of failure apart: 2 for a command line that cannot be understood, 1
    // for a proper command whose file cannot be used as asked.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");        // the start of what is printed (out, else err)
    QTest::newRow("import help") << QStringList{"import-register", "--help"} << 0
                                 << "Использование: ustoyan-bd import-register ПАПКА ФАЙЛ [--sheet N] [--dry-run]\n";
    QTest::newRow("export help") << QStringList{"export-register", "-h"} << 0
                                 << "Использование: ustoyan-bd export-register ПАПКА ФАЙЛ.xlsx|ФАЙЛ.csv\n";
    QTest::newRow("sheet not a number") << QStringList{"import-register", "FOLDER", "LIST", "--sheet", "первый"} << 2
                                        << "ustoyan-bd: «первый» после --sheet — не номер листа; листы считаются с 1; справка: ustoyan-bd --help\n";
    QTest::newRow("sheet missing") << QStringList{"import-register", "FOLDER", "LIST", "--sheet", "5"} << 1
                                   << "ustoyan-bd: Файл «LIST» не прочитан: в книге листов: 2, листа 5 в ней нет.\n";
    // Import reads .ods but export writes only .xlsx and .csv, so this name is refused as a
    // mistake in the command line.
    QTest::newRow("export to an unknown type") << QStringList{"export-register", "FOLDER", "список.ods"} << 2
                                               << "ustoyan-bd: по имени файла «список.ods» не понять его тип; нужно расширение .xlsx или .csv; справка: ustoyan-bd --help\n";
}

void RegisterImportTest::toolCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QString list = fixture("personnel.xlsx");
    // The replacement works on substrings and minds letter case, so a new data row must not use
    // FOLDER or LIST in capitals for anything else.
    arguments.replaceInStrings(QStringLiteral("FOLDER"), folder.path());
    arguments.replaceInStrings(QStringLiteral("LIST"), list);
    output.replace(QStringLiteral("LIST"), list);
    const TestData::ToolRun run = TestData::runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Help is expected on standard output and complaints on standard error. Only the start is
    // compared, which leaves the rest of the help text free to change.
    QVERIFY2((exitCode == 0 ? run.out : run.err).startsWith(output), qPrintable(run.out + run.err));
    if (exitCode == 0)
        QVERIFY(run.out.contains("Пример:\n"));
    QCOMPARE(storedRegister(folder.databaseFile()), QStringList());
}

void RegisterImportTest::exportedListComesBackTheSame_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "обследуемые.xlsx";
    QTest::newRow("csv") << "обследуемые.csv";
}

// Awkward texts go out and come back as they were: «;», quotes, a line break in a note, a unit
// that a spreadsheet would take for a formula, a number-like unit.
void RegisterImportTest::exportedListComesBackTheSame()
{
    QFETCH(QString, file);
    TempDataFolder from(TempDataFolder::DatabaseOnly);
    // The doubled quote is SQL for a single one, giving О'Нил. char(13) and char(10) put a real CR
    // LF into the note, and the second person's NULL note must not come back as empty text.
    SqlHelpers::exec(from.databaseFile(), "INSERT INTO FIO (F, I, O, CH, Prim) VALUES "
                                          "('Иванов', 'Иван', 'Иванович', '012345', 'годен; \"очки\"' || char(13) || char(10) || 'вторая строка'),"
                                          "('О''Нил', 'Ён', 'Ёлкин', '+7', NULL),"
                                          "('=СУММ(А1)', 'Ян', 'Янович', '-', '@метка')");
    const QStringList before = storedRegister(from.databaseFile());
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const TestData::ToolRun out = TestData::runTool({"export-register", from.path(), path});
    QCOMPARE(out.err, QString());
    QCOMPARE(out.out, QStringLiteral("Выгружено обследуемых: 3, файл %1\n").arg(path));
    if (file.endsWith(".xlsx")) {
        // openpyxl, which has nothing to do with the writer, reads the same cells, all as text.
        QProcess reader;
        // Text in an xlsx file may hold a character as _xHHHH_, for instance _x000D_ for a
        // carriage return; the script turns these back before comparing. It also puts the cell's
        // type before the value, and an empty cell becomes null.
        reader.start(DocumentReaders::pythonWithOpenpyxl(),
                     {"-c",
                      "import sys, json, re, openpyxl\n"
                      "text = lambda v: re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), str(v))\n"
                      "sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                      "print(json.dumps([[c.data_type + ':' + text(c.value) if c.value is not None else None for c in row]"
                      " for row in sheet.iter_rows()], ensure_ascii=False))\n",
                      path});
        QVERIFY(reader.waitForFinished(60000));
        // «s» marks a string cell. Stored as a formula, =СУММ(А1) would carry another type, and
        // 012345 stored as a number would lose its leading zero.
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
                 QStringLiteral("[[\"s:Фамилия\", \"s:Имя\", \"s:Отчество\", \"s:В/Ч\", \"s:Примечание\"], "
                                "[\"s:Иванов\", \"s:Иван\", \"s:Иванович\", \"s:012345\", \"s:годен; \\\"очки\\\"\\r\\nвторая строка\"], "
                                "[\"s:О'Нил\", \"s:Ён\", \"s:Ёлкин\", \"s:+7\", null], "
                                "[\"s:=СУММ(А1)\", \"s:Ян\", \"s:Янович\", \"s:-\", \"s:@метка\"]]"));
    }
    // Loading the file into the register it came from shows only that the people are recognised,
    // since notes play no part in that. The empty folder below is what proves notes, NULLs and
    // order.
    const TestData::ToolRun back = TestData::runTool({"import-register", from.path(), path});
    QCOMPARE(back.exitCode, 0);
    QVERIFY2(back.out.endsWith("Будет добавлено: 0; уже есть в списке обследуемых: 3; повторов в списке: 0; не принято: 0.\n"
                               "Добавлено в список обследуемых: 0.\n"),
             qPrintable(back.out));
    TempDataFolder to(TempDataFolder::DatabaseOnly);
    QCOMPARE(TestData::runTool({"import-register", to.path(), path}).exitCode, 0);
    QCOMPARE(storedRegister(to.databaseFile()), before);
}

void RegisterImportTest::onTheServer_data()
{
    QTest::addColumn<QString>("user");
    // With no name given, connectAs is not called and the folder keeps the user it was made with.
    QTest::newRow("operator") << QString();
    QTest::newRow("seat") << "import_seat";
}

// A seat adds to the register as its own register window does; both see the same fates.
void RegisterImportTest::onTheServer()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, user);
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    if (!user.isEmpty()) {
        // PostgreSQL has no CREATE ROLE IF NOT EXISTS, and roles belong to the whole server, not
        // to one database, so a role left by an earlier run is accepted through the exception
        // handler. The name is put in unquoted and must stay a plain lower-case identifier.
        EngineRows::server()->execute("postgres", QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN IN ROLE ustoyan_seat; "
                                                                 "EXCEPTION WHEN duplicate_object THEN NULL; END $$").arg(user));
        folder.connectAs(user);
    }
    // exec returns the error text, so an empty string means success. PostgreSQL folds unquoted
    // names to lower case, hence the quotes around table and column names.
    QCOMPARE(folder.exec(R"(INSERT INTO "FIO" ("F", "I", "O", "CH") VALUES ('Петров', 'Пётр', 'Петрович', '12345'))"), QString());
    const TestData::ToolRun dry = TestData::runTool({"import-register", folder.path(), fixture("personnel.ods"), "--dry-run"});
    QCOMPARE(dry.err, QString());
    QVERIFY(dry.out.contains("Строка 4: Петров Пётр Петрович, В/Ч 12345 — уже есть в списке обследуемых\n"));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 1);
    const TestData::ToolRun add = TestData::runTool({"import-register", folder.path(), fixture("personnel.ods")});
    QCOMPARE(add.err, QString());
    QVERIFY(add.out.endsWith("Добавлено в список обследуемых: 4.\n"));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 5);
    // The server keeps its row count in a table of its own; it must reach 5 like the table,
    // counting the person inserted above.
    QCOMPARE(folder.scalar(R"(SELECT "Rows" FROM "UstoyanRowCount" WHERE "TableName" = 'FIO')").toInt(), 5);
    // As in a SQLite folder, the list's note for Петров is not written into the entry that was
    // already there.
    QCOMPARE(folder.scalar(R"(SELECT "Prim" FROM "FIO" WHERE "F" = 'Петров')").isNull(), true);
    QCOMPARE(folder.scalar(R"(SELECT "CH" FROM "FIO" WHERE "F" = 'Ёлкина')").toString(), QStringLiteral("12345"));
    // The xlsx file now follows the ods one, so people stored from one format must be recognised
    // from the other on the server as well.
    const TestData::ToolRun again = TestData::runTool({"import-register", folder.path(), fixture("personnel.xlsx")});
    QVERIFY(again.out.endsWith("Добавлено в список обследуемых: 0.\n"));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 5);
}

// This main creates a QCoreApplication, so the tests run without a display. The moc file is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(RegisterImportTest)
#include "tst_registerimport.moc"
