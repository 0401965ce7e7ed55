// The operator's password without windows: kept as an Argon2id hash in the database, never the
// password; the waits after wrong answers; the seat's examinee and operator modes with the idle
// limit; the data tool setting, changing and removing it.
#include "engine/OperatorLock.h"
#include "engine/OperatorPassword.h"
#include "engine/SeatMode.h"
#include "engine/UnlockBackoff.h"
#include "SqlHelpers.h"
#include "store/base/StoreError.h"
#include "store/database/Schema.h"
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
    UnlockBackoff backoff(clock.function());
    QCOMPARE(backoff.remaining().count(), 0);
    backoff.wrongAnswer();
    QCOMPARE(backoff.remaining().count(), 1);
    clock.now += 999ms;
    QCOMPARE(backoff.remaining().count(), 1);
    clock.now += 1ms;
    QCOMPARE(backoff.remaining().count(), 0);
    backoff.wrongAnswer();
    QCOMPARE(backoff.remaining().count(), 2);
    clock.now += 2s;
    backoff.wrongAnswer();
    QCOMPARE(backoff.remaining().count(), 4);
    backoff.reset();
    QCOMPARE(backoff.remaining().count(), 0);
    backoff.wrongAnswer();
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
