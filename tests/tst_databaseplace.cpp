// Where a record belongs is its database's identifier and its place. A result kept for the data
// folder A (its database locked at the last answer) and an examination interrupted in A are never
// taken by a database at another place, whether it carries A's identifier (a copy of A's folder,
// a backup of A restored by copying, A's folder moved) or not (a second `init`): started there,
// the program only names them. A, at its place, takes the result once and offers the examination.
#include "app/ExamRecovery.h"
#include "app/Windows.h"
#include "engine/ExaminationSession.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ExamJournal.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

#include <functional>

namespace {

const QStringList Card{"Белов", "Иван", "Петрович", "30517", ""};

bool copyFiles(const QString &from, const QString &to, const QStringList &names = {})
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : QDir(from).entryInfoList(names, QDir::Files))
        if (!QFile::copy(entry.filePath(), QDir(to).filePath(entry.fileName())))
            return false;
    return true;
}

bool copyFolder(const QString &from, const QString &to)
{
    return copyFiles(from, to);
}

// The results stored in the folder's database; none when the folder is not there (moved back).
int storedIn(const QString &folder)
{
    const QString file = folder + QStringLiteral("/ustoyan.sqlite");
    return QFileInfo::exists(file) ? SqlHelpers::scalar(file, "SELECT count(*) FROM Result").toInt() : 0;
}

// A second place for A's database, made as a user makes it; `back` puts A where it was, when the
// making took it away.
struct Place
{
    std::function<bool(const QString &folderA, const QString &folderB)> make;
    std::function<bool(const QString &folderA, const QString &folderB)> back;
    bool sameIdentity = true; // the database there carries A's identifier
};

bool nothing(const QString &, const QString &)
{
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Place)

class DatabasePlaceTest : public QObject
{
    Q_OBJECT

private slots:
    void keptResultWaitsForItsPlace_data() { places(); }
    void keptResultWaitsForItsPlace();
    void interruptedExaminationWaitsForItsPlace_data() { places(); }
    void interruptedExaminationWaitsForItsPlace();

private:
    static void places();
};

void DatabasePlaceTest::places()
{
    QTest::addColumn<Place>("place");
    QTest::newRow("copy of the folder") << Place{&copyFolder, &nothing};
    QTest::newRow("backup restored by copying") << Place{[](const QString &a, const QString &b) {
        const QString backup = QFileInfo(b).absolutePath() + QStringLiteral("/kopiya.sqlite");
        if (TestData::runTool({"backup", a, backup}).exitCode != 0 || !copyFolder(a, b))
            return false;
        return QFile::remove(b + QStringLiteral("/ustoyan.sqlite")) && QFile::rename(backup, b + QStringLiteral("/ustoyan.sqlite"));
    }, &nothing};
    QTest::newRow("moved folder") << Place{[](const QString &a, const QString &b) { return QDir().rename(a, b); },
                                           [](const QString &a, const QString &b) { return QDir().rename(b, a); }};
    QTest::newRow("second init") << Place{[](const QString &a, const QString &b) {
        return TestData::runTool({"init", b}).exitCode == 0; // with both documents
    }, &nothing, false};
}

// Two program folders with copies of one data folder, one home: the result kept for A stays kept
// while the program works on B, and is named there once; A takes it at its next start.
void DatabasePlaceTest::keptResultWaitsForItsPlace()
{
    QFETCH(Place, place);
    TempDataFolder a;
    QTemporaryDir elsewhere;
    const QString folderA = QDir::cleanPath(a.path());
    const QString folderB = elsewhere.filePath(QStringLiteral("Bd"));
    QString uuid;
    {
        MessageRecorder messages;
        ProgramWindows program(a.path());
        Form2 *questions = windows().form2;
        windows().form1->show();
        GuiHelpers::fillCard(Card);
        QTest::mouseClick(windows().form1->SpeedButton2, Qt::LeftButton);
        QTest::mouseClick(windows().form3->SpeedButton1, Qt::LeftButton);
        for (int click = 0; click < 164; ++click)
            QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
        // Held past the store off the event loop: the result is kept for A.
        Form2::setBackgroundPatience(std::chrono::milliseconds(300));
        const auto usualPatience = qScopeGuard([] { Form2::setBackgroundPatience(std::chrono::seconds(30)); });
        SqlHelpers::LockHolder lock(a.databaseFile());
        QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
        QVERIFY(!questions->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!questions->storingInBackground(), 20000);
    }
    QCOMPARE(ResultOutbox::standard().pending().size(), 1);
    uuid = ResultOutbox::standard().pending().value(0).uuid;
    QVERIFY(place.make(folderA, folderB));

    {
        MessageRecorder messages;
        ProgramWindows program(folderB + QLatin1Char('/'));
        QCOMPARE(storedIn(folderB), 0);
        QCOMPARE(messages.texts().size(), 1);
        const QString said = messages.texts().value(0);
        QVERIFY2(said.startsWith(QStringLiteral("1 результат обследования ожидает записи в базу данных «%1»").arg(folderA)),
                 qPrintable(said));
        QCOMPARE(said.contains(QStringLiteral("«%1» похожа на её копию").arg(folderB)), place.sameIdentity);
        QCOMPARE(said.contains(QStringLiteral("ustoyan-bd outbox --deliver-to")), place.sameIdentity);
    }
    QCOMPARE(storedIn(folderB), 0);
    QCOMPARE(ResultOutbox::standard().pending().size(), 1);

    QVERIFY(place.back(folderA, folderB));
    for (int start = 0; start < 2; ++start) {
        MessageRecorder messages;
        ProgramWindows program(a.path());
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        QCOMPARE(SqlHelpers::rows(a.databaseFile(), "SELECT F, Uuid FROM Result"),
                 (QVector<QVariantList>{{"Белов", uuid}}));
        QVERIFY(ResultOutbox::standard().entries().isEmpty());
    }
}

// An examination interrupted at question 51 in A (its program ended without finishing it, as a
// crash ends it) is not offered where the program works on B, and is offered in A.
void DatabasePlaceTest::interruptedExaminationWaitsForItsPlace()
{
    QFETCH(Place, place);
    TempDataFolder a;
    QTemporaryDir elsewhere;
    const QString folderA = QDir::cleanPath(a.path());
    const QString folderB = elsewhere.filePath(QStringLiteral("Bd"));
    {
        auto questions = openCursor(a, Tables::Questions);
        ScoreState scores;
        ExaminationSession session(*questions, scores);
        QVERIFY(session.begin({Card[0], Card[1], Card[2], Card[3], Card[4]}, DatabaseRef::ofFolder(a.path())).isEmpty());
        for (int n = 0; n < 50; ++n)
            session.answer(ScoringKey::Answer::No);
    }
    QCOMPARE(ExamJournal::findAll().journals.size(), 1);
    QVERIFY(place.make(folderA, folderB));

    {
        MessageRecorder messages;
        ProgramWindows program(folderB + QLatin1Char('/'));
        windows().form1->show();
        ExamRecovery::offer();
        QVERIFY(!windows().form2->isVisible());
        QVERIFY(windows().form1->isVisible());
        QCOMPARE(messages.requests.size(), 1);
        QVERIFY(!messages.requests[0].yesNo);
        const QString said = messages.requests[0].text;
        QVERIFY2(said.contains(QStringLiteral("«Белов Иван Петрович»")) && said.contains(QStringLiteral("«%1»").arg(folderA)),
                 qPrintable(said));
        QCOMPARE(said.contains(QStringLiteral("«%1» похожа на копию").arg(folderB)), place.sameIdentity);
    }
    QCOMPARE(ExamJournal::findAll().journals.size(), 1);
    QCOMPARE(storedIn(folderB), 0);

    QVERIFY(place.back(folderA, folderB));
    MessageRecorder messages;
    ProgramWindows program(a.path());
    windows().form1->show();
    ExamRecovery::offer();
    QCOMPARE(messages.requests.size(), 1);
    QVERIFY(messages.requests[0].yesNo);
    QVERIFY2(messages.requests[0].text.contains(QStringLiteral("прервано на вопросе 51 из 165")),
             qPrintable(messages.requests[0].text));
    Form2 *questions = windows().form2;
    QVERIFY(questions->isVisible());
    int clicks = 0;
    while (questions->isVisible() && clicks < 200) {
        QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
        ++clicks;
    }
    QCOMPARE(clicks, 115);
    QCOMPARE(SqlHelpers::scalar(a.databaseFile(), "SELECT count(*) FROM Result").toInt(), 1);
    QCOMPARE(storedIn(folderB), 0);
    QVERIFY(ExamJournal::findAll().journals.isEmpty());
}

QTEST_MAIN(DatabasePlaceTest)
#include "tst_databaseplace.moc"
