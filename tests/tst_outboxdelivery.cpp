// At start-up, results kept because they could not be stored reach the result table, once.
#include "app/Windows.h"
#include "engine/ResultRecorder.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/cursor/CursorIdentity.h"
#include "store/cursor/TableCursor.h"
#include "store/database/DatabaseIdentity.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/windows/Unit2.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Runs the whole program against a temporary data folder and checks what becomes of results
// waiting in the outbox. The start-up tests fill the outbox in the callback given to
// ProgramFixture, so that its constructor already finds something to deliver. The running-program
// tests call keep() after the fixture is built and then fire the delivery timer by hand. Test and
// program meet in ResultOutbox::standard(), in the database file and in the texts collected in
// program.messages. A kept result carries the identity of its database, which decides between
// delivery and a notice.
class OutboxDeliveryTest : public QObject
{
    Q_OBJECT

private slots:
    void startUpDeliversKeptResults();
    void runningProgramDeliversKeptResultsRegularly();
    void noDeliveryWhileTheQuestionsAreShown();
    void damagedOutboxAtStartUpIsSetAsideWithAClearMessage();
    void resultsForAnotherDatabaseAreNamedOnceAtStartUp();
};

void OutboxDeliveryTest::startUpDeliversKeptResults()
{
    // Declared outside the callback and filled there by reference, because its uuid is compared
    // after start-up.
    PendingResult kept;
    ProgramFixture program(TempDataFolder::Full, [&](const QString &databaseFile) {
        // Two rows stand in the table beforehand, so the delivered result must become NN 3 and not
        // replace either of them.
        SqlHelpers::fillResults(databaseFile, 2);
        kept = ResultRecorder::compose({"Отложенный", "Пётр", "Петрович", "777", ""}, ScoreState{}, "1Д", QDate(2026, 1, 2));
        const QString folder = QFileInfo(databaseFile).absolutePath();
        // The result is addressed to this very database: its stored Id, its folder and the
        // folder's canonical path. With another Id and folder it would stay in the outbox, as
        // resultsForAnotherDatabaseAreNamedOnceAtStartUp shows.
        ResultOutbox::standard().keep(kept, {SqlHelpers::scalar(databaseFile, "SELECT Id FROM UstoyanIdentity").toString(),
                                             folder, QFileInfo(folder).canonicalFilePath()});
    });
    QVERIFY(program.messages.texts().isEmpty());
    QCOMPARE(SqlHelpers::rows(program.folder.databaseFile(), "SELECT NN, F, DAT, Uuid FROM Result WHERE NN > 2"),
             (QVector<QVariantList>{{3, "Отложенный", "2026-01-02", kept.uuid}}));
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
    TableCursor *results = windows().form2->Table2;
    QCOMPARE(results->recordCount(), 3);
    QCOMPARE(results->currentRow(), 0); // the first record stays current, as at every start
}

// A result kept while the program runs (the database was locked, the server down) reaches the
// result table at the next regular delivery, without waiting for the next start.
void OutboxDeliveryTest::runningProgramDeliversKeptResultsRegularly()
{
    ProgramFixture program;
    const PendingResult kept = ResultRecorder::compose({"Сидоров", "Иван", "Ильич", "101", ""}, ScoreState{}, "1Н", QDate(2026, 3, 4));
    ResultOutbox::standard().keep(kept, CursorIdentity::of(*windows().form2->Table2));
    auto *delivery = windows().form2->findChild<QTimer *>(QStringLiteral("outboxDelivery"));
    QVERIFY(delivery);
    // Checked separately, since the signal fired by hand below would deliver even from a stopped
    // timer.
    QVERIFY(delivery->isActive());
    // Emits the signal at once instead of waiting for the interval; the connected slots have run
    // when the call returns, so the table can be read on the next line.
    QVERIFY(QMetaObject::invokeMethod(delivery, "timeout"));
    QCOMPARE(SqlHelpers::rows(program.folder.databaseFile(), "SELECT F, Uuid FROM Result"),
             (QVector<QVariantList>{{"Сидоров", kept.uuid}}));
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
    QVERIFY(QMetaObject::invokeMethod(delivery, "timeout")); // nothing left: nothing stored twice
    QCOMPARE(SqlHelpers::rows(program.folder.databaseFile(), "SELECT count(*) FROM Result"), (QVector<QVariantList>{{1}}));
    QVERIFY(program.messages.texts().isEmpty());
}

// While the examinee answers, the regular delivery waits: its notices would stand over the
// questions, and a window's close is lost while a message box is open.
void OutboxDeliveryTest::noDeliveryWhileTheQuestionsAreShown()
{
    ProgramFixture program;
    const PendingResult kept = ResultRecorder::compose({"Сидоров", "Иван", "Ильич", "101", ""}, ScoreState{}, "1Н", QDate(2026, 3, 4));
    ResultOutbox::standard().keep(kept, CursorIdentity::of(*windows().form2->Table2));
    auto *delivery = windows().form2->findChild<QTimer *>(QStringLiteral("outboxDelivery"));
    QVERIFY(delivery);
    windows().form2->show();
    // The timer fires while form2 is visible: the table must stay empty and the result must stay
    // pending, neither stored nor lost.
    QVERIFY(QMetaObject::invokeMethod(delivery, "timeout"));
    QCOMPARE(SqlHelpers::rows(program.folder.databaseFile(), "SELECT count(*) FROM Result"), (QVector<QVariantList>{{0}}));
    QCOMPARE(ResultOutbox::standard().pending().size(), 1);
    windows().form2->hide();
    // The same signal delivers as soon as the form is hidden, so the waiting result needs no new
    // start.
    QVERIFY(QMetaObject::invokeMethod(delivery, "timeout"));
    QCOMPARE(SqlHelpers::rows(program.folder.databaseFile(), "SELECT F FROM Result"), (QVector<QVariantList>{{"Сидоров"}}));
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
}

void OutboxDeliveryTest::damagedOutboxAtStartUpIsSetAsideWithAClearMessage()
{
    ProgramFixture program(TempDataFolder::Full, [&](const QString &) {
        const QString outbox = ResultOutbox::standardPath();
        // Opening a file for writing does not create its folder, so the folder is made first.
        QDir().mkpath(QFileInfo(outbox).absolutePath());
        QFile file(outbox);
        // Inside the lambda QVERIFY leaves only the lambda: the failure is recorded, but the
        // fixture still goes on with its start-up.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 2048 bytes of 'z' lack the header an SQLite file begins with, so the outbox cannot be
        // opened as a database.
        file.write(QByteArray(2048, 'z'));
    });
    const QStringList texts = program.messages.texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].contains("повреждён") && texts[0].contains("переименован"), qPrintable(texts[0]));
    // The low-level wording about a row that cannot be fetched must not reach the user.
    QVERIFY(!texts[0].contains("Невозможно получить строку"));
    // The damaged file is renamed, not deleted; the wildcard stands for the part of the name that
    // varies.
    QCOMPARE(QFileInfo(ResultOutbox::standardPath()).dir().entryList({"outbox.sqlite.damaged-*"}).size(), 1);
}

void OutboxDeliveryTest::resultsForAnotherDatabaseAreNamedOnceAtStartUp()
{
    ProgramFixture program(TempDataFolder::Full, [&](const QString &) {
        for (const char *surname : {"Чужой1", "Чужой2"})
            ResultOutbox::standard().keep(ResultRecorder::compose({surname, "", "", "", ""}, ScoreState{}, "1Д", QDate(2026, 1, 2)),
                                          {"другая-база", "/media/флешка/Bd"});
    });
    // Two results for one foreign database make one message with the count 2, not two messages.
    QCOMPARE(program.messages.texts(),
             QStringList{"2 результата обследования ожидают записи в базу данных «/media/флешка/Bd»; "
                         "они будут записаны, когда программа откроет эту базу данных."});
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT count(*) FROM Result").toInt(), 0);
    // Naming the results does not use them up: both still wait for their own database.
    QCOMPARE(ResultOutbox::standard().pending().size(), 2);
}

QTEST_MAIN(OutboxDeliveryTest)
#include "tst_outboxdelivery.moc"
