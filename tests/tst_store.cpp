// The data store: opening and its errors, navigation, changes, filtering and durability.
#include "DataFolder.h"
#include "SqlHelpers.h"
#include "StoreError.h"
#include "TableCursor.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QString openError(const QString &folder, const QString &table)
{
    TableCursor cursor(table);
    cursor.setLocation(folder);
    try {
        cursor.open();
    } catch (const StoreError &error) {
        if (cursor.isOpen())
            return QStringLiteral("open after error");
        return error.text();
    }
    return QString();
}

void addPerson(TableCursor &cursor, const QString &surname)
{
    cursor.append();
    cursor.setFieldText(QStringLiteral("F"), surname);
    cursor.post();
}

} // namespace

class StoreTest : public QObject
{
    Q_OBJECT

private slots:
    void openingFailuresNameTableAndPath_data();
    void openingFailuresNameTableAndPath();
    void openingNeverCreatesAnything();
    void emptyTableIsAtEndAtOnce();
    void naturalOrderAndEndOfTable();
    void fieldNamesIgnoreCase();
    void nonIntegerQuestionNumberIsRefused_data();
    void nonIntegerQuestionNumberIsRefused();
    void postIsCommittedAtOnce();
    void closeDropsPendingChange();
    void moveSavesPendingChange();
    void deleteMovesToFollowingRecord();
    void deleteWithoutRecordFails();
    void filterValueWithQuote();
    void filterOffRestoresAllAndMovesFirst();
    void refusedFilterForms_data();
    void refusedFilterForms();
    void closedTableOperationsFail();
    void olderDatabaseIsUpgradedInPlace();
    void newerDatabaseIsRefused();
    void dataFolderIgnoresWorkingDirectory();
    void datesAreShownDayMonthYear();
};

void StoreTest::openingFailuresNameTableAndPath_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expectedPart");

    QTest::newRow("missing folder") << "missing-folder" << "FIO" << "нет папки данных";
    QTest::newRow("missing file") << "missing-file" << "FIO" << "нет файла базы данных";
    QTest::newRow("not a database") << "garbage" << "Vopros" << "не является базой данных";
    QTest::newRow("missing table") << "drop-table" << "Result" << "её нет в базе данных";
    QTest::newRow("missing field") << "drop-field" << "FIO" << "нет поля «Prim»";
}

void StoreTest::openingFailuresNameTableAndPath()
{
    QFETCH(QString, setup);
    QFETCH(QString, table);
    QFETCH(QString, expectedPart);

    TempDataFolder folder(setup == "missing-folder" ? TempDataFolder::Missing
                          : setup == "missing-file" || setup == "garbage" ? TempDataFolder::Empty
                                                                            : TempDataFolder::DatabaseOnly);
    if (setup == "garbage") {
        QFile file(folder.databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (setup == "drop-table") {
        SqlHelpers::exec(folder.databaseFile(), "DROP TABLE Result");
    } else if (setup == "drop-field") {
        SqlHelpers::exec(folder.databaseFile(), "ALTER TABLE FIO DROP COLUMN Prim");
    }

    const QString error = openError(folder.path(), table);
    QVERIFY2(error.contains(expectedPart), qPrintable(error));
    QVERIFY2(error.contains("«" + table + "»"), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(folder.path().chopped(1))), qPrintable(error));
}

void StoreTest::openingNeverCreatesAnything()
{
    TempDataFolder folder(TempDataFolder::Empty);
    QVERIFY(!openError(folder.path(), "FIO").isEmpty());
    QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    TempDataFolder missing(TempDataFolder::Missing);
    QVERIFY(!openError(missing.path(), "FIO").isEmpty());
    QVERIFY(!QDir(missing.path()).exists());
}

void StoreTest::emptyTableIsAtEndAtOnce()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::exec(folder.databaseFile(), "DELETE FROM Vopros");
    auto questions = openCursor(folder, "Vopros");
    questions->first();
    QVERIFY(questions->eof());
    QCOMPARE(questions->recordCount(), 0);
    QCOMPARE(questions->currentRow(), -1);
    QVERIFY(questions->fieldIsNull("Vopros"));
}

void StoreTest::naturalOrderAndEndOfTable()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto people = openCursor(folder, "FIO");
    const QStringList surnames{"Яковлев", "Абрамов", "Михайлов"};
    for (const QString &surname : surnames)
        addPerson(*people, surname);

    QStringList seen;
    people->first();
    while (!people->eof()) {
        seen << people->fieldText("F");
        people->next();
    }
    QCOMPARE(seen, surnames);
    // The last record stays current once the end is reached.
    QCOMPARE(people->fieldText("F"), QStringLiteral("Михайлов"));
    QCOMPARE(people->currentRow(), 2);

    // The shipped questions come in their natural order 1..165.
    auto questions = openCursor(folder, "Vopros");
    QCOMPARE(questions->recordCount(), 165);
    questions->first();
    for (int expected = 1; expected <= 165; ++expected) {
        QCOMPARE(questions->fieldInteger("NumVopros"), expected);
        questions->next();
    }
    QVERIFY(questions->eof());
}

void StoreTest::fieldNamesIgnoreCase()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto results = openCursor(folder, "Result");
    results->append();
    results->setFieldInteger("leg4sten", 7);
    results->setFieldInteger("PRSTEN", 3);
    results->post();
    QCOMPARE(results->fieldText("LEG4STEN"), QStringLiteral("7"));
    QCOMPARE(results->fieldText("PRSten"), QStringLiteral("3"));
    QVERIFY_THROWS_EXCEPTION(StoreError, results->fieldText("NoSuchField"));
}

void StoreTest::nonIntegerQuestionNumberIsRefused_data()
{
    QTest::addColumn<QVariant>("number");
    QTest::newRow("text") << QVariant("abc");
    QTest::newRow("null") << QVariant();
    QTest::newRow("fraction") << QVariant("1.5");
}

void StoreTest::nonIntegerQuestionNumberIsRefused()
{
    QFETCH(QVariant, number);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::exec(folder.databaseFile(), "UPDATE Vopros SET NumVopros = ? WHERE NumVopros = 1", {number});
    auto questions = openCursor(folder, "Vopros");
    questions->first();
    try {
        questions->fieldInteger("NumVopros");
        QFAIL("a question number that is not an integer was read");
    } catch (const StoreError &error) {
        QVERIFY(error.text().contains("NumVopros"));
    }
    QCOMPARE(questions->currentRow(), 0);
}

void StoreTest::postIsCommittedAtOnce()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto people = openCursor(folder, "FIO");
    addPerson(*people, "Петров");
    // Another connection sees the record while the cursor is still open.
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT F FROM FIO").toString(), QStringLiteral("Петров"));
    QCOMPARE(people->fieldText("F"), QStringLiteral("Петров"));
    QCOMPARE(people->state(), TableCursor::State::Browse);
}

void StoreTest::closeDropsPendingChange()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto people = openCursor(folder, "FIO");
    addPerson(*people, "Петров");
    people->setFieldText("Prim", "не сохранять");
    people->append(); // saves the note
    people->setFieldText("F", "Сидоров");
    people->close();  // drops the new record
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM FIO").toInt(), 1);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT Prim FROM FIO").toString(), QStringLiteral("не сохранять"));

    people->open();
    people->setFieldText("Prim", "изменение");
    people->close();
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT Prim FROM FIO").toString(), QStringLiteral("не сохранять"));
}

void StoreTest::moveSavesPendingChange()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto people = openCursor(folder, "FIO");
    addPerson(*people, "Первый");
    addPerson(*people, "Второй");
    people->first();
    people->setFieldText("Prim", "заметка");
    QCOMPARE(people->fieldText("Prim"), QStringLiteral("заметка"));
    people->moveTo(1);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT Prim FROM FIO WHERE F = 'Первый'").toString(),
             QStringLiteral("заметка"));
    people->moveTo(0);
    people->setFieldText("Prim", "отменить");
    people->cancel();
    QCOMPARE(people->fieldText("Prim"), QStringLiteral("заметка"));
}

void StoreTest::deleteMovesToFollowingRecord()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto people = openCursor(folder, "FIO");
    for (const char *surname : {"А", "Б", "В"})
        addPerson(*people, surname);
    people->moveTo(1);
    people->remove();
    QCOMPARE(people->fieldText("F"), QStringLiteral("В"));
    people->remove();
    QCOMPARE(people->fieldText("F"), QStringLiteral("А"));
    QCOMPARE(people->recordCount(), 1);
}

void StoreTest::deleteWithoutRecordFails()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto people = openCursor(folder, "FIO");
    QVERIFY_THROWS_EXCEPTION(StoreError, people->remove());
    // A new record not yet stored is discarded by deleting.
    people->append();
    people->setFieldText("F", "Черновик");
    people->remove();
    QCOMPARE(people->state(), TableCursor::State::Browse);
    QCOMPARE(people->recordCount(), 0);
}

void StoreTest::filterValueWithQuote()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto people = openCursor(folder, "FIO");
    addPerson(*people, "O'Brien");
    addPerson(*people, "O");
    addPerson(*people, "O'Brien' OR '1'='1");
    people->setFilterText("F='O''Brien'");
    people->setFiltered(true);
    QCOMPARE(people->recordCount(), 1);
    QCOMPARE(people->fieldText("F"), QStringLiteral("O'Brien"));
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM FIO").toInt(), 3);
}

void StoreTest::filterOffRestoresAllAndMovesFirst()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 5);
    auto results = openCursor(folder, "Result");
    results->moveTo(3);
    const QString number = results->fieldText("NN");
    results->setFilterText("NN='" + number + "'");
    results->setFiltered(true);
    QCOMPARE(results->recordCount(), 1);
    QCOMPARE(results->fieldText("NN"), number);
    QCOMPARE(results->visibleRowCount(), 1);
    results->setFiltered(false);
    QCOMPARE(results->recordCount(), 5);
    QCOMPARE(results->currentRow(), 0);
}

void StoreTest::refusedFilterForms_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("unquoted") << "NN=1";
    QTest::newRow("injection") << "NN='1' OR '1'='1'";
    QTest::newRow("statement") << "NN='1'; DROP TABLE Result";
    QTest::newRow("other operator") << "NN>'1'";
    QTest::newRow("unknown field") << "Nope='1'";
    QTest::newRow("lone quote") << "NN='1''";
}

void StoreTest::refusedFilterForms()
{
    QFETCH(QString, filter);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 3);
    auto results = openCursor(folder, "Result");
    results->setFilterText(filter);
    QVERIFY_THROWS_EXCEPTION(StoreError, results->setFiltered(true));
    QVERIFY(!results->isFiltered());
    QCOMPARE(results->recordCount(), 3);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM Result").toInt(), 3);
}

void StoreTest::closedTableOperationsFail()
{
    TableCursor results("Result");
    QVERIFY_THROWS_EXCEPTION(StoreError, results.recordCount());
    QVERIFY_THROWS_EXCEPTION(StoreError, results.first());
    QVERIFY_THROWS_EXCEPTION(StoreError, results.append());
    QVERIFY_THROWS_EXCEPTION(StoreError, results.setFiltered(true));
    QCOMPARE(results.visibleRowCount(), 0);
}

void StoreTest::olderDatabaseIsUpgradedInPlace()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QString file = folder.databaseFile();
    SqlHelpers::exec(file, "ALTER TABLE Result DROP COLUMN Answers");
    SqlHelpers::exec(file, "PRAGMA user_version = 1");
    SqlHelpers::fillResults(file, 2);

    auto results = openCursor(folder, "Result");
    QVERIFY(results->fieldIndex("Answers") >= 0);
    QCOMPARE(results->recordCount(), 2);
    results->close();
    QCOMPARE(SqlHelpers::scalar(file, "PRAGMA user_version").toInt(), 2);
}

void StoreTest::newerDatabaseIsRefused()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::exec(folder.databaseFile(), "PRAGMA user_version = 99");
    QVERIFY(openError(folder.path(), "FIO").contains("более новой версией"));
}

void StoreTest::dataFolderIgnoresWorkingDirectory()
{
    const QString expected = QDir(QCoreApplication::applicationDirPath()).filePath("Bd") + "/";
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QString found = DataFolder::path();
    QDir::setCurrent(before);
    QCOMPARE(found, expected);

    // A cursor without a location uses that folder.
    DataFolder::overrideForTesting(QString());
    QCOMPARE(openError(QString(), "FIO").contains(QDir::toNativeSeparators(expected)), true);
}

void StoreTest::datesAreShownDayMonthYear()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    auto results = openCursor(folder, "Result");
    results->append();
    results->setFieldDate("DAT", QDate(2026, 3, 9));
    results->post();
    QCOMPARE(results->fieldText("DAT"), QStringLiteral("09.03.2026"));
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT DAT FROM Result").toString(), QStringLiteral("2026-03-09"));
}

QTEST_GUILESS_MAIN(StoreTest)
#include "tst_store.moc"
