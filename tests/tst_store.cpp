// The data store: opening and its errors, navigation, changes, filtering and durability.
#include "EngineFolder.h"
#include "SqlHelpers.h"
#include "store/base/StoreError.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/database/DatabaseIdentity.h"
#include "store/database/Schema.h"
#include "store/folder/DataFolder.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {


// Stores through the cursor itself, so that the cursor ends on the new record in Browse state.
// Tests lean on that: closeDropsPendingChange edits the note straight after this call without
// moving.
void addPerson(TableCursor &cursor, const QString &surname)
{
    cursor.append();
    cursor.setFieldText(QStringLiteral("F"), surname);
    cursor.post();
}

// Appends `count` results "Фамилия1"... as another writer, the same statement on both engines.
void fillResults(const EngineFolder &folder, int count)
{
    // For a count of 3 the recursion yields 1, 2, 3 and stores Фамилия1 to Фамилия3 with
    // identifiers u1 to u3, distinct because Uuid is unique. The seed row is unconditional, so a
    // count of 0 would still insert one. An empty string from exec means the statement succeeded.
    QCOMPARE(folder.exec(QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                                        "INSERT INTO \"Result\" (\"F\", \"Uuid\") SELECT 'Фамилия' || n, 'u' || n FROM g")
                             .arg(count)),
             QString());
}

} // namespace

// Something another writer does to the tables while a cursor works.
using OtherWriter = std::function<void(const EngineFolder &)>;
// Lets Qt Test carry the function through a data table column: addColumn and QFETCH pass values as
// QVariant, which needs the type registered. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(OtherWriter)

class StoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: a slot ending in _data runs first and fills a table, then
    // its partner runs once per row. A renamed test needs its data slot renamed with it.
    void openingFailuresNameTableAndPath_data();
    void openingFailuresNameTableAndPath();
    void openingNeverCreatesAnything();
    void emptyTableIsAtEndAtOnce_data();
    void emptyTableIsAtEndAtOnce();
    void naturalOrderAndEndOfTable_data();
    void naturalOrderAndEndOfTable();
    void fieldNamesIgnoreCase_data();
    void fieldNamesIgnoreCase();
    void nonIntegerQuestionNumberIsRefused_data();
    void nonIntegerQuestionNumberIsRefused();
    void postIsCommittedAtOnce_data();
    void postIsCommittedAtOnce();
    void closeDropsPendingChange_data();
    void closeDropsPendingChange();
    void moveSavesPendingChange_data();
    void moveSavesPendingChange();
    void deleteMovesToFollowingRecord_data();
    void deleteMovesToFollowingRecord();
    void deleteWithoutRecordFails_data();
    void deleteWithoutRecordFails();
    void filterValueWithQuote_data();
    void filterValueWithQuote();
    void filterOffRestoresAllAndMovesFirst_data();
    void filterOffRestoresAllAndMovesFirst();
    void refusedFilterForms_data();
    void refusedFilterForms();
    void closedTableOperationsFail();
    void olderDatabaseIsUpgradedInPlace_data();
    void olderDatabaseIsUpgradedInPlace();
    void versionThreeGetsTheAnsweringColumns_data();
    void versionThreeGetsTheAnsweringColumns();
    void newerDatabaseIsRefused();
    void everyDatabaseHasAnIdentityOfItsOwn();
    void upgradeGivesAnIdentityOnce();
    void openingWritesNothing();
    void countIsKeptWithoutReadingTheTable();
    void postFindsItsOwnRecordWhateverOthersDo_data();
    void postFindsItsOwnRecordWhateverOthersDo();
    void refreshAndDeleteFollowTheKey_data();
    void refreshAndDeleteFollowTheKey();
    void rowsAddedByOthersWaitForTheNextRefresh_data();
    void rowsAddedByOthersWaitForTheNextRefresh();
    void changeOfARecordDeletedByAnotherWriterChangesNothing_data();
    void changeOfARecordDeletedByAnotherWriterChangesNothing();
    void registerKeysAreNeverReused();
    void registerKeyIsNotAField_data();
    void registerKeyIsNotAField();
    void processesPostingAtOnceEachFindTheirOwnRecord_data();
    void processesPostingAtOnceEachFindTheirOwnRecord();
    void insertIfAbsentStoresOnce_data();
    void insertIfAbsentStoresOnce();
    void messagesNameTheDatabase_data();
    void messagesNameTheDatabase();
    // Qt Test knows this name and calls it once after the last test, wherever it is declared among
    // the slots.
    void cleanupTestCase();
    void dataFolderIgnoresWorkingDirectory();
    void datesAreShownDayMonthYear_data();
    void datesAreShownDayMonthYear();
};

// A fault made for real on a data folder; what it returns keeps the fault alive (a lock, a
// permission) until the check is done. No value: the fault cannot be made here (file permissions
// do not stop the superuser).
struct Fault
{
    // The state of the folder before make runs. For a missing folder or file this state is the
    // whole fault.
    TempDataFolder::Contents contents = TempDataFolder::DatabaseOnly;
    // Two levels of emptiness differ here: an empty optional means the fault could not be made,
    // while a null pointer inside a filled optional is a valid fault, as withoutWritePermission
    // returns one. Test the optional, not the pointer.
    std::function<std::optional<std::shared_ptr<void>>(TempDataFolder &)> make;
    // What fails: opening (the default) or a use of the open table.
    std::function<void(TableCursor &)> use;
};
Q_DECLARE_METATYPE(Fault)

namespace {

// For faults that live in the file or folder itself and need nothing held while the check runs.
std::shared_ptr<void> nothing()
{
    return std::make_shared<int>(0);
}

// Takes write permission away until the returned value goes; none when that does not stop writes.
std::optional<std::shared_ptr<void>> withoutWritePermission(const QString &path)
{
    // The permissions are remembered whole, so the restore brings back exactly what was there and
    // not just a write bit.
    const QFile::Permissions before = QFile::permissions(path);
    QFile::setPermissions(path, before & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
    // The pointer is null, yet a shared_ptr built with a deleter still runs it when the last owner
    // goes. That deleter is what puts the permissions back.
    std::shared_ptr<void> restore(nullptr, [path, before](void *) { QFile::setPermissions(path, before); });
    // Asked after the restore is set up, so this early return also puts the permissions back. A
    // superuser still counts as able to write here, and the caller then skips the row.
    if (QFileInfo(path).isWritable())
        return std::nullopt;
    return restore;
}

// Replaces bytes in the middle of a file and leaves the rest as it was. The file must exist
// already for the damage to mean anything.
void overwrite(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    // ReadWrite does not truncate, whereas WriteOnly alone would empty the file first. A failed
    // check leaves this helper, not the test that called it.
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.seek(offset);
    f.write(bytes);
}

} // namespace

void StoreTest::openingFailuresNameTableAndPath_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expectedPart");

    // Builds a fault out of one SQL statement. The statement runs when the row is tested, not
    // while the table is filled, and just its pointer is captured, so it has to be a string
    // literal.
    const auto sql = [](const char *statement) {
        return [statement](TempDataFolder &folder) -> std::optional<std::shared_ptr<void>> {
            SqlHelpers::exec(folder.databaseFile(), statement);
            return nothing();
        };
    };
    // The folder contents given beside it are already the fault.
    const auto none = [](TempDataFolder &) -> std::optional<std::shared_ptr<void>> { return nothing(); };

    QTest::newRow("missing folder") << Fault{TempDataFolder::Missing, none, {}} << "FIO" << "нет папки данных";
    QTest::newRow("missing file") << Fault{TempDataFolder::Empty, none, {}} << "FIO" << "нет файла базы данных";
    // The file exists and has a plausible size, but does not begin with the header SQLite looks
    // for. This is kept apart from the damaged row, where the header stays good.
    QTest::newRow("not a database") << Fault{TempDataFolder::Empty, [](TempDataFolder &folder) -> std::optional<std::shared_ptr<void>> {
        QFile file(folder.databaseFile());
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'x'));
        return nothing();
    }, {}} << "Vopros" << "не является базой данных";
    QTest::newRow("damaged") << Fault{TempDataFolder::DatabaseOnly, [](TempDataFolder &folder) -> std::optional<std::shared_ptr<void>> {
        // SQLite's file header takes the first 100 bytes and the first page's tree begins right
        // after it. Starting at 100 leaves the header valid, so the file is still recognised as a
        // database and the cause is damage.
        overwrite(folder.databaseFile(), 100, QByteArray(400, '\x5a')); // the table list's page
        return nothing();
    }, {}} << "Result" << "повреждена";
    QTest::newRow("locked by another program") << Fault{TempDataFolder::DatabaseOnly, [](TempDataFolder &folder) -> std::optional<std::shared_ptr<void>> {
        // The lock lasts as long as this object, which the test keeps until its checks are done.
        return std::make_shared<SqlHelpers::LockHolder>(folder.databaseFile());
    }, {}} << "FIO" << "заблокирована";
    // Reading works, writing does not: opening means writable too.
    QTest::newRow("being written by another program") << Fault{TempDataFolder::DatabaseOnly, [](TempDataFolder &folder) -> std::optional<std::shared_ptr<void>> {
        return std::make_shared<SqlHelpers::LockHolder>(folder.databaseFile(), SqlHelpers::LockHolder::Write);
    }, {}} << "Result" << "заблокирована";
    // On systems where the user can write regardless of permissions the helper returns no value
    // and the row is skipped. The same holds for the folder row below.
    QTest::newRow("read-only file") << Fault{TempDataFolder::DatabaseOnly, [](TempDataFolder &folder) {
        return withoutWritePermission(folder.databaseFile());
    }, {}} << "FIO" << "файл защищён от записи";
    QTest::newRow("read-only folder") << Fault{TempDataFolder::DatabaseOnly, [](TempDataFolder &folder) {
        return withoutWritePermission(folder.path());
    }, {}} << "FIO" << "нет права записи в папку";
    QTest::newRow("newer version") << Fault{TempDataFolder::DatabaseOnly, sql("PRAGMA user_version = 99"), {}}
                                   << "Vopros" << "более новой версией";
    QTest::newRow("missing table") << Fault{TempDataFolder::DatabaseOnly, sql("DROP TABLE Result"), {}} << "Result" << "её нет в базе данных";
    // Opening succeeds here, since a lost column is noticed when it is named. The function in the
    // last member reads the field and so brings out the error.
    QTest::newRow("missing field, at its use") << Fault{TempDataFolder::DatabaseOnly, sql("ALTER TABLE FIO DROP COLUMN Prim"),
                                                       [](TableCursor &cursor) { cursor.fieldText("Prim"); }}
                                               << "FIO" << "нет поля «Prim»";
    QTest::newRow("missing field, when set") << Fault{TempDataFolder::DatabaseOnly, sql("ALTER TABLE Result DROP COLUMN LOG"),
                                                     [](TableCursor &cursor) {
                                                         // Setting needs a record to act on, so a new one is
                                                         // begun first. It is not posted, as the error is
                                                         // expected from the set call.
                                                         cursor.append();
                                                         cursor.setFieldInteger("LOG", 3);
                                                     }}
                                             << "Result" << "нет поля «LOG»";
}

// Every cause has its own text naming the table and the database; the fault is real.
void StoreTest::openingFailuresNameTableAndPath()
{
    // Makes the fault, opens the table and checks the text of the error. Rows without a use
    // function must fail in open, rows with one must open and then fail in that function.
    QFETCH(Fault, fault);
    QFETCH(QString, table);
    QFETCH(QString, expectedPart);

    TempDataFolder folder(fault.contents);
    // Must stay in scope to the end: dropping it would release the lock or restore the permission
    // before the cursor is tried. Declared after the folder, it is destroyed before it, so
    // permissions are back when the folder goes.
    const auto kept = fault.make(folder);
    if (!kept)
        QSKIP("file permissions do not stop this user from writing");

    QString error;
    TableCursor cursor(table);
    cursor.setLocation(folder.path());
    try {
        cursor.open();
        // Reached when open did not throw, which is right just for the rows that carry a use
        // function. For the others this line is the failure.
        QVERIFY2(fault.use, "the table opened");
        fault.use(cursor);
        QFAIL("the missing field was used without an error");
    } catch (const StoreError &e) {
        // Kept outside the try block's scope so that the checks below can look at one text for
        // both kinds of row.
        error = e.text();
    }
    QCOMPARE(cursor.isOpen(), bool(fault.use)); // a missing field does not stop the opening
    QVERIFY2(error.contains(expectedPart), qPrintable(error));
    QVERIFY2(error.contains("«" + table + "»"), qPrintable(error));
    // The path is compared without its last character, the closing separator, so the message may
    // name the folder with or without it.
    QVERIFY2(error.contains(QDir::toNativeSeparators(folder.path().chopped(1))), qPrintable(error));
    // Keeps the causes apart: the text for a file that is not a database may appear in its own row
    // and nowhere else. A locked or read-only file reported that way would mislead the user.
    QVERIFY2(expectedPart.contains("не является") || !error.contains("не является базой данных"), qPrintable(error));
}

// SQLite by default creates a database file that is not there, so a plain open of a wrong path
// would leave an empty database behind. Both the empty and the missing folder must be just as they
// were after the failed opening.
void StoreTest::openingNeverCreatesAnything()
{
    TempDataFolder folder(TempDataFolder::Empty);
    // openError gives the message of a failed opening, and an empty one means the table opened.
    QVERIFY(!openError(folder.path(), "FIO").isEmpty());
    QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    TempDataFolder missing(TempDataFolder::Missing);
    QVERIFY(!openError(missing.path(), "FIO").isEmpty());
    QVERIFY(!QDir(missing.path()).exists());
}

// The engine column and its rows make the test run once for each engine, and ENGINE_FOLDER in the
// test body takes up the row's engine. Tests with further columns add the engine column by hand,
// as postFindsItsOwnRecordWhateverOthersDo_data does.
void StoreTest::emptyTableIsAtEndAtOnce_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::emptyTableIsAtEndAtOnce()
{
    ENGINE_FOLDER(folder);
    // A new database comes with its questions already in it, so the table has to be emptied first.
    QCOMPARE(folder.exec(R"(DELETE FROM "Vopros")"), QString());
    auto questions = openCursor(folder, "Vopros");
    questions->first();
    QVERIFY(questions->eof());
    QCOMPARE(questions->recordCount(), 0);
    // Row numbers start at 0, so -1 stands for no current record.
    QCOMPARE(questions->currentRow(), -1);
    // Without a current record a field reads as null and does not raise an error. Contrast remove,
    // which throws in the same situation.
    QVERIFY(questions->fieldIsNull("Vopros"));
}

void StoreTest::naturalOrderAndEndOfTable_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::naturalOrderAndEndOfTable()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    // Deliberately not alphabetical: sorted, Абрамов would come first. The list therefore tells
    // the order of entry from an order by name.
    const QStringList surnames{"Яковлев", "Абрамов", "Михайлов"};
    for (const QString &surname : surnames)
        addPerson(*people, surname);

    QStringList seen;
    people->first();
    // The end is reached by a next made on the last record, not by arriving there. With three
    // people the loop reads rows 0, 1 and 2, and the third next sets eof.
    while (!people->eof()) {
        seen << people->fieldText("F");
        people->next();
    }
    QCOMPARE(seen, surnames);
    // The last record stays current once the end is reached.
    QCOMPARE(people->fieldText("F"), QStringLiteral("Михайлов"));
    // Row 2 is the last of three. The next that set eof did not push the row past the end.
    QCOMPARE(people->currentRow(), 2);

    // The shipped questions come in their natural order 1..165.
    auto questions = openCursor(folder, "Vopros");
    QCOMPARE(questions->recordCount(), 165);
    questions->first();
    // Reads every number in turn, so a question missing, doubled or out of place shows at the
    // exact position where it happens.
    for (int expected = 1; expected <= 165; ++expected) {
        QCOMPARE(questions->fieldInteger("NumVopros"), expected);
        questions->next();
    }
    QVERIFY(questions->eof());
}

void StoreTest::fieldNamesIgnoreCase_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::fieldNamesIgnoreCase()
{
    ENGINE_FOLDER(folder);
    auto results = openCursor(folder, "Result");
    results->append();
    // The table spells these columns Leg4Sten and PRSten. Setting uses one wrong spelling and
    // reading another, so both directions are checked.
    results->setFieldInteger("leg4sten", 7);
    results->setFieldInteger("PRSTEN", 3);
    results->post();
    QCOMPARE(results->fieldText("LEG4STEN"), QStringLiteral("7"));
    QCOMPARE(results->fieldText("PRSten"), QStringLiteral("3"));
    // Ignoring case must not turn into ignoring mistakes: a name that matches no column still
    // throws.
    QVERIFY_THROWS_EXCEPTION(StoreError, results->fieldText("NoSuchField"));
}

void StoreTest::nonIntegerQuestionNumberIsRefused_data()
{
    // Runs on SQLite alone, which stores a value of another type in an integer column instead of
    // refusing it. That is how such a number can get into a real file.
    QTest::addColumn<QVariant>("number");
    QTest::newRow("text") << QVariant("abc");
    // A QVariant without a value is bound as SQL NULL.
    QTest::newRow("null") << QVariant();
    QTest::newRow("fraction") << QVariant("1.5");
}

void StoreTest::nonIntegerQuestionNumberIsRefused()
{
    QFETCH(QVariant, number);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // Question 1 is the one changed because it comes first in the natural order, so first() below
    // lands on it.
    SqlHelpers::exec(folder.databaseFile(), "UPDATE Vopros SET NumVopros = ? WHERE NumVopros = 1", {number});
    auto questions = openCursor(folder, "Vopros");
    questions->first();
    try {
        questions->fieldInteger("NumVopros");
        QFAIL("a question number that is not an integer was read");
    } catch (const StoreError &error) {
        // The message has to name the field, so that the bad value can be found in the table.
        QVERIFY(error.text().contains("NumVopros"));
    }
    // A failed read is not a move: the cursor stays on the record whose value was refused.
    QCOMPARE(questions->currentRow(), 0);
}

void StoreTest::postIsCommittedAtOnce_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::postIsCommittedAtOnce()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    // Ends with a post and no close. Whatever is seen from outside after this was committed by the
    // post alone.
    addPerson(*people, "Петров");
    // Another connection sees the record while the cursor is still open.
    QCOMPARE(folder.scalar(R"(SELECT "F" FROM "FIO")").toString(), QStringLiteral("Петров"));
    QCOMPARE(people->fieldText("F"), QStringLiteral("Петров"));
    // Browse means that no change is pending, so a following close has nothing to drop.
    QCOMPARE(people->state(), TableCursor::State::Browse);
}

void StoreTest::closeDropsPendingChange_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::closeDropsPendingChange()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    // The cursor is left on Петров, which makes the next line an edit of that stored record and
    // not of a new one.
    addPerson(*people, "Петров");
    people->setFieldText("Prim", "не сохранять");
    // Beginning a new record counts as leaving the current one, so the pending note is posted
    // here. Then Сидоров is typed but not posted, and one record with the note remains.
    people->append(); // saves the note
    people->setFieldText("F", "Сидоров");
    people->close();  // drops the new record
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 1);
    QCOMPARE(folder.scalar(R"(SELECT "Prim" FROM "FIO")").toString(), QStringLiteral("не сохранять"));

    // A reopened cursor stands on the first record at once, without a call of first(). The edit
    // that follows therefore falls on Петров, and the close drops it.
    people->open();
    people->setFieldText("Prim", "изменение");
    people->close();
    QCOMPARE(folder.scalar(R"(SELECT "Prim" FROM "FIO")").toString(), QStringLiteral("не сохранять"));
}

void StoreTest::moveSavesPendingChange_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::moveSavesPendingChange()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    addPerson(*people, "Первый");
    addPerson(*people, "Второй");
    people->first();
    // Setting a field while browsing starts an edit by itself, with no separate call to begin one.
    people->setFieldText("Prim", "заметка");
    // Before the post the cursor already reads back the pending value. The stored one is checked
    // after the move below.
    QCOMPARE(people->fieldText("Prim"), QStringLiteral("заметка"));
    // The move posts the note before it leaves row 0. Compare close, which throws a pending change
    // away.
    people->moveTo(1);
    QCOMPARE(folder.scalar(R"(SELECT "Prim" FROM "FIO" WHERE "F" = 'Первый')").toString(), QStringLiteral("заметка"));
    people->moveTo(0);
    // After cancel the field has to read as the stored note again, not as empty and not as the
    // text typed here.
    people->setFieldText("Prim", "отменить");
    people->cancel();
    QCOMPARE(people->fieldText("Prim"), QStringLiteral("заметка"));
}

void StoreTest::deleteMovesToFollowingRecord_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::deleteMovesToFollowingRecord()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    for (const char *surname : {"А", "Б", "В"})
        addPerson(*people, surname);
    // Row 1 of А, Б, В is Б. Removing it leads to В, the record that followed.
    people->moveTo(1);
    people->remove();
    QCOMPARE(people->fieldText("F"), QStringLiteral("В"));
    // В is now the last record with nothing after it, so the cursor falls back to the one before,
    // А.
    people->remove();
    QCOMPARE(people->fieldText("F"), QStringLiteral("А"));
    QCOMPARE(people->recordCount(), 1);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 1);
}

void StoreTest::deleteWithoutRecordFails_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::deleteWithoutRecordFails()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    // On an empty table there is nothing to delete, and this is reported as an error instead of
    // passing silently.
    QVERIFY_THROWS_EXCEPTION(StoreError, people->remove());
    // A new record not yet stored is discarded by deleting.
    people->append();
    people->setFieldText("F", "Черновик");
    // Nothing was stored yet, so this remove just drops the draft. The table stays empty and the
    // cursor returns to browsing.
    people->remove();
    QCOMPARE(people->state(), TableCursor::State::Browse);
    QCOMPARE(people->recordCount(), 0);
}

void StoreTest::filterValueWithQuote_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::filterValueWithQuote()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    // The three surnames tell the possible mistakes apart: O would match if the value were cut at
    // the quote, and the third holds text that reads like a condition. Exactly one of the three
    // may be found.
    addPerson(*people, "O'Brien");
    addPerson(*people, "O");
    addPerson(*people, "O'Brien' OR '1'='1");
    // Inside a filter value a quote is written twice, as in SQL, so this asks for the name
    // O'Brien.
    people->setFilterText("F='O''Brien'");
    people->setFiltered(true);
    QCOMPARE(people->recordCount(), 1);
    QCOMPARE(people->fieldText("F"), QStringLiteral("O'Brien"));
    // Counted over a separate connection: the filter narrows what the cursor shows and leaves the
    // table alone.
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 3);
    // Backslashes and question marks are values too.
    people->setFiltered(false);
    // The question mark would count as a parameter place if the value were pasted into a prepared
    // statement. The filter is off while this record is added, since the new name does not match
    // the old filter.
    addPerson(*people, R"(C:\папка\? "да")");
    people->setFilterText(R"(F='C:\папка\? "да"')");
    people->setFiltered(true);
    QCOMPARE(people->recordCount(), 1);
    QCOMPARE(people->fieldText("F"), QStringLiteral(R"(C:\папка\? "да")"));
}

void StoreTest::filterOffRestoresAllAndMovesFirst_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::filterOffRestoresAllAndMovesFirst()
{
    ENGINE_FOLDER(folder);
    fillResults(folder, 5);
    auto results = openCursor(folder, "Result");
    // Rows count from 0, so row 3 is Фамилия4.
    results->moveTo(3);
    // The number is read from the record, not assumed to be 4, as the engine hands it out.
    const QString number = results->fieldText("NN");
    results->setFilterText("NN='" + number + "'");
    results->setFiltered(true);
    QCOMPARE(results->recordCount(), 1);
    QCOMPARE(results->fieldText("NN"), number);
    QCOMPARE(results->fieldText("F"), QStringLiteral("Фамилия4"));
    QCOMPARE(results->visibleRowCount(), 1);
    results->setFiltered(false);
    QCOMPARE(results->recordCount(), 5);
    // Turning the filter off does not stay on the filtered record, which would be row 3 of 5, but
    // goes to the first one.
    QCOMPARE(results->currentRow(), 0);
}

void StoreTest::refusedFilterForms_data()
{
    QTest::addColumn<QString>("filter");
    // A value has to be quoted even for a numeric field.
    QTest::newRow("unquoted") << "NN=1";
    QTest::newRow("injection") << "NN='1' OR '1'='1'";
    QTest::newRow("statement") << "NN='1'; DROP TABLE Result";
    QTest::newRow("other operator") << "NN>'1'";
    QTest::newRow("unknown field") << "Nope='1'";
    // The last two quotes together are one escaped quote, so the value is left without an end.
    QTest::newRow("lone quote") << "NN='1''";
}

void StoreTest::refusedFilterForms()
{
    QFETCH(QString, filter);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 3);
    auto results = openCursor(folder, "Result");
    results->setFilterText(filter);
    // The text is taken without complaint and judged when the filter is switched on, so this is
    // the call that must throw.
    QVERIFY_THROWS_EXCEPTION(StoreError, results->setFiltered(true));
    // A refusal leaves the cursor usable as it was: unfiltered, with all three records. The last
    // check shows that the table still exists, which matters for the row that tries to drop it.
    QVERIFY(!results->isFiltered());
    QCOMPARE(results->recordCount(), 3);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM Result").toInt(), 3);
}

void StoreTest::closedTableOperationsFail()
{
    // Built but not opened. Calls that need the table throw, while visibleRowCount answers 0 in
    // the same state.
    TableCursor results("Result");
    QVERIFY_THROWS_EXCEPTION(StoreError, results.recordCount());
    QVERIFY_THROWS_EXCEPTION(StoreError, results.first());
    QVERIFY_THROWS_EXCEPTION(StoreError, results.append());
    QVERIFY_THROWS_EXCEPTION(StoreError, results.setFiltered(true));
    QCOMPARE(results.visibleRowCount(), 0);
}

// Something done to a database file through a connection of its own.
using FileAction = std::function<void(const QString &file)>;

namespace {

// The tables as the program's first versions made them: the register without a key of its own,
// results without identifiers.
void makeFileAction(const QString &file, int version)
{
    // No Id column: the records have just SQLite's hidden row number, which the upgrade has to
    // carry over into Id.
    SqlHelpers::exec(file, "CREATE TABLE FIO (F TEXT, I TEXT, O TEXT, CH TEXT, Prim TEXT)");
    SqlHelpers::exec(file, "CREATE TABLE Vopros (NumVopros INTEGER, Vopros TEXT)");
    // The placeholder at the end is the one difference between versions 1 and 2 here: version 2
    // adds Answers.
    SqlHelpers::exec(file, QStringLiteral("CREATE TABLE Result (NN INTEGER PRIMARY KEY AUTOINCREMENT, F TEXT, I TEXT, O TEXT, "
                                          "CH TEXT, PRIM TEXT, DAT DATE, LOG INTEGER, PR INTEGER, KP INTEGER, MN INTEGER, "
                                          "Leg4 INTEGER, Leg4Sten INTEGER, Leg4Grup INTEGER, PRSten INTEGER, KPSten INTEGER, "
                                          "MNSten INTEGER%1)").arg(version >= 2 ? ", Answers TEXT" : ""));
    // Two questions instead of the full set, so a count of 2 later proves that the upgrade kept
    // the old questions.
    SqlHelpers::exec(file, "INSERT INTO Vopros VALUES (1, 'Вопрос 1'), (2, 'Вопрос 2')");
    // Row ids 1 and 3 remain: the upgrade must keep them, and the order.
    SqlHelpers::exec(file, "INSERT INTO FIO (F, Prim) VALUES ('Первый', 'заметка 1'), ('Удалённый', NULL), ('Третий', 'заметка 3')");
    SqlHelpers::exec(file, "DELETE FROM FIO WHERE F = 'Удалённый'");
    SqlHelpers::fillResults(file, 3);
    SqlHelpers::exec(file, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace

Q_DECLARE_METATYPE(FileAction)

void StoreTest::olderDatabaseIsUpgradedInPlace_data()
{
    QTest::addColumn<FileAction>("make");
    // The lambda is wrapped in FileAction on purpose: the value added to a row must have exactly
    // the column's type, and a bare lambda has a type of its own.
    QTest::newRow("version 1") << FileAction([](const QString &file) { makeFileAction(file, 1); });
    QTest::newRow("version 2") << FileAction([](const QString &file) { makeFileAction(file, 2); });
}

void StoreTest::olderDatabaseIsUpgradedInPlace()
{
    QFETCH(FileAction, make);
    TempDataFolder folder(TempDataFolder::Empty);
    const QString file = folder.databaseFile();
    make(file);

    // This opening does the upgrade, so every check below looks at its result. The file was made
    // without the program's own creation code.
    auto results = openCursor(folder, "Result");
    // fieldIndex gives -1 for an unknown field, hence the comparison with 0 and not with true.
    QVERIFY(results->fieldIndex("Answers") >= 0);
    QVERIFY(results->fieldIndex("Uuid") >= 0);
    QCOMPARE(results->recordCount(), 3);
    auto people = openCursor(folder, "FIO");
    QCOMPARE(people->recordCount(), 2);
    QCOMPARE(people->fieldText("F"), QStringLiteral("Первый"));
    people->next();
    QCOMPARE(people->fieldText("Prim"), QStringLiteral("заметка 3"));
    // The cursors are closed before the file is read directly, so the checks that follow concern
    // what is stored and not what a cursor holds.
    results->close();
    people->close();

    QCOMPARE(SqlHelpers::scalar(file, "SELECT count(*) FROM UstoyanIdentity").toInt(), 1);
    QCOMPARE(SqlHelpers::scalar(file, "PRAGMA user_version").toInt(), Schema::Version);
    // Keys 1 and 3 have to survive. Copying the people without their row numbers would give 1 and
    // 2.
    QCOMPARE(SqlHelpers::rows(file, "SELECT Id, F FROM FIO ORDER BY Id"),
             (QVector<QVariantList>{{1, "Первый"}, {3, "Третий"}}));
    const auto uuids = SqlHelpers::rows(file, "SELECT Uuid FROM Result");
    // The form of a random identifier, UUID version 4: the third group starts with 4 and the
    // fourth with 8, 9, a or b, in lower case.
    const QRegularExpression v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QSet<QString> distinct;
    for (const QVariantList &row : uuids) {
        QVERIFY2(v4.match(row[0].toString()).hasMatch(), qPrintable(row[0].toString()));
        distinct << row[0].toString();
    }
    // Three results and three different identifiers, so the upgrade did not give one value to the
    // whole table.
    QCOMPARE(distinct.size(), 3);
    // The kept counts have to be filled from the rows already there: two people after the
    // deletion, three results, two questions.
    QCOMPARE(SqlHelpers::rows(file, "SELECT TableName, N FROM RowCounts ORDER BY TableName"),
             (QVector<QVariantList>{{"FIO", 2}, {"Result", 3}, {"Vopros", 2}}));
    // The identifier is unique: a second result with the same one is refused.
    QVERIFY(!SqlHelpers::tryExec(file, "INSERT INTO Result (F, Uuid) SELECT 'Копия', Uuid FROM Result LIMIT 1"));
}

void StoreTest::versionThreeGetsTheAnsweringColumns_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

// A database of version 3 (results without the columns of how they were answered) is brought up
// to date when opened: the five columns come, the results stored before keep them empty, and a
// new result can fill them.
void StoreTest::versionThreeGetsTheAnsweringColumns()
{
    ENGINE_FOLDER(folder);
    // The engines keep the schema version in different places, SQLite in its user_version and
    // PostgreSQL in a table. Both setting and reading it depend on this.
    const bool sqlite = folder.engine() == EngineFolder::Sqlite;
    // Version 3 is made by taking these columns out of a current database. The identity table
    // stays although it came after version 3, so the upgrade must accept parts that are already
    // there.
    const QStringList added{"AnswerTimes", "StartedAt", "EndedAt", "NetSeconds", "Resumed"};
    for (const QString &column : added)
        QCOMPARE(folder.exec(QStringLiteral(R"(ALTER TABLE "Result" DROP COLUMN "%1")").arg(column)), QString());
    QCOMPARE(folder.exec(sqlite ? QStringLiteral("PRAGMA user_version = 3")
                                : QStringLiteral(R"(UPDATE "UstoyanSchema" SET "Version" = 3)")),
             QString());
    // Possible at this point because F and Uuid are not among the columns dropped.
    fillResults(folder, 2);
    // Version 3 indeed: the old rows cannot carry the columns yet.
    QVERIFY(!folder.exec(R"(UPDATE "Result" SET "AnswerTimes" = '1')").isEmpty());

    // The upgrade happens in this call. The update just above had to fail, which proves that the
    // columns were really gone before it.
    auto results = openCursor(folder, "Result");
    for (const QString &column : added)
        QVERIFY2(results->fieldIndex(column) >= 0, qPrintable(column));
    QCOMPARE(results->recordCount(), 2);
    // Looks at the current record, the first. The count in the database further down covers both
    // old results.
    for (const QString &column : added)
        QVERIFY2(results->fieldIsNull(column), qPrintable(column));
    QCOMPARE(folder.scalar(sqlite ? QStringLiteral("PRAGMA user_version")
                                  : QStringLiteral(R"(SELECT "Version" FROM "UstoyanSchema")"))
                 .toInt(),
             Schema::Version);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result" WHERE "AnswerTimes" IS NULL AND "StartedAt" IS NULL AND )"
                           R"("EndedAt" IS NULL AND "NetSeconds" IS NULL AND "Resumed" IS NULL)")
                 .toInt(),
             2);

    results->append();
    results->setFieldText("F", QStringLiteral("Новый"));
    results->setFieldText("AnswerTimes", QStringLiteral("1500 2300"));
    results->setFieldText("StartedAt", QStringLiteral("2026-12-15T10:00:00"));
    results->setFieldInteger("NetSeconds", 4);
    results->setFieldInteger("Resumed", 1);
    results->post();
    // One query checks both numbers, 4 + 1 = 5. Were either left empty, the sum would be NULL and
    // read as 0.
    QCOMPARE(folder.scalar(R"(SELECT "NetSeconds" + "Resumed" FROM "Result" WHERE "F" = 'Новый')").toInt(), 5);
    QCOMPARE(folder.scalar(R"(SELECT "AnswerTimes" FROM "Result" WHERE "F" = 'Новый')").toString(), QStringLiteral("1500 2300"));
}

void StoreTest::newerDatabaseIsRefused()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // The number lies above Schema::Version, so the file claims a layout this program does not
    // know. It must be refused and not treated as an older one.
    SqlHelpers::exec(folder.databaseFile(), "PRAGMA user_version = 99");
    QVERIFY(openError(folder.path(), "FIO").contains("более новой версией"));
}

void StoreTest::everyDatabaseHasAnIdentityOfItsOwn()
{
    TempDataFolder a(TempDataFolder::DatabaseOnly);
    TempDataFolder b(TempDataFolder::DatabaseOnly);
    auto resultsA = openCursor(a, "Result");
    auto resultsB = openCursor(b, "Result");
    // Taken as a value, so it can be compared after the cursor it came from is closed or replaced.
    const DatabaseIdentity identityA = CursorIdentity::of(*resultsA);
    const DatabaseIdentity identityB = CursorIdentity::of(*resultsB);

    const QRegularExpression v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QVERIFY2(v4.match(identityA.id).hasMatch(), qPrintable(identityA.id));
    // Two databases made the same way must still differ, or results of one could be taken for
    // results of the other.
    QVERIFY(identityA.id != identityB.id);
    QVERIFY(!identityA.sameAs(identityB));
    // The name is the folder as a person would write it: native separators and, through cleanPath,
    // no separator at the end.
    QCOMPARE(identityA.name, QDir::toNativeSeparators(QDir::cleanPath(a.path())));
    QCOMPARE(SqlHelpers::scalar(a.databaseFile(), "SELECT Id FROM UstoyanIdentity").toString(), identityA.id);

    // It belongs to the database: opened again, the same.
    resultsA->close();
    // Another table this time, since the identity belongs to the database and not to the table
    // that asks for it.
    resultsA = openCursor(a, "FIO");
    QCOMPARE(CursorIdentity::of(*resultsA).id, identityA.id);
    QVERIFY(CursorIdentity::of(*resultsA).sameAs(identityA));
    resultsA->close();
    // The cursor still answers after close, from what it learned while open.
    QCOMPARE(CursorIdentity::of(*resultsA).id, identityA.id);
}

// A database of the previous version gets its identifier when first opened, and keeps it.
void StoreTest::upgradeGivesAnIdentityOnce()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QString file = folder.databaseFile();
    // Together with the version mark below this makes a file that has no identity yet. With the
    // mark alone missing, the opening would have no reason to upgrade.
    SqlHelpers::exec(file, "DROP TABLE UstoyanIdentity");
    SqlHelpers::exec(file, "PRAGMA user_version = 3");

    auto results = openCursor(folder, "Result");
    const QString id = CursorIdentity::of(*results).id;
    QVERIFY(!id.isEmpty());
    results->close();
    QCOMPARE(SqlHelpers::scalar(file, "PRAGMA user_version").toInt(), Schema::Version);
    // The identity the cursor reports must be the one stored, and the table must hold that one
    // row. An identity made up in memory would pass the check above and fail here.
    QCOMPARE(SqlHelpers::rows(file, "SELECT Id FROM UstoyanIdentity"), (QVector<QVariantList>{{id}}));
    results = openCursor(folder, "Result");
    // The second opening finds the current version and must not make a new identity.
    QCOMPARE(CursorIdentity::of(*results).id, id);
}

void StoreTest::openingWritesNothing()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::fillResults(folder.databaseFile(), 10);
    // Hashes the whole file, so even a transaction that stores the same values shows, as SQLite
    // counts its writes in the file header.
    const auto digest = [&] {
        QFile file(folder.databaseFile());
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    // Opening also has to find out whether the database can be written, as the locked and
    // read-only faults show. That test may not leave a trace in the file.
    auto results = openCursor(folder, "Result");
    QCOMPARE(results->recordCount(), 10);
    results->close();
    QCOMPARE(digest(), before);
    // SQLite keeps its rollback journal beside the database under this name. One left behind would
    // belong to a transaction that did not finish.
    QVERIFY(!QFile::exists(folder.databaseFile() + "-journal"));
}

// The number of records comes from the count kept with every insert and delete, not from reading
// the table: a count set by hand shows through, and every change keeps it exact.
void StoreTest::countIsKeptWithoutReadingTheTable()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QString file = folder.databaseFile();
    SqlHelpers::fillResults(file, 7);
    // Deleted outside any cursor: the kept count must follow from 7 to 6 whoever does the
    // deleting.
    SqlHelpers::exec(file, "DELETE FROM Result WHERE NN = 3");
    QCOMPARE(SqlHelpers::scalar(file, "SELECT N FROM RowCounts WHERE TableName = 'Result'").toInt(), 6);
    auto results = openCursor(folder, "Result");
    QCOMPARE(results->recordCount(), 6);
    // From 6 the new record makes 7. The first remove takes that record away again and steps back
    // to the last one before it, the second takes that one too, which leaves 5.
    results->append();
    results->setFieldText("F", "Новый");
    results->post();
    results->remove();
    results->remove();
    QCOMPARE(results->recordCount(), 5);
    QCOMPARE(SqlHelpers::scalar(file, "SELECT count(*) FROM Result").toInt(), 5);
    QCOMPARE(SqlHelpers::scalar(file, "SELECT N FROM RowCounts WHERE TableName = 'Result'").toInt(), 5);
    // A filter counts what it shows.
    results->setFilterText("F='Фамилия6'");
    results->setFiltered(true);
    // Here the kept count of 5 would be wrong, so a filtered cursor has to count for itself.
    QCOMPARE(results->recordCount(), 1);
    results->close();

    // An absurd number with five records in the table: if the reopened cursor reports 12345, it
    // used the kept count and did not read the rows.
    SqlHelpers::exec(file, "UPDATE RowCounts SET N = 12345 WHERE TableName = 'Result'");
    results->open();
    QCOMPARE(results->recordCount(), 12345);
}


void StoreTest::postFindsItsOwnRecordWhateverOthersDo_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<OtherWriter>("other");
    // Three results fill rows 0 to 2, so the new one belongs in row 3. Records added by others
    // come after it and do not move it, while an earlier one deleted pulls it up to row 2.
    QTest::addColumn<int>("expectedRow");
    for (const int engine : {int(EngineFolder::Sqlite), int(EngineFolder::Postgres)}) {
        const QByteArray on = engine == EngineFolder::Sqlite ? "sqlite: " : "postgres: ";
        QTest::newRow(on + "nobody else") << engine << OtherWriter([](const EngineFolder &) {}) << 3;
        QTest::newRow(on + "another writer appends") << engine << OtherWriter([](const EngineFolder &folder) {
            QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F") VALUES ('Чужой'))"), QString());
        }) << 3;
        QTest::newRow(on + "another writer appends many") << engine << OtherWriter([](const EngineFolder &folder) {
            // Selecting from the questions is just a short way to get many rows: one foreign
            // result for each question.
            QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F") SELECT 'Чужой' FROM "Vopros")"), QString());
        }) << 3;
        QTest::newRow(on + "another writer deletes an earlier record") << engine << OtherWriter([](const EngineFolder &folder) {
            QCOMPARE(folder.exec(R"(DELETE FROM "Result" WHERE "F" = 'Фамилия1')"), QString());
        }) << 2;
    }
}

// Between the post and the search for the new record another connection changes the table.
void StoreTest::postFindsItsOwnRecordWhateverOthersDo()
{
    QFETCH(OtherWriter, other);
    QFETCH(int, expectedRow);
    ENGINE_FOLDER(folder);
    fillResults(folder, 3);
    auto results = openCursor(folder, "Result");
    // The hook is called after the record is stored and before the cursor looks for it, the moment
    // at which a search for the last row or the highest number would find a foreign record.
    TableCursor::setBeforeRepositioning([&] { other(folder); });
    results->append();
    results->setFieldText("F", "Свой");
    results->post();
    // The hook is static and shared by all cursors, and it refers to variables of this test. It
    // has to be cleared before they go, or a later post would call into them.
    TableCursor::setBeforeRepositioning({});

    QCOMPARE(results->fieldText("F"), QStringLiteral("Свой"));
    // The number is compared with the one the database gave to that surname, so a cursor showing
    // the right name with a wrong key is caught.
    QCOMPARE(results->fieldText("NN"), folder.scalar(R"(SELECT "NN" FROM "Result" WHERE "F" = 'Свой')").toString());
    QCOMPARE(results->currentRow(), expectedRow);
    // Rows for display are read by valueAt, apart from the current record's fields. Both ways must
    // agree on the same row.
    QCOMPARE(results->valueAt(results->currentRow(), results->fieldIndex("F")).toString(), QStringLiteral("Свой"));
    // The report's restriction finds the same record.
    results->setFilterText("NN='" + results->fieldText("NN") + "'");
    results->setFiltered(true);
    QCOMPARE(results->fieldText("F"), QStringLiteral("Свой"));
}

void StoreTest::refreshAndDeleteFollowTheKey_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::refreshAndDeleteFollowTheKey()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    for (const char *surname : {"А", "Б", "В", "Г", "Д"})
        addPerson(*people, surname);
    people->moveTo(2);
    QCOMPARE(people->fieldText("F"), QStringLiteral("В"));

    QCOMPARE(folder.exec(R"(DELETE FROM "FIO" WHERE "F" IN ('А', 'Б'))"), QString());
    QCOMPARE(folder.exec(R"(INSERT INTO "FIO" ("F") VALUES ('Е'))"), QString());
    // Others left В, Г, Д, Е. The refresh looks for the key of В and finds it in row 0, whereas
    // keeping row 2 would have landed on Д.
    people->refresh();
    QCOMPARE(people->fieldText("F"), QStringLiteral("В"));
    QCOMPARE(people->currentRow(), 0);
    QCOMPARE(people->recordCount(), 4);
    QCOMPARE(people->valueAt(3, people->fieldIndex("F")).toString(), QStringLiteral("Е"));

    // The record after "В" goes meanwhile: deleting "В" moves to the one after that.
    QCOMPARE(folder.exec(R"(DELETE FROM "FIO" WHERE "F" = 'Г')"), QString());
    // The cursor still knows Г from its last refresh, but Г is gone from the table. Stepping to a
    // remembered neighbour would fail, so the next record is Д, with Е after it.
    people->remove();
    QCOMPARE(people->fieldText("F"), QStringLiteral("Д"));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 2);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO" WHERE "F" IN ('Д', 'Е'))").toInt(), 2);

    // The current record deleted by another writer: a refresh moves to the one that followed it.
    QCOMPARE(folder.exec(R"(DELETE FROM "FIO" WHERE "F" = 'Д')"), QString());
    // With the key itself gone, the next key in order takes its place, here that of Е.
    people->refresh();
    QCOMPARE(people->fieldText("F"), QStringLiteral("Е"));
}

// Rows read from the end after another writer appended are still the rows counted at opening.
void StoreTest::rowsAddedByOthersWaitForTheNextRefresh_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::rowsAddedByOthersWaitForTheNextRefresh()
{
    ENGINE_FOLDER(folder);
    // A thousand rows put the end of the table far from its start, where the rows may be fetched
    // from the end backwards.
    fillResults(folder, 1000);
    auto results = openCursor(folder, "Result");
    const int surname = results->fieldIndex("F");
    QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F") VALUES ('Чужой'))"), QString());
    // Row 999 is the last the cursor knows of. Counted back from the real end of the table it
    // would now be Чужой, one place off.
    results->moveTo(999);
    QCOMPARE(results->fieldText("F"), QStringLiteral("Фамилия1000"));
    QCOMPARE(results->valueAt(999, surname).toString(), QStringLiteral("Фамилия1000"));
    QCOMPARE(results->valueAt(998, surname).toString(), QStringLiteral("Фамилия999"));
    // The count stays at that of the opening until a refresh, so rows and count keep matching each
    // other.
    QCOMPARE(results->recordCount(), 1000);

    results->refresh();
    QCOMPARE(results->recordCount(), 1001);
    QCOMPARE(results->fieldText("F"), QStringLiteral("Фамилия1000"));
    // The refresh adds one record at the end and leaves the cursor on its own: still row 999, with
    // Чужой in row 1000 after it.
    QCOMPARE(results->currentRow(), 999);
    QCOMPARE(results->valueAt(1000, surname).toString(), QStringLiteral("Чужой"));
}

using CursorChange = std::function<void(TableCursor &)>;

Q_DECLARE_METATYPE(CursorChange)

void StoreTest::changeOfARecordDeletedByAnotherWriterChangesNothing_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<CursorChange>("change");
    QTest::addColumn<QString>("saying");
    // Two endings of one sentence: this one for a change that could not be saved, the next for a
    // delete that found the record already gone.
    const QString notSaved = QStringLiteral("была удалена другим пользователем или программой; изменение не сохранено.");
    const QString deletedBefore = QStringLiteral("уже была удалена другим пользователем или программой.");
    for (const int engine : {int(EngineFolder::Sqlite), int(EngineFolder::Postgres)}) {
        const QByteArray on = engine == EngineFolder::Sqlite ? "sqlite: " : "postgres: ";
        QTest::newRow(on + "note changed") << engine << CursorChange([](TableCursor &people) {
            people.setFieldText("Prim", "заметка");
            people.post();
        }) << notSaved;
        QTest::newRow(on + "note changed, saved by a move") << engine << CursorChange([](TableCursor &people) {
            people.setFieldText("Prim", "заметка");
            // The move saves the pending note first, so the error comes out of first(), a call
            // that otherwise writes nothing.
            people.first();
        }) << notSaved;
        QTest::newRow(on + "deleted") << engine << CursorChange([](TableCursor &people) { people.remove(); })
                                      << deletedBefore;
    }
}

// The cursor stands on a person; another writer deletes that person and adds a new one. Nothing
// the cursor does reaches the new person.
void StoreTest::changeOfARecordDeletedByAnotherWriterChangesNothing()
{
    QFETCH(CursorChange, change);
    QFETCH(QString, saying);
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    addPerson(*people, "Первый");
    addPerson(*people, "Второй");
    QCOMPARE(people->fieldText("F"), QStringLiteral("Второй"));
    // The last person is the one deleted, because a plain SQLite table would give the freed
    // highest number to the next insert. The new person would then carry the old key and receive
    // the change.
    QCOMPARE(folder.exec(R"(DELETE FROM "FIO" WHERE "F" = 'Второй')"), QString());
    QCOMPARE(folder.exec(R"(INSERT INTO "FIO" ("F") VALUES ('Новый'))"), QString());

    try {
        change(*people);
        QFAIL("a change of a deleted record was accepted");
    } catch (const StoreError &error) {
        // The whole sentence is compared, from the table and the database to the ending for this
        // kind of change.
        QCOMPARE(error.text(), QStringLiteral("Запись таблицы «FIO» базы данных «%1» %2")
                                   .arg(QDir::toNativeSeparators(folder.location()), saying));
    }
    // Both remaining people must have an empty note, so the text went neither to the new person
    // nor to the first one.
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO" WHERE "Prim" IS NULL)").toInt(), 2);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "FIO" WHERE "F" IN ('Первый', 'Новый'))").toInt(), 2);
    // The failed change is not kept pending, or the next move would try to save it again.
    QCOMPARE(people->state(), TableCursor::State::Browse);
    // The cursor has moved on to the record after the deleted one and counted anew, so it shows
    // the table as it is now.
    QCOMPARE(people->fieldText("F"), QStringLiteral("Новый"));
    QCOMPARE(people->recordCount(), 2);
}

void StoreTest::registerKeysAreNeverReused()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QString file = folder.databaseFile();
    auto people = openCursor(folder, "FIO");
    addPerson(*people, "Первый");
    addPerson(*people, "Второй");
    people->remove();
    addPerson(*people, "Третий");
    // Второй had key 2 and was the last when removed. Третий must get 3, as a reused 2 could be
    // mistaken for the deleted person by a cursor still holding that key.
    QCOMPARE(SqlHelpers::rows(file, "SELECT Id, F FROM FIO ORDER BY Id"),
             (QVector<QVariantList>{{1, "Первый"}, {3, "Третий"}}));
}

void StoreTest::registerKeyIsNotAField_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::registerKeyIsNotAField()
{
    ENGINE_FOLDER(folder);
    auto people = openCursor(folder, "FIO");
    QCOMPARE(people->fieldNames(), (QStringList{"F", "I", "O", "CH", "Prim"}));
    // The key exists in the table but is hidden from the program: absent from the names and
    // unknown when asked for.
    QCOMPARE(people->fieldIndex("Id"), -1);
    auto questions = openCursor(folder, "Vopros");
    QCOMPARE(questions->fieldNames(), (QStringList{"NumVopros", "Vopros"}));
    // The results show the program's fields only: no server-kept column.
    auto results = openCursor(folder, "Result");
    // Names and order are both compared, so a column added to the table has to be added here in
    // its place.
    QStringList expected{"NN", "F", "I", "O", "CH", "PRIM", "DAT", "LOG", "PR", "KP", "MN", "Leg4", "Leg4Sten",
                         "Leg4Grup", "PRSten", "KPSten", "MNSten", "Answers", "Uuid", "AnswerTimes", "StartedAt",
                         "EndedAt", "NetSeconds", "Resumed", "KeyId", "LongestRun", "MeanAnswerMs"};
    QCOMPARE(results->fieldNames(), expected);
}

// Several programs post at the same moment; each cursor ends on the record it posted.
void StoreTest::processesPostingAtOnceEachFindTheirOwnRecord_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::processesPostingAtOnceEachFindTheirOwnRecord()
{
    // Eight programs with 50 posts each make 400 results in all.
    constexpr int Processes = 8;
    constexpr int Posts = 50;
    ENGINE_FOLDER(folder);
    std::vector<std::unique_ptr<QProcess>> posters;
    for (int p = 0; p < Processes; ++p) {
        posters.push_back(std::make_unique<QProcess>());
        // Starts this same executable again. The first argument makes main call postResults
        // instead of the tests, and the others are the folder, the tag and the number of posts.
        posters.back()->start(QCoreApplication::applicationFilePath(),
                              {"--post-results", folder.path(), QStringLiteral("Программа%1").arg(p), QString::number(Posts)});
    }
    // Waiting begins after all of them were started, otherwise they would run one after another
    // and not compete.
    for (auto &poster : posters) {
        QVERIFY(poster->waitForFinished(300000));
        // The exit code is the number of posts after which the cursor stood on a wrong record, or
        // 100 after a store error, whose text is on the error output.
        QVERIFY2(poster->exitStatus() == QProcess::NormalExit && poster->exitCode() == 0,
                 qPrintable(QStringLiteral("exit %1, %2").arg(poster->exitCode()).arg(QString::fromUtf8(poster->readAllStandardError()))));
    }
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), Processes * Posts);
    QCOMPARE(folder.scalar(R"(SELECT count(DISTINCT "NN") FROM "Result")").toInt(), Processes * Posts);
    for (int p = 0; p < Processes; ++p)
        QCOMPARE(folder.scalar(QStringLiteral(R"(SELECT count(DISTINCT "I") FROM "Result" WHERE "F" = 'Программа%1')").arg(p)).toInt(), Posts);
}

void StoreTest::dataFolderIgnoresWorkingDirectory()
{
    // The folder is expected beside the executable, with a closing separator.
    const QString expected = QDir(QCoreApplication::applicationDirPath()).filePath("Bd") + "/";
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QString found = DataFolder::path();
    // Restored before the comparison, because a failed QCOMPARE returns at once and would leave
    // the later tests in a directory about to be removed.
    QDir::setCurrent(before);
    QCOMPARE(found, expected);

    // A cursor without a location uses that folder.
    DataFolder::overrideForTesting(QString());
    // The opening is expected to fail and its message to name the folder. This needs the Bd folder
    // beside the test program to hold no usable database.
    QCOMPARE(openError(QString(), "FIO").contains(QDir::toNativeSeparators(expected)), true);
}

void StoreTest::datesAreShownDayMonthYear_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

void StoreTest::datesAreShownDayMonthYear()
{
    ENGINE_FOLDER(folder);
    auto results = openCursor(folder, "Result");
    results->append();
    // Day 9 and month 3 are both below 13 and differ, so swapping them would show. Both also need
    // a leading zero.
    results->setFieldDate("DAT", QDate(2026, 3, 9));
    results->post();
    QCOMPARE(results->fieldText("DAT"), QStringLiteral("09.03.2026"));
    // Stored as year, month, day, whatever the display looks like.
    QCOMPARE(folder.scalar(R"(SELECT "DAT" FROM "Result")").toString(), QStringLiteral("2026-03-09"));
}

void StoreTest::insertIfAbsentStoresOnce_data()
{
    EngineRows::addEngineColumn();
    EngineRows::addRows();
}

// A result offered twice under one identifier is stored once; the cursor stays where it was.
void StoreTest::insertIfAbsentStoresOnce()
{
    ENGINE_FOLDER(folder);
    fillResults(folder, 2);
    auto results = openCursor(folder, "Result");
    // Row 1 is Фамилия2, the place the cursor must still have after both inserts.
    results->moveTo(1);
    const QList<TableCursor::FieldValue> values{{"F", QStringLiteral("Доставленный")}, {"DAT", QDate(2026, 12, 15)},
                                                {"LOG", 4}, {"Uuid", QStringLiteral("4b1d0c5e-0000-4000-8000-000000000001")}};
    // The first argument names the field that decides whether the record is already there, and its
    // value is among those passed. True means stored, false means that the identifier was found.
    QVERIFY(results->insertIfAbsent("Uuid", values));
    QVERIFY(!results->insertIfAbsent("Uuid", values));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result" WHERE "Uuid" = '4b1d0c5e-0000-4000-8000-000000000001')").toInt(), 1);
    QCOMPARE(folder.scalar(R"(SELECT "LOG" FROM "Result" WHERE "F" = 'Доставленный')").toInt(), 4);
    QCOMPARE(results->fieldText("F"), QStringLiteral("Фамилия2"));
    // Two records and the one stored make 3, with no call of refresh. Rows stored through the
    // cursor are counted at once, unlike those of another writer.
    QCOMPARE(results->recordCount(), 3);
}


void StoreTest::messagesNameTheDatabase_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("table");
    // An empty field name marks the rows that must fail while opening. The row with a name must
    // open and then fail when the field is read.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // %1 = the database's location
    for (const int engine : {int(EngineFolder::Sqlite), int(EngineFolder::Postgres)}) {
        const QByteArray on = engine == EngineFolder::Sqlite ? "sqlite: " : "postgres: ";
        const QString versionSql = engine == EngineFolder::Sqlite ? QStringLiteral("PRAGMA user_version = 99")
                                                                  : QStringLiteral(R"(UPDATE "UstoyanSchema" SET "Version" = 99)");
        QTest::newRow(on + "missing table") << engine << "Vopros" << QString() << R"(DROP TABLE "Vopros")"
                                            << "Не удалось открыть таблицу «Vopros»: её нет в базе данных «%1».";
        QTest::newRow(on + "missing field") << engine << "FIO" << "Prim" << R"(ALTER TABLE "FIO" DROP COLUMN "Prim")"
                                            << "В таблице «FIO» базы данных «%1» нет поля «Prim».";
        QTest::newRow(on + "newer version") << engine << "Result" << QString() << versionSql
                                            << "Не удалось открыть таблицу «Result»: база данных «%1» создана более "
                                               "новой версией программы (версия 99).";
    }
}

void StoreTest::messagesNameTheDatabase()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    ENGINE_FOLDER(folder);
    // Done before the cursor is opened, and checked, because a statement that failed would leave a
    // healthy database and a confusing result.
    QCOMPARE(folder.exec(sql), QString());
    TableCursor cursor(table);
    cursor.setLocation(folder.path());
    try {
        cursor.open();
        // Reached just in the missing field rows, as open throws in the others.
        cursor.fieldText(field);
        QFAIL("no message");
    } catch (const StoreError &error) {
        QCOMPARE(error.text(), expected.arg(QDir::toNativeSeparators(folder.location())));
    }
    // The same sign is used once more: a missing field leaves the table open, the other causes
    // leave it closed.
    QCOMPARE(cursor.isOpen(), !field.isEmpty());
}

void StoreTest::cleanupTestCase()
{
    // The server is shared by the tests of the whole run, so it is stopped here and not in a
    // single test.
    EngineRows::stopServer();
}

// The poster run by processesPostingAtOnceEachFindTheirOwnRecord: posts `count` results marked
// with `tag` and checks after each that the cursor stands on it. Exit code: records missed.
static int postResults(const QString &folder, const QString &tag, int count)
{
    // Stays at 0 when the cursor was right after every post. It ends up as the exit code, so count
    // should stay below 100, the value kept for a store error.
    int missed = 0;
    try {
        TableCursor results("Result");
        results.setLocation(folder);
        results.open();
        for (int i = 0; i < count; ++i) {
            results.append();
            results.setFieldText("F", tag);
            results.setFieldText("I", QString::number(i));
            results.post();
            // Both fields are needed: the tag tells this program's results from those of the
            // others, the number tells them from its own earlier ones.
            const bool current = results.fieldText("F") == tag && results.fieldText("I") == QString::number(i);
            // Asks for the same record by row number, the way a table on screen would, so a right
            // record with a wrong row is counted as missed too.
            const bool shown = results.valueAt(results.currentRow(), results.fieldIndex("I")).toString() == QString::number(i)
                && results.valueAt(results.currentRow(), results.fieldIndex("F")).toString() == tag;
            missed += current && shown ? 0 : 1;
        }
    } catch (const StoreError &error) {
        // Goes to the error output, which the waiting test reads and shows when the exit code is
        // not 0.
        qCritical("%s", error.what());
        return 100;
    }
    return missed;
}

int main(int argc, char *argv[])
{
    // Has to exist before anything else here: the path of the executable and the processes started
    // from the tests depend on it.
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // Decided before Qt Test sees the arguments, since it would reject an option it does not know.
    // value() gives an empty string for an argument that is not there, so a start without
    // arguments runs the tests.
    if (arguments.value(1) == QLatin1String("--post-results"))
        return postResults(arguments.value(2), arguments.value(3), arguments.value(4).toInt());
    StoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_store.moc"
