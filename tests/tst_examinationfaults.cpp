// A store that fails in the middle of an examination (another program holding the SQLite file
// locked, the server stopped) changes nothing the examinee answers: every click on the real
// question window counts once, and the stored result carries 165 answers and the scores counted
// by hand.
#include "app/Windows.h"
#include "EngineFolder.h"
#include "GuiHelpers.h"
#include "PostgresCluster.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/controls/DataGrid.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// From the start window to the last question by clicks, as an examinee does: Орлов's card,
// "Старт", the instruction, then "Нет" to the first 164 questions.
void answerAllButTheLast()
{
    windows().form1->show();
    GuiHelpers::fillCard({"Орлов", "Пётр", "Ильич", "30517", ""});
    QTest::mouseClick(windows().form1->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(windows().form3->SpeedButton1, Qt::LeftButton);
    for (int click = 0; click < 164; ++click)
        QTest::mouseClick(windows().form2->SpeedButton2, Qt::LeftButton);
}

// All "Нет", counted by hand from the printed key:
//   LOG "Нет" 13 questions; PR 23, KP 11, MN 6 -> Leg4 40; stens PR 6, KP 7, MN 9, Leg4 7; group 1.
const QString AllNoScores = QStringLiteral("13|23|11|6|40|7|1|6|7|9");

const QString StoredResult = QStringLiteral(
    R"(SELECT "LOG" || '|' || "PR" || '|' || "KP" || '|' || "MN" || '|' || "Leg4" || '|' || "Leg4Sten" || '|' || )"
    R"("Leg4Grup" || '|' || "PRSten" || '|' || "KPSten" || '|' || "MNSten" FROM "Result")");

QString expectedProtocol()
{
    QStringList parts;
    for (int number = 1; number <= 165; ++number)
        parts << QString::number(number) + u'Н';
    return parts.join(u' ');
}

// A fault of the store from its start until it ends: a second connection holding the SQLite file
// locked, or the test server stopped.
class StoreFault
{
public:
    StoreFault(const EngineFolder &folder, PostgresCluster *server)
        : m_folder(folder)
        , m_server(server)
    {
    }
    void begin()
    {
        if (m_folder.engine() == EngineFolder::Sqlite)
            m_lock = std::make_unique<SqlHelpers::LockHolder>(m_folder.path() + QStringLiteral("ustoyan.sqlite"));
        else
            QVERIFY(m_server->stop());
    }
    void end()
    {
        if (m_folder.engine() == EngineFolder::Sqlite)
            m_lock.reset();
        else
            QVERIFY(m_server->start());
    }

private:
    const EngineFolder &m_folder;
    PostgresCluster *m_server;
    std::unique_ptr<SqlHelpers::LockHolder> m_lock;
};

} // namespace

class ExaminationFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { EngineRows::stopServer(); }

    void storeFaultChangesNoScore_data();
    void storeFaultChangesNoScore();
    void unstoredResultStaysPrintable_data();
    void unstoredResultStaysPrintable();
    void storeUnderAHeldLockKeepsTheWindowAlive();
    void keptResultsStripGoesOnceDelivered();
};

void ExaminationFaultsTest::storeFaultChangesNoScore_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("faultAfter");
    QTest::newRow("sqlite locked after answer 1") << int(EngineFolder::Sqlite) << 1;
    QTest::newRow("sqlite locked after answer 125") << int(EngineFolder::Sqlite) << 125;
    QTest::newRow("server stopped after answer 3") << int(EngineFolder::Postgres) << 3;
    QTest::newRow("server stopped after answer 125") << int(EngineFolder::Postgres) << 125;
}

void ExaminationFaultsTest::storeFaultChangesNoScore()
{
    QFETCH(int, faultAfter);
    ENGINE_FOLDER(folder);
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    Form2 *questions = windows().form2;
    windows().form1->show();
    GuiHelpers::fillCard({"Орлов", "Пётр", "Ильич", "30517", ""});
    QTest::mouseClick(windows().form1->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(windows().form3->SpeedButton1, Qt::LeftButton);
    QVERIFY(questions->isVisible());

    // "Нет" clicked while the window shows a question; the fault lasts until the last question.
    StoreFault fault(folder, EngineRows::server());
    int clicks = 0;
    while (questions->isVisible() && clicks < 400) {
        if (clicks == faultAfter)
            fault.begin();
        if (clicks == 164)
            fault.end();
        QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
        ++clicks;
    }
    QCOMPARE(clicks, 165);
    QVERIFY2(messages.texts().isEmpty() || folder.engine() == EngineFolder::Postgres,
             qPrintable(messages.texts().join(u'\n')));
    QVERIFY(windows().form5->isVisible());
    if (!ResultOutbox::standard().pending().isEmpty()) // the server's connection was lost: kept
        QCOMPARE(ResultOutbox::standard().deliverTo(*questions->Table2), 1);

    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 1);
    QCOMPARE(folder.scalar(R"(SELECT "Answers" FROM "Result")").toString(), expectedProtocol());
    QCOMPARE(folder.scalar(StoredResult).toString(), AllNoScores);
}

void ExaminationFaultsTest::unstoredResultStaysPrintable_data()
{
    QTest::addColumn<bool>("outboxUsable");
    QTest::newRow("kept to be stored later") << true;
    QTest::newRow("neither stored nor kept") << false;
}

// The database is locked when the last answer is given: the result is not in the table, yet the
// results window names it and previews its conclusion, and forgets it when a new test starts.
void ExaminationFaultsTest::unstoredResultStaysPrintable()
{
    QFETCH(bool, outboxUsable);
    TempDataFolder folder;
    QTemporaryDir home;
    const QString previousOutbox = ResultOutbox::standardPath();
    if (!outboxUsable) { // a file stands where the outbox's folder should be
        QFile blocker(home.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        ResultOutbox::overridePathForTesting(home.filePath("blocker/outbox.sqlite"));
    }
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    Form2 *questions = windows().form2;
    Form5 *results = windows().form5;
    answerAllButTheLast();
    {
        // Held past the time the result is tried off the event loop: it is kept (or not saved).
        Form2::setBackgroundPatience(std::chrono::milliseconds(300));
        const auto usualPatience = qScopeGuard([] { Form2::setBackgroundPatience(std::chrono::seconds(30)); });
        SqlHelpers::LockHolder lock(folder.databaseFile());
        QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!questions->storingInBackground(), 20000);
    }
    ResultOutbox::overridePathForTesting(previousOutbox);

    const QString said = messages.texts().join(u'\n');
    QCOMPARE(said.contains("НЕ сохранён"), !outboxUsable);
    const QRegularExpressionMatch lastResort = QRegularExpression("в текстовый файл «([^»]+)»").match(said);
    QCOMPARE(lastResort.hasMatch(), !outboxUsable);
    if (lastResort.hasMatch())
        QFile::remove(lastResort.captured(1));
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), R"(SELECT count(*) FROM "Result")").toInt(), 0);

    QVERIFY(results->isVisible());
    QVERIFY(results->UnsavedPanel->isVisible());
    QVERIFY(results->UnsavedPanel->geometry().bottom() < results->height());
    const QString caption = results->UnsavedPanel->Caption->text();
    QVERIFY2(caption.contains("Орлов Пётр Ильич"), qPrintable(caption));
    QCOMPARE(caption.contains("НЕ сохранён"), !outboxUsable);

    BandReport *report = windows().form6->QuickRep1;
    QString surname, lieScale;
    QTimer::singleShot(0, [&] {
        surname = report->currentFieldText("F");
        lieScale = report->currentFieldText("LOG");
        if (QWidget *preview = windows().form6->previewWindow())
            preview->close();
    });
    QTest::mouseClick(results->UnsavedPanel->ConclusionButton, Qt::LeftButton);
    QCOMPARE(surname, QStringLiteral("Орлов"));
    QCOMPARE(lieScale, QStringLiteral("13")); // all "Нет": 13 lie-scale questions keyed "Нет"
    QVERIFY(!report->record);

    QTest::mouseClick(results->ToolButton2, Qt::LeftButton);
    QVERIFY(!results->UnsavedPanel->isVisible());
    QCOMPARE(results->height(), 248 + 30);
}

// Another program holds the database when the last answer is given: the results window shows at
// once and goes on painting and handling events, says that the result is being stored, and once
// the lock goes the result is in the table (once), current, and the strip is gone.
void ExaminationFaultsTest::storeUnderAHeldLockKeepsTheWindowAlive()
{
    TempDataFolder folder;
    QTemporaryDir home;
    ResultOutbox::overridePathForTesting(home.filePath("outbox.sqlite"));
    const auto usualOutbox = qScopeGuard([] { ResultOutbox::overridePathForTesting({}); });
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    Form2 *questions = windows().form2;
    Form5 *results = windows().form5;
    answerAllButTheLast();

    SqlHelpers::ProcessLockHolder lock(folder.databaseFile());
    QVERIFY2(lock.held(), "the sqlite3 shell could not hold the database");
    QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
    // The click returned while the other program still holds the database.
    QVERIFY(results->isVisible());
    QVERIFY(questions->storingInBackground());
    QVERIFY(results->UnsavedPanel->isVisible());
    QVERIFY2(results->UnsavedPanel->Caption->text().contains(QStringLiteral("записывается")),
             qPrintable(results->UnsavedPanel->Caption->text()));

    // Events are handled meanwhile: a timer fires, again and again, and the window paints.
    int fired = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++fired; });
    ticker.start(50);
    QTest::qWait(1000);
    QVERIFY2(fired >= 5, qPrintable(QString::number(fired)));
    QVERIFY(questions->storingInBackground());
    const QImage painted = results->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < painted.height(); y += 3)
        for (int x = 0; x < painted.width(); x += 3)
            colours.insert(painted.pixel(x, y));
    QVERIFY2(colours.size() > 10, "the results window is not painted");
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));

    lock.release();
    QTRY_VERIFY_WITH_TIMEOUT(!questions->storingInBackground(), 15000);
    QVERIFY(!results->UnsavedPanel->isVisible());
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), R"(SELECT count(*) FROM "Result")").toInt(), 1);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), StoredResult).toString(), AllNoScores);
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
    QCOMPARE(questions->Table2->fieldText("F"), QStringLiteral("Орлов"));
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
}

// A result kept because the lock outlasted its store: the strip says so while it waits, and goes
// when the minute's delivery stores it; the grid then shows it, once.
void ExaminationFaultsTest::keptResultsStripGoesOnceDelivered()
{
    TempDataFolder folder;
    QTemporaryDir home;
    ResultOutbox::overridePathForTesting(home.filePath("outbox.sqlite"));
    const auto usualOutbox = qScopeGuard([] { ResultOutbox::overridePathForTesting({}); });
    Form2::setBackgroundPatience(std::chrono::milliseconds(300));
    const auto usualPatience = qScopeGuard([] { Form2::setBackgroundPatience(std::chrono::seconds(30)); });
    MessageRecorder messages;
    ProgramWindows program(folder.path());
    Form2 *questions = windows().form2;
    Form5 *results = windows().form5;
    answerAllButTheLast();
    {
        SqlHelpers::LockHolder lock(folder.databaseFile());
        QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!questions->storingInBackground(), 20000);
    }
    QCOMPARE(ResultOutbox::standard().pending().size(), 1);
    QVERIFY(results->UnsavedPanel->isVisible());
    QVERIFY(results->UnsavedPanel->Caption->text().contains(QStringLiteral("будет записан позже")));

    auto *delivery = questions->findChild<QTimer *>(QStringLiteral("outboxDelivery"));
    QVERIFY(delivery);
    QVERIFY(QMetaObject::invokeMethod(delivery, "timeout"));
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
    QVERIFY(!results->UnsavedPanel->isVisible());
    QCOMPARE(results->height(), 248 + 30);
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), R"(SELECT count(*) FROM "Result")").toInt(), 1);
    QCOMPARE(results->DBGrid1->model()->rowCount(), 1);
}

QTEST_MAIN(ExaminationFaultsTest)
#include "tst_examinationfaults.moc"
