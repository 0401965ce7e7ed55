// The operator's password without windows: kept as an Argon2id hash in the database, never the
// password; the waits after wrong answers; the seat's examinee and operator modes with the idle
// limit; the data tool setting, changing and removing it.
#include "engine/OperatorLock.h"
#include "engine/OperatorPassword.h"
#include "engine/SeatMode.h"
#include "engine/UnlockBackoff.h"
#include "OwnerOnly.h"
#include "SqlHelpers.h"
#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "store/database/DatabaseIdentity.h"
#include "store/database/Schema.h"
#include "store/files/LockStateFile.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand.
struct TestClock
{
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1000h;
    LockClock function()
    {
        return [this] { return now; };
    }
};

QVariant storedHash(const TempDataFolder &folder)
{
    return SqlHelpers::scalar(folder.databaseFile(),
                              "SELECT Value FROM UstoyanSettings WHERE Name = 'OperatorPasswordHash'");
}

bool libsodiumVerifies(const QString &hash, const QString &password)
{
    const QByteArray stored = hash.toLatin1();
    const QByteArray typed = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), typed.constData(), (unsigned long long)(typed.size())) == 0;
}

QString unlockerPath()
{
    return QStringLiteral(USTOYAN_BINARY_DIR "/tests/unlocker_helper");
}

// One try of `password` by another program over the folder, sharing the test's lock-state file:
// its outcome and wait, e.g. "Wrong 1".
QString tryInAnotherProgram(const TempDataFolder &folder, const QString &password)
{
    QProcess program;
    program.start(unlockerPath(), {QStringLiteral("try"), folder.path(), folder.lockStateFile(), password});
    if (!program.waitForFinished(60000))
        qFatal("the second program did not finish");
    return QString::fromUtf8(program.readAllStandardOutput()).trimmed();
}

} // namespace

class OperatorPasswordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    void hashIsNotThePasswordAndVerifiesWithLibsodium();
    void emptyPasswordIsRefused_data();
    void emptyPasswordIsRefused();
    void olderDatabaseGetsTheSettingsTable();

    void waitsGrowAfterWrongAnswers_data();
    void waitsGrowAfterWrongAnswers();
    void waitRunsOnTheClock();
    void noPasswordIsTriedWhileTheWaitRuns();
    void waitHoldsAcrossRestartsAndPrograms();
    void twoProgramsLoseNoCount();
    void heldDatabaseKeepsTheLockShut();

    void idleOperatorModeEnds();
    void examinationEndsOperatorMode();
    void idleLimitIsASetting_data();
    void idleLimitIsASetting();
    void nothingIsLockedWithoutAPassword();

    void toolSetsChangesAndRemoves();
    void toolRefuses_data();
    void toolRefuses();
};

void OperatorPasswordTest::hashIsNotThePasswordAndVerifiesWithLibsodium()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const OperatorPassword password(folder.path());
    QVERIFY(!password.isSet());
    QVERIFY(storedHash(folder).isNull());

    password.set(QStringLiteral("Берёза-17"));
    const QString hash = storedHash(folder).toString();
    QVERIFY(!hash.contains(QStringLiteral("Берёза")));
    QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(hash)); // interactive limits
    QVERIFY(libsodiumVerifies(hash, QStringLiteral("Берёза-17")));
    QVERIFY(!libsodiumVerifies(hash, QStringLiteral("берёза-17")));
    QVERIFY(password.isSet());
    QVERIFY(password.matches(QStringLiteral("Берёза-17")));
    QVERIFY(!password.matches(QStringLiteral("Берёза-1")));

    // The same password again: a new salt, a new hash.
    password.set(QStringLiteral("Берёза-17"));
    QVERIFY(storedHash(folder).toString() != hash);
    QVERIFY(libsodiumVerifies(storedHash(folder).toString(), QStringLiteral("Берёза-17")));

    password.remove();
    QVERIFY(!password.isSet());
    QVERIFY(!password.matches(QStringLiteral("Берёза-17")));
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "SELECT count(*) FROM UstoyanSettings").toInt(), 0);
}

void OperatorPasswordTest::emptyPasswordIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("tab") << "\t";
}

void OperatorPasswordTest::emptyPasswordIsRefused()
{
    QFETCH(QString, typed);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const OperatorPassword password(folder.path());
    password.set(QStringLiteral("прежний"));
    QVERIFY(OperatorPassword::refusal(typed).has_value());
    QVERIFY_THROWS_EXCEPTION(StoreError, password.set(typed));
    QVERIFY(password.matches(QStringLiteral("прежний")));
    QVERIFY(!OperatorPassword::refusal(QStringLiteral(" a ")).has_value());
}

// A database of the previous version gets the settings table when it is opened.
void OperatorPasswordTest::olderDatabaseGetsTheSettingsTable()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    SqlHelpers::exec(folder.databaseFile(), "DROP TABLE UstoyanSettings");
    SqlHelpers::exec(folder.databaseFile(), "PRAGMA user_version = 5");
    const OperatorPassword password(folder.path());
    QVERIFY(!password.isSet());
    QCOMPARE(SqlHelpers::scalar(folder.databaseFile(), "PRAGMA user_version").toInt(), 7);
    password.set(QStringLiteral("пароль"));
    QVERIFY(libsodiumVerifies(storedHash(folder).toString(), QStringLiteral("пароль")));
}

void OperatorPasswordTest::waitsGrowAfterWrongAnswers_data()
{
    QTest::addColumn<int>("wrongAnswers");
    QTest::addColumn<int>("seconds");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("second") << 2 << 2;
    QTest::newRow("third") << 3 << 4;
    QTest::newRow("fourth") << 4 << 8;
    QTest::newRow("fifth") << 5 << 16;
    QTest::newRow("sixth") << 6 << 30;
    QTest::newRow("seventh") << 7 << 30;
    QTest::newRow("hundredth") << 100 << 30;
}

void OperatorPasswordTest::waitsGrowAfterWrongAnswers()
{
    QFETCH(int, wrongAnswers);
    QFETCH(int, seconds);
    QCOMPARE(UnlockBackoff::waitAfter(wrongAnswers).count(), seconds);
}

void OperatorPasswordTest::waitRunsOnTheClock()
{
    TestClock clock;
    UnlockBackoff backoff(QString(), clock.function());
    QCOMPARE(backoff.remaining().count(), 0);
    QVERIFY(backoff.claimTry());
    QCOMPARE(backoff.remaining().count(), 1);
    QVERIFY(!backoff.claimTry()); // not while the wait runs
    clock.now += 999ms;
    QCOMPARE(backoff.remaining().count(), 1);
    clock.now += 1ms;
    QCOMPARE(backoff.remaining().count(), 0);
    QVERIFY(backoff.claimTry());
    QCOMPARE(backoff.remaining().count(), 2);
    clock.now += 2s;
    QVERIFY(backoff.claimTry());
    QCOMPARE(backoff.remaining().count(), 4);
    backoff.forgive();
    QCOMPARE(backoff.remaining().count(), 0);
    QVERIFY(backoff.claimTry());
    QCOMPARE(backoff.remaining().count(), 1);
}

void OperatorPasswordTest::noPasswordIsTriedWhileTheWaitRuns()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    OperatorPassword(folder.path()).set(QStringLiteral("верный"));
    TestClock clock;
    OperatorLock lock(folder.path(), 10min, clock.function());
    QVERIFY(lock.isLocked());

    OperatorLock::Attempt attempt = lock.tryUnlock(QStringLiteral("неверный"));
    QCOMPARE(attempt.outcome, OperatorLock::Outcome::Wrong);
    QCOMPARE(attempt.wait.count(), 1);
    // The right password during the wait is not even tried.
    attempt = lock.tryUnlock(QStringLiteral("верный"));
    QCOMPARE(attempt.outcome, OperatorLock::Outcome::TooSoon);
    QVERIFY(lock.isLocked());
    clock.now += 1s;
    attempt = lock.tryUnlock(QStringLiteral("неверный снова"));
    QCOMPARE(attempt.outcome, OperatorLock::Outcome::Wrong);
    QCOMPARE(attempt.wait.count(), 2);
    clock.now += 2s;
    attempt = lock.tryUnlock(QStringLiteral("верный"));
    QCOMPARE(attempt.outcome, OperatorLock::Outcome::Unlocked);
    QVERIFY(!lock.isLocked());
    // The right password ended the series: the next wrong one waits a second again.
    lock.examinationStarted();
    QCOMPARE(lock.tryUnlock(QStringLiteral("неверный")).wait.count(), 1);
}

// A restart, a program killed with SIGKILL, or a second program at once: the wait after the
// wrong passwords so far holds for each; the right password ends the series for all of them.
void OperatorPasswordTest::waitHoldsAcrossRestartsAndPrograms()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    OperatorPassword(folder.path()).set(QStringLiteral("верный"));

    // A program that tried a wrong one and was killed.
    QProcess killed;
    killed.start(unlockerPath(), {QStringLiteral("try"), folder.path(), folder.lockStateFile(),
                                  QStringLiteral("неверный"), QStringLiteral("hold")});
    QVERIFY(killed.waitForReadyRead(60000));
    QCOMPARE(QString::fromUtf8(killed.readLine()).trimmed(), QStringLiteral("Wrong 1"));
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));

    // The next program at once: not even the right password is tried.
    QCOMPARE(tryInAnotherProgram(folder, QStringLiteral("верный")), QStringLiteral("TooSoon 1"));
    // Nor in this one, started after it.
    OperatorLock here(folder.path());
    QCOMPARE(here.tryUnlock(QStringLiteral("верный")).outcome, OperatorLock::Outcome::TooSoon);

    // The second wrong one, after the wait, waits 2 s for everyone.
    QTRY_COMPARE_WITH_TIMEOUT(here.waitBeforeNextTry().count(), 0, 5000);
    QCOMPARE(tryInAnotherProgram(folder, QStringLiteral("снова неверный")), QStringLiteral("Wrong 2"));
    QCOMPARE(here.tryUnlock(QStringLiteral("верный")).outcome, OperatorLock::Outcome::TooSoon);
    QVERIFY(here.waitBeforeNextTry().count() >= 1);

    // The right one after the wait ends the series: the next wrong one in another program waits 1 s.
    QTRY_COMPARE_WITH_TIMEOUT(here.waitBeforeNextTry().count(), 0, 5000);
    QCOMPARE(here.tryUnlock(QStringLiteral("верный")).outcome, OperatorLock::Outcome::Unlocked);
    QCOMPARE(tryInAnotherProgram(folder, QStringLiteral("неверный")), QStringLiteral("Wrong 1"));
}

// Two programs counting tries into one lock-state file at the same time: every try is counted.
void OperatorPasswordTest::twoProgramsLoseNoCount()
{
    TempDataFolder folder(TempDataFolder::Empty);
    const QString place = QStringLiteral("/место/базы");
    QList<QProcess *> programs;
    for (int n = 0; n < 2; ++n) {
        auto *program = new QProcess(this);
        program->start(unlockerPath(), {QStringLiteral("claim"), folder.lockStateFile(), place, QStringLiteral("60")});
        programs << program;
    }
    for (QProcess *program : programs) {
        QVERIFY(program->waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(program->readAllStandardOutput()).trimmed(), QStringLiteral("claimed 60"));
        delete program;
    }
    QCOMPARE(LockStateFile(folder.lockStateFile()).tries(place).inARow, 120);
    QString why;
    QVERIFY2(isOwnerOnly(folder.lockStateFile(), &why), qPrintable(why));
}

// Another program holds the database (BEGIN EXCLUSIVE): a lock that knows no better stays shut and
// says why; one that read the password, or a fresh one that remembers it, knows it is set.
void OperatorPasswordTest::heldDatabaseKeepsTheLockShut()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    OperatorPassword(folder.path()).set(QStringLiteral("верный"));
    // The database open as in the running program, whose windows keep their cursors.
    const std::unique_ptr<TableCursor> register_ = openCursor(folder, Tables::Register);
    OperatorLock before(folder.path());
    QVERIFY(before.isLocked());
    {
        SqlHelpers::ProcessLockHolder holder(folder.databaseFile());
        OperatorLock fresh(folder.path());
        QCOMPARE(fresh.knowledge(), OperatorLock::Knowledge::Set); // remembered from the earlier read
        QVERIFY(fresh.isLocked());
        QVERIFY(fresh.readFailure());
        QVERIFY2(fresh.readFailure()->contains(QStringLiteral("ustoyan.sqlite")), qPrintable(*fresh.readFailure()));
        QCOMPARE(fresh.tryUnlock(QStringLiteral("верный")).outcome, OperatorLock::Outcome::Unreadable);
        QCOMPARE(fresh.waitBeforeNextTry().count(), 0); // a read that failed costs no wait

        LockStateFile::overridePathForTesting(folder.lockStateFile() + QStringLiteral(".other"));
        OperatorLock knowingNothing(folder.path());
        QCOMPARE(knowingNothing.knowledge(), OperatorLock::Knowledge::Unknown);
        QVERIFY(knowingNothing.isLocked());
        LockStateFile::overridePathForTesting(folder.lockStateFile());
    }
    OperatorLock after(folder.path());
    QVERIFY(after.isLocked());
    QVERIFY(!after.readFailure());
    QCOMPARE(after.tryUnlock(QStringLiteral("верный")).outcome, OperatorLock::Outcome::Unlocked);
    // Removed: the file remembers that too.
    OperatorPassword(folder.path()).remove();
    QVERIFY(!OperatorLock(folder.path()).isLocked());
    QCOMPARE(LockStateFile().passwordSet(DatabaseIdentity::placeOfDataFolder(folder.path())), std::optional<bool>(false));
}

void OperatorPasswordTest::idleOperatorModeEnds()
{
    TestClock clock;
    SeatMode mode(10min, clock.function());
    QCOMPARE(mode.mode(), SeatMode::Mode::Examinee);
    mode.operatorUnlocked();
    QCOMPARE(mode.mode(), SeatMode::Mode::Operator);
    clock.now += 9min;
    mode.activity();
    clock.now += 9min + 59s;
    QCOMPARE(mode.mode(), SeatMode::Mode::Operator);
    clock.now += 1s;
    QCOMPARE(mode.mode(), SeatMode::Mode::Examinee);
    // Activity after the idle limit does not open operator mode again.
    mode.activity();
    QCOMPARE(mode.mode(), SeatMode::Mode::Examinee);
}

void OperatorPasswordTest::examinationEndsOperatorMode()
{
    TestClock clock;
    SeatMode mode(10min, clock.function());
    mode.operatorUnlocked();
    mode.examinationStarted();
    QCOMPARE(mode.mode(), SeatMode::Mode::Examinee);
}

void OperatorPasswordTest::idleLimitIsASetting_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("minutes");
    QTest::newRow("no file") << QByteArray() << 10;
    QTest::newRow("set") << QByteArray("[lock]\nidle_minutes=3\n") << 3;
    QTest::newRow("not a number") << QByteArray("[lock]\nidle_minutes=скоро\n") << 10;
    QTest::newRow("zero") << QByteArray("[lock]\nidle_minutes=0\n") << 10;
    QTest::newRow("other group") << QByteArray("[protocol]\nidle_minutes=3\n") << 10;
}

void OperatorPasswordTest::idleLimitIsASetting()
{
    QFETCH(QByteArray, content);
    QFETCH(int, minutes);
    QTemporaryDir dir;
    const QString ini = dir.filePath("ustoyan.ini");
    if (!content.isEmpty()) {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(std::chrono::duration_cast<std::chrono::minutes>(SeatMode::idleLimitFrom(ini)).count(), minutes);
}

void OperatorPasswordTest::nothingIsLockedWithoutAPassword()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    OperatorLock lock(folder.path());
    QVERIFY(!lock.isLocked());
    QCOMPARE(lock.tryUnlock(QStringLiteral("что угодно")).outcome, OperatorLock::Outcome::Wrong);
}

void OperatorPasswordTest::toolSetsChangesAndRemoves()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    TestData::ToolRun run = TestData::runToolWithInput({"operator-password", folder.path()}, "первый пароль\nпервый пароль\n");
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.out.contains(QStringLiteral("первый пароль")));
    QVERIFY(libsodiumVerifies(storedHash(folder).toString(), QStringLiteral("первый пароль")));

    run = TestData::runToolWithInput({"operator-password", folder.path()}, "второй\r\nвторой\r\n");
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Пароль психолога для папки %1 изменён.\n").arg(folder.path()));
    QVERIFY(libsodiumVerifies(storedHash(folder).toString(), QStringLiteral("второй")));
    QVERIFY(!OperatorPassword(folder.path()).matches(QStringLiteral("первый пароль")));

    run = TestData::runToolWithInput({"operator-password", folder.path(), "--remove"}, "");
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(storedHash(folder).isNull());
    QVERIFY(!OperatorPassword(folder.path()).isSet());
}

void OperatorPasswordTest::toolRefuses_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QByteArray("\n\n")
                           << "ustoyan-bd: Пустой пароль не принимается: введите хотя бы один знак, кроме пробела.\n";
    QTest::newRow("spaces") << QByteArray("  \n  \n")
                            << "ustoyan-bd: Пустой пароль не принимается: введите хотя бы один знак, кроме пробела.\n";
    QTest::newRow("not the same twice") << QByteArray("один\nдругой\n")
                                        << "ustoyan-bd: пароли не совпадают; ничего не изменено.\n";
    QTest::newRow("asked once only") << QByteArray("один\n") << "ustoyan-bd: пароли не совпадают; ничего не изменено.\n";
    QTest::newRow("nothing typed") << QByteArray() << "ustoyan-bd: пароль не введён; ничего не изменено.\n";
}

void OperatorPasswordTest::toolRefuses()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    OperatorPassword(folder.path()).set(QStringLiteral("прежний"));
    const TestData::ToolRun run = TestData::runToolWithInput({"operator-password", folder.path()}, input);
    QCOMPARE(run.err, error);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY(OperatorPassword(folder.path()).matches(QStringLiteral("прежний")));
}

QTEST_GUILESS_MAIN(OperatorPasswordTest)
#include "tst_operatorpassword.moc"
