// Whole data folders: a backup taken while another connection writes, the check of a folder,
// and merging another seat's folder (twice: the second takes nothing).
#include "TransferFixture.h"

#include <QTemporaryDir>

#include <functional>

using namespace TransferFixture;

namespace {

using Damage = std::function<void(const QString &databaseFile)>;

void corruptMiddlePage(const QString &file)
{
    SqlHelpers::fillResults(file, 3000);
    const qint64 pageSize = SqlHelpers::scalar(file, "PRAGMA page_size").toLongLong();
    QFile f(file);
    f.open(QIODevice::ReadWrite);
    const qint64 pages = f.size() / pageSize;
    f.seek(pages / 2 * pageSize);
    f.write(QByteArray(pageSize, '\xA5'));
}

QVariantMap result(const QString &surname, const QVariant &uuid, const QString &date, int lie)
{
    return {{"F", surname}, {"I", "Имя"}, {"CH", "1234"}, {"DAT", date}, {"LOG", lie}, {"PR", 20}, {"KP", 10},
            {"MN", 8}, {"Leg4", 38}, {"Leg4Sten", 7}, {"Leg4Grup", 1}, {"PRSten", 6}, {"KPSten", 7}, {"MNSten", 8},
            {"Answers", "1Д 2Н"}, {"Uuid", uuid}};
}

// This seat: one person, one result with an identifier, one old result without.
void fillHere(const QString &db)
{
    ensureUuidColumn(db);
    addPerson(db, {"Иванов", "Иван", "Иванович", "1234", "здесь"});
    addResult(db, result("Иванов", "u-1", "2026-03-01", 3));
    QVariantMap old = result("Старый", QVariant(), "2020-01-01", 5);
    old.remove("Answers");
    addResult(db, old);
}

// The other seat: the same person (another note), a new person twice, the same two results,
// a new result with an identifier and two equal new results without one.
void fillOther(const QString &db)
{
    ensureUuidColumn(db);
    addPerson(db, {"Иванов", "Иван", "Иванович", "1234", "там"});
    addPerson(db, {"Петров", "Пётр", QVariant(), "5678", QVariant()});
    addPerson(db, {"Петров", "Пётр", QVariant(), "5678", "ещё раз"});
    addResult(db, result("Иванов", "u-1", "2026-03-01", 3));
    QVariantMap old = result("Старый", QVariant(), "2020-01-01", 5);
    old.remove("Answers");
    addResult(db, old);
    addResult(db, result("Петров", "u-2", "2026-03-02", 4));
    addResult(db, result("Сидоров", QVariant(), "2026-03-03", 6));
    addResult(db, result("Сидоров", QVariant(), "2026-03-03", 6));
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class TransferTest : public QObject
{
    Q_OBJECT

private slots:
    void backupIsConsistentWhileAnotherConnectionWrites();
    void backupReplacesAnEarlierCopy();
    void checkFindsWhatIsWrong_data();
    void checkFindsWhatIsWrong();
    void checkOfADamagedFileSaysWhatIsReadAndHowToRestore_data();
    void checkOfADamagedFileSaysWhatIsReadAndHowToRestore();
    void mergeTwiceTakesNothingTheSecondTime();
    void mergeChangesNothingWhenItFails_data();
    void mergeChangesNothingWhenItFails();
};

void TransferTest::backupIsConsistentWhileAnotherConnectionWrites()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 30000);
    QTemporaryDir out;
    const QString copy = out.filePath("copy.sqlite");
    Writer writer(folder.databaseFile(), 60000);

    // A transaction still open in another connection: the copy is taken without its rows.
    writer.begin();
    writer.insertResults(50);
    const Run underLock = runTool({"backup", folder.path(), copy});
    writer.commit();
    QCOMPARE(underLock.exitCode, 0);
    QCOMPARE(SqlHelpers::scalar(copy, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    QCOMPARE(SqlHelpers::scalar(copy, "SELECT count(*) FROM Result").toInt(), 30000);

    // Batches of 100 committed one after another while the copy is taken: it holds whole batches.
    QProcess tool;
    tool.start(TestData::toolPath(), {"backup", folder.path(), copy});
    QVERIFY(tool.waitForStarted());
    int batches = 0;
    while (!tool.waitForFinished(1)) {
        writer.begin();
        writer.insertResults(100);
        writer.commit();
        ++batches;
    }
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(SqlHelpers::scalar(copy, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    const int copied = SqlHelpers::scalar(copy, "SELECT count(*) FROM Result").toInt() - 30050;
    QVERIFY2(copied >= 0 && copied % 100 == 0 && copied <= batches * 100,
             qPrintable(QStringLiteral("%1 rows of %2 batches").arg(copied).arg(batches)));
    QCOMPARE(filesIn(out.path()), QStringList{"copy.sqlite"});
    // The copy is a data folder's database in its own right.
    QDir().rename(copy, out.filePath("ustoyan.sqlite"));
    QCOMPARE(runTool({"check", out.path()}).exitCode, 0);
}

void TransferTest::backupReplacesAnEarlierCopy()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    QTemporaryDir out;
    const QString copy = out.filePath("copy.sqlite");
    QCOMPARE(runTool({"backup", folder.path(), copy}).exitCode, 0);
    addPerson(folder.databaseFile(), {"Новый", "Человек", "", "1", ""});
    const Run again = runTool({"backup", folder.path(), copy});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.contains("записана"));
    QCOMPARE(SqlHelpers::scalar(copy, "SELECT F FROM FIO").toString(), QStringLiteral("Новый"));
    QCOMPARE(filesIn(out.path()), QStringList{"copy.sqlite"});
}

void TransferTest::checkFindsWhatIsWrong_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("report");
    const auto sql = [](const QString &statement) { return Damage([statement](const QString &file) { SqlHelpers::exec(file, statement); }); };
    QTest::newRow("sound") << Damage([](const QString &) {}) << 0 << "Нарушений не найдено.";
    QTest::newRow("no register") << sql("DROP TABLE FIO") << 1 << "Нет таблицы «FIO».";
    QTest::newRow("no lie score") << sql("ALTER TABLE Result DROP COLUMN LOG") << 1 << "В таблице «Result» нет поля «LOG».";
    QTest::newRow("a question missing") << sql("DELETE FROM Vopros WHERE NumVopros = 42") << 1 << "не все вопросы с номерами от 1 до 165: есть 164";
    QTest::newRow("a question twice") << sql("INSERT INTO Vopros VALUES (7, 'ещё раз')") << 1 << "повторяющимися номерами";
    QTest::newRow("newer program") << sql("PRAGMA user_version = 99") << 1 << "создана более новой версией программы (версия 99";
    QTest::newRow("older, before the protocol")
        << Damage([](const QString &file) {
               SqlHelpers::exec(file, "ALTER TABLE Result DROP COLUMN Answers");
               SqlHelpers::exec(file, "PRAGMA user_version = 1");
           })
        << 0 << "База данных версии 1; программа обновит её";
    QTest::newRow("damaged page") << Damage(corruptMiddlePage) << 1 << "целостност";
    QTest::newRow("not a database at all") << Damage([](const QString &file) {
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.write(QByteArray(100, 'x')); // the header
    }) << 1 << "Базу данных не удаётся открыть";
}

// A damaged file is reported as a whole: what is wrong, what each table still gives, and the way
// back from a backup, in the folder's own names.
void TransferTest::checkOfADamagedFileSaysWhatIsReadAndHowToRestore_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QStringList>("lines");
    const auto withTwoPersons = [](const Damage &damage) {
        return Damage([damage](const QString &file) {
            SqlHelpers::exec(file, "INSERT INTO FIO (F, I, O, CH) VALUES ('Иванов', 'Иван', 'Иванович', '1'), "
                                   "('Петров', 'Пётр', 'Петрович', '2')");
            damage(file);
        });
    };
    QTest::newRow("a page of the results") << withTwoPersons(corruptMiddlePage)
        << QStringList{"Что читается:", "  «FIO» (список обследуемых): 2 записи.", "  «Vopros» (вопросы): 165 записей.",
                       "  «Result» (результаты обследований): не читается (", "Как восстановить:",
                       "результаты из этого файла программа не прочтёт"};
    QTest::newRow("the header") << withTwoPersons([](const QString &file) {
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.write(QByteArray(100, 'x'));
    }) << QStringList{"не является базой данных", "Что читается:", "  ничего: файл базы данных не открывается.",
                      "Как восстановить:"};
}

void TransferTest::checkOfADamagedFileSaysWhatIsReadAndHowToRestore()
{
    QFETCH(Damage, damage);
    QFETCH(QStringList, lines);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    damage(folder.databaseFile());
    const Run run = runTool({"check", folder.path()});
    QCOMPARE(run.exitCode, 1);
    const QString shown = QDir::toNativeSeparators(folder.path());
    lines << QStringLiteral("ustoyan-bd backup %1 ФАЙЛ").arg(shown) << QStringLiteral("ustoyan-bd check %1").arg(shown)
          << QDir::toNativeSeparators(folder.databaseFile());
    for (const QString &line : lines)
        QVERIFY2(run.out.contains(line), qPrintable(line + "\n--- not in ---\n" + run.out));
}

void TransferTest::checkFindsWhatIsWrong()
{
    QFETCH(Damage, damage);
    QFETCH(int, exitCode);
    QFETCH(QString, report);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    damage(folder.databaseFile());
    const QByteArray before = digest(folder.databaseFile());
    const Run run = runTool({"check", folder.path()});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(report), qPrintable(run.out + run.err));
    QVERIFY(run.out.startsWith("Проверка папки данных"));
    if (exitCode != 0)
        QVERIFY2(run.err.contains("найдены нарушения") && run.err.count('\n') == 1, qPrintable(run.err));
    QCOMPARE(digest(folder.databaseFile()), before); // the check only reads
}

void TransferTest::mergeTwiceTakesNothingTheSecondTime()
{
    TempDataFolder here(TempDataFolder::DatabaseOnly);
    TempDataFolder other(TempDataFolder::DatabaseOnly);
    fillHere(here.databaseFile());
    fillOther(other.databaseFile());
    const QByteArray otherBefore = digest(other.databaseFile());

    const Run first = runTool({"merge", here.path(), other.path()});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out, QStringLiteral("Обследуемые: добавлено 1, пропущено (уже есть) 2.\n"
                                       "Результаты: добавлено 3, пропущено (уже есть) 2.\n"));
    const QString db = here.databaseFile();
    QCOMPARE(SqlHelpers::scalar(db, "SELECT group_concat(F || '/' || coalesce(Prim, '-'), ',') FROM FIO").toString(),
             QStringLiteral("Иванов/здесь,Петров/-"));
    QCOMPARE(SqlHelpers::scalar(db, "SELECT group_concat(F, ',') FROM (SELECT F FROM Result ORDER BY NN)").toString(),
             QStringLiteral("Иванов,Старый,Петров,Сидоров,Сидоров"));
    QCOMPARE(SqlHelpers::scalar(db, "SELECT Uuid FROM Result WHERE F = 'Петров'").toString(), QStringLiteral("u-2"));
    // Taken without an identifier, the two results got one each; the old result here keeps none.
    QCOMPARE(SqlHelpers::scalar(db, "SELECT count(DISTINCT Uuid) FROM Result WHERE F = 'Сидоров' AND length(Uuid) = 36").toInt(), 2);
    QCOMPARE(SqlHelpers::scalar(db, "SELECT count(*) FROM Result WHERE Uuid IS NULL").toInt(), 1);
    // Every stored field came across.
    QCOMPARE(SqlHelpers::scalar(db, "SELECT CH || DAT || LOG || PR || KP || MN || Leg4 || Leg4Sten || Leg4Grup || PRSten || KPSten "
                                    "|| MNSten || Answers FROM Result WHERE F = 'Петров'").toString(),
             QStringLiteral("12342026-03-0242010838716781Д 2Н"));

    const Run second = runTool({"merge", here.path(), other.path()});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out, QStringLiteral("Обследуемые: добавлено 0, пропущено (уже есть) 3.\n"
                                        "Результаты: добавлено 0, пропущено (уже есть) 5.\n"));
    QCOMPARE(SqlHelpers::scalar(db, "SELECT count(*) FROM Result").toInt(), 5);
    QCOMPARE(SqlHelpers::scalar(db, "SELECT count(*) FROM FIO").toInt(), 2);
    QCOMPARE(digest(other.databaseFile()), otherBefore); // the other folder is only read
}

void TransferTest::mergeChangesNothingWhenItFails_data()
{
    QTest::addColumn<Damage>("prepareHere");
    QTest::addColumn<Damage>("prepareOther");
    QTest::addColumn<QString>("message");
    const Damage nothing = [](const QString &) {};
    // A trigger here refuses the fourth insert, after the register and two results went in.
    QTest::newRow("refused half way")
        << Damage([](const QString &file) {
               SqlHelpers::exec(file, "CREATE TRIGGER refuse BEFORE INSERT ON Result WHEN NEW.F = 'Сидоров' "
                                      "BEGIN SELECT RAISE(ABORT, 'отказано'); END");
           })
        << nothing << "отказано";
    QTest::newRow("other folder of a newer program")
        << nothing << Damage([](const QString &file) { SqlHelpers::exec(file, "ALTER TABLE Result ADD COLUMN Extra TEXT"); })
        << "записана более новой версией программы";
}

void TransferTest::mergeChangesNothingWhenItFails()
{
    QFETCH(Damage, prepareHere);
    QFETCH(Damage, prepareOther);
    QFETCH(QString, message);
    TempDataFolder here(TempDataFolder::DatabaseOnly);
    TempDataFolder other(TempDataFolder::DatabaseOnly);
    fillHere(here.databaseFile());
    fillOther(other.databaseFile());
    prepareHere(here.databaseFile());
    prepareOther(other.databaseFile());
    const QByteArray before = digest(here.databaseFile());
    const Run run = runTool({"merge", here.path(), other.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message) && run.err.count('\n') == 1, qPrintable(run.err));
    QCOMPARE(digest(here.databaseFile()), before);
}

QTEST_GUILESS_MAIN(TransferTest)
#include "tst_transfer.moc"
