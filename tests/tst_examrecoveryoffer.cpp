// The offer, at start-up, to continue an interrupted examination, on the real windows: accepted,
// the question window continues at the next unanswered question and the result carries the
// scores counted by hand; declined twice, the answers go; a journal of another database or a
// damaged one is only named; a deliberately abandoned examination leaves nothing to offer; a
// program killed (SIGKILL) after the last answer, before or after storing, leaves a result that is
// stored exactly once and is never offered to be answered again.
#include "app/ExamRecovery.h"
#include "app/Windows.h"
#include "engine/ExaminationSession.h"
#include "engine/OperatorPassword.h"
#include "GuiHelpers.h"
#include "ExamineeProcess.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ExamJournal.h"
#include "ui/lock/ClosingWindow.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

// The pattern matches by prefix, so it finds the journal, its log and a journal renamed with an
// extra suffix. A folder that does not exist gives an empty list.
QStringList journalFiles(const TempDataFolder &folder)
{
    return QDir(folder.journalFolder()).entryList({QStringLiteral("exam-*")}, QDir::Files);
}

// An examination answered "Нет" `answers` times by a program that then ended without finishing
// it (the journal is left on disk, as a crash leaves it).
JournalHead interruptedExamination(const TempDataFolder &folder, int answers, const DatabaseRef &database)
{
    {
        // The inner block destroys the session and its cursor before the journal is read back, so
        // the read finds what the next start of the program would find on disk.
        auto questions = openCursor(folder, Tables::Questions);
        ScoreState scores;
        ExaminationSession session(*questions, scores);
        session.begin({"Белов", "Иван", "Петрович", "30517", "рядовой"}, database);
        for (int n = 0; n < answers; ++n)
            session.answer(ScoringKey::Answer::No);
    }
    // findAll() takes no folder, so this relies on the journal just written being the first one
    // found; call it once per fixture. value(0) keeps an empty list from being indexed out of
    // range.
    return ExamJournal::read(ExamJournal::findAll().journals.value(0).filePath).head;
}

int storedCount(const TempDataFolder &folder)
{
    return SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM Result").toInt();
}

// One string holds eleven columns, so a single comparison checks them all in order. In SQLite,
// joining with NULL gives NULL, so one unset score empties the whole string and fails the test.
const QString StoredScores = QStringLiteral(
    "SELECT F || '|' || LOG || '|' || PR || '|' || KP || '|' || MN || '|' || Leg4 || '|' || Leg4Sten || '|' || "
    "Leg4Grup || '|' || PRSten || '|' || KPSten || '|' || MNSten FROM Result");

// Plain messages are skipped, so a test can count what was asked separately from what was only
// announced.
QStringList questionTexts(const MessageRecorder &messages)
{
    QStringList texts;
    for (const MessageBoxes::Request &request : messages.requests)
        if (request.yesNo)
            texts << request.text;
    return texts;
}

// The examinee program of the recovery tests: answers `answers` questions through the program's
// own examination code, stores the result in mode "stored", says "ready" and waits to be killed.
bool killedAfterAnswering(const TempDataFolder &folder, int answers, const QString &mode)
{
    ExamineeProcess examinee(folder.path(), folder.journalFolder(), folder.outboxFile(), answers, mode);
    const bool ready = examinee.ready();
    return examinee.killed() && ready;
}

} // namespace

class ExamRecoveryOfferTest : public QObject
{
    Q_OBJECT

private slots:
    void acceptedContinuesAtTheNextQuestion();
    void declined_data();
    void declined();
    void otherDatabaseIsOnlyNamed();
    void damagedJournalIsNamedAndSetAside();
    void abandonedExaminationIsNotOffered();
    void killedAfterTheLastAnswer_data();
    void killedAfterTheLastAnswer();
};

void ExamRecoveryOfferTest::acceptedContinuesAtTheNextQuestion()
{
    ProgramFixture program;
    // With 96 answers given, question 97 is next. The head is kept because its start time must
    // appear in the offer and its uuid in the stored row.
    const JournalHead head = interruptedExamination(program.folder, 96, DatabaseRef::ofFolder(program.folder.path()));
    windows().form1->show();
    // No answers are queued here, so the recorder's default reply has to be the accepting one for
    // the checks below to hold.
    ExamRecovery::offer();

    const QStringList asked = questionTexts(program.messages);
    QCOMPARE(asked.size(), 1);
    for (const QString &part : {QStringLiteral("Белов Иван Петрович"), QStringLiteral("30517"),
                                head.startedAt.toString(QStringLiteral("dd.MM.yyyy в HH:mm")),
                                QStringLiteral("прервано на вопросе 97 из 165")})
        QVERIFY2(asked[0].contains(part), qPrintable(asked[0] + QStringLiteral(" / ") + part));

    Form2 *questions = windows().form2;
    QVERIFY(questions->isVisible());
    QVERIFY(!windows().form1->isVisible());
    QVERIFY(questions->DBMemo1->toPlainText().startsWith(QStringLiteral("Вопрос 97.")));
    // The limit of 200 ends the loop if the window never closes, so the test then fails on the
    // click count instead of hanging.
    int clicks = 0;
    while (questions->isVisible() && clicks < 200) {
        QTest::mouseClick(questions->SpeedButton2, Qt::LeftButton);
        ++clicks;
    }
    // 165 questions less the 96 already answered leave 69 clicks. A larger number would mean that
    // answers were lost or asked again.
    QCOMPARE(clicks, 69);
    QVERIFY(windows().form5->isVisible());

    // All "Нет": LOG 13, PR 23, KP 11, MN 6, Leg4 40, stens 7 (Leg4), group 1, 6 (PR), 7 (KP), 9 (MN).
    QCOMPARE(storedCount(program.folder), 1);
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), StoredScores).toString(),
             QStringLiteral("Белов|13|23|11|6|40|7|1|6|7|9"));
    // The uuid was fixed when the examination began and has to survive the interruption, so the
    // stored row still belongs to the same examination.
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT Uuid FROM Result").toString(), head.resultUuid);
    // 96 answers come from the journal and 69 from the clicks. The total of 165 shows that the
    // earlier ones were carried into the result.
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT Answers FROM Result").toString().count(u'Н'), 165);
    QVERIFY(journalFiles(program.folder).isEmpty());
    // The offer was the only request from start-up to the stored result; finishing a continued
    // examination shows no further message.
    QCOMPARE(program.messages.requests.size(), 1);
}

void ExamRecoveryOfferTest::declined_data()
{
    QTest::addColumn<bool>("discard"); // the answer to the second question
    QTest::newRow("answers discarded") << true;
    QTest::newRow("kept for the next start") << false;
}

void ExamRecoveryOfferTest::declined()
{
    QFETCH(bool, discard);
    ProgramFixture program;
    interruptedExamination(program.folder, 40, DatabaseRef::ofFolder(program.folder.path()));
    windows().form1->show();
    // The replies are used in the order of the questions: the first declines to continue, the
    // second decides whether the answers are deleted.
    program.messages.answers = {MessageBoxes::Answer::No, discard ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No};
    ExamRecovery::offer();
    const QStringList asked = questionTexts(program.messages);
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked[1].contains(QStringLiteral("будут удалены")), qPrintable(asked[1]));
    QVERIFY(windows().form1->isVisible());
    QVERIFY(!windows().form2->isVisible());
    QCOMPARE(storedCount(program.folder), 0);
    // The journal has to be gone exactly when deletion was confirmed; a second "no" must leave it
    // on disk.
    QCOMPARE(journalFiles(program.folder).isEmpty(), discard);

    // The next start offers it again only when it was kept.
    program.messages.clear();
    // After a discard these two replies stay unused, since nothing is left to ask about.
    program.messages.answers = {MessageBoxes::Answer::No, MessageBoxes::Answer::No};
    ExamRecovery::offer();
    QCOMPARE(questionTexts(program.messages).size(), discard ? 0 : 2);
    QCOMPARE(storedCount(program.folder), 0);
}

void ExamRecoveryOfferTest::otherDatabaseIsOnlyNamed()
{
    ProgramFixture program;
    // Only the database reference points elsewhere. The journal itself lies in the fixture's
    // journal folder, so the offer does find it and must turn it down by its reference.
    interruptedExamination(program.folder, 30, {QStringLiteral("/media/флешка/Bd"), QStringLiteral("/media/флешка/Bd")});
    windows().form1->show();
    ExamRecovery::offer();
    QVERIFY(questionTexts(program.messages).isEmpty());
    QCOMPARE(program.messages.texts().size(), 1);
    QVERIFY2(program.messages.texts()[0].contains(QStringLiteral("«/media/флешка/Bd»"))
                 && program.messages.texts()[0].contains(QStringLiteral("Белов Иван Петрович")),
             qPrintable(program.messages.texts()[0]));
    QVERIFY(!windows().form2->isVisible());
    QCOMPARE(journalFiles(program.folder).size(), 1); // left alone for its own database
    QCOMPARE(storedCount(program.folder), 0);
}

void ExamRecoveryOfferTest::damagedJournalIsNamedAndSetAside()
{
    ProgramFixture program;
    // No examination has run in this test, and opening a file for writing creates the file but not
    // its folder.
    QDir().mkpath(program.folder.journalFolder());
    QFile damaged(program.folder.journalFolder() + QStringLiteral("/exam-1.sqlite"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // An SQLite file begins with a fixed text header, so 4096 equal bytes cannot be opened as a
    // database, although the name fits a journal.
    damaged.write(QByteArray(4096, '\x7f'));
    damaged.close();
    windows().form1->show();
    ExamRecovery::offer();
    QCOMPARE(program.messages.texts().size(), 1);
    QVERIFY2(program.messages.texts()[0].contains(QStringLiteral("повреждён")), qPrintable(program.messages.texts()[0]));
    QVERIFY(questionTexts(program.messages).isEmpty());
    QVERIFY(windows().form1->isVisible());
    // The new name still matches "exam-*", so comparing the whole list shows both that the file
    // was kept and that its old name is gone.
    QCOMPARE(journalFiles(program.folder), QStringList{QStringLiteral("exam-1.sqlite.damaged")});
}

void ExamRecoveryOfferTest::abandonedExaminationIsNotOffered()
{
    ProgramFixture program;
    windows().form1->show();
    GuiHelpers::fillCard({"Белов", "Иван", "Петрович", "30517", ""});
    QTest::mouseClick(windows().form1->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(windows().form3->SpeedButton1, Qt::LeftButton);
    for (int n = 0; n < 10; ++n)
        QTest::mouseClick(windows().form2->SpeedButton1, Qt::LeftButton);
    QCOMPARE(journalFiles(program.folder).size(), 2); // the journal and its log while it runs
    // close() returns false when the window refuses to close, so this also checks that abandoning
    // is allowed.
    QVERIFY(windows().form2->close());
    // Checked before the offer, so the removal is known to come from closing the window and not
    // from the start-up code.
    QVERIFY(journalFiles(program.folder).isEmpty());
    ExamRecovery::offer();
    QVERIFY(program.messages.requests.isEmpty());
    QCOMPARE(storedCount(program.folder), 0);
}

void ExamRecoveryOfferTest::killedAfterTheLastAnswer_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("storedBeforeTheStart");
    QTest::addColumn<bool>("password"); // the operator's password set: the closing window follows
    QTest::newRow("killed before storing") << "wait" << 0 << false;
    QTest::newRow("killed after storing") << "stored" << 1 << false;
    QTest::newRow("killed before storing, password set") << "wait" << 0 << true;
}

void ExamRecoveryOfferTest::killedAfterTheLastAnswer()
{
    QFETCH(QString, mode);
    QFETCH(int, storedBeforeTheStart);
    QFETCH(bool, password);
    ProgramFixture program(TempDataFolder::Full, [password](const QString &databaseFile) {
        if (password)
            OperatorPassword(QFileInfo(databaseFile).absolutePath()).set(QStringLiteral("Кабинет 12"));
    });
    QVERIFY(killedAfterAnswering(program.folder, 165, mode));
    QCOMPARE(storedCount(program.folder), storedBeforeTheStart);
    const JournalContents journal = ExamJournal::read(ExamJournal::findAll().journals.value(0).filePath);
    QCOMPARE(journal.answers.size(), 165);

    windows().form1->show();
    ExamRecovery::offer();

    // Nothing is asked: there is nothing left to answer or to decide.
    QVERIFY2(questionTexts(program.messages).isEmpty(), qPrintable(questionTexts(program.messages).join(u'|')));
    QVERIFY(!windows().form2->isVisible());
    QCOMPARE(storedCount(program.folder), 1);
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT Uuid FROM Result").toString(), journal.head.resultUuid);
    QCOMPARE(SqlHelpers::scalar(program.folder.databaseFile(), "SELECT F FROM Result").toString(), QStringLiteral("Зуев"));
    QVERIFY(journalFiles(program.folder).isEmpty());
    if (storedBeforeTheStart == 1) {
        // Settled silently: its result is in the database already.
        QVERIFY2(program.messages.requests.isEmpty(), qPrintable(program.messages.texts().join(u'|')));
        QVERIFY(windows().form1->isVisible());
    } else {
        // Said once, then stored, and the results follow as after any examination (the closing
        // window while locked: no password is needed for storing what was answered).
        QCOMPARE(program.messages.texts().size(), 1);
        QVERIFY(program.messages.passwordRequests.isEmpty());
        const QString said = program.messages.texts()[0];
        for (const QString &part : {QStringLiteral("Зуев Глеб Олегович"), QStringLiteral("было завершено"),
                                    QStringLiteral("сейчас будет записан")})
            QVERIFY2(said.contains(part), qPrintable(said));
        QCOMPARE(windows().form5->isVisible(), !password);
        QCOMPARE(windows().closing.ifMade() && windows().closing->isVisible(), password);
    }

    // The next start has nothing to offer and stores nothing more.
    program.messages.clear();
    ExamRecovery::offer();
    QVERIFY(program.messages.requests.isEmpty());
    QCOMPARE(storedCount(program.folder), 1);
}

// The windows are real widgets, so this main has to create a QApplication.
QTEST_MAIN(ExamRecoveryOfferTest)
#include "tst_examrecoveryoffer.moc"
