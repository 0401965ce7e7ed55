// The opening sequence at start-up: a missing field does not keep the other tables closed.
#include "app/Windows.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

#include <QtTest>

// Prepares a database whose FIO table lacks the Prim column, opens the program's windows over it,
// and checks that three cursors are open without a message, that F still reads, and that reading
// Prim throws StoreError.
class OpeningSequenceTest : public QObject
{
    Q_OBJECT

private slots:
    void missingFieldFailsAtItsUseOnly();
};

void OpeningSequenceTest::missingFieldFailsAtItsUseOnly()
{
    ProgramFixture program(TempDataFolder::Full, [](const QString &databaseFile) {
        // With a row in FIO, F has a value to compare, and the later failure on Prim can't be put
        // down to an empty table.
        SqlHelpers::exec(databaseFile, "INSERT INTO FIO (F) VALUES ('Петров')");
        SqlHelpers::exec(databaseFile, "ALTER TABLE FIO DROP COLUMN Prim");
    });
    QVERIFY(program.messages.texts().isEmpty());
    TableCursor *people = windows().form1->Table1;
    QVERIFY(people->isOpen());
    QVERIFY(windows().form2->Table1->isOpen());
    QVERIFY(windows().form2->Table2->isOpen());
    QCOMPARE(people->fieldText("F"), QStringLiteral("Петров"));
    try {
        people->fieldText("Prim");
        // Reached only if fieldText returns normally, since a StoreError jumps past it to the
        // handler.
        QFAIL("the missing field was read");
    } catch (const StoreError &error) {
        QVERIFY2(error.text().contains("нет поля «Prim»") && error.text().contains("«FIO»"), qPrintable(error.text()));
    }
}

QTEST_MAIN(OpeningSequenceTest)
#include "tst_openingsequence.moc"
