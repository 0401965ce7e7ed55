// What was typed becoming the operator's password: only valid UTF-8 bytes are taken (each other
// byte refused by name and position, never turned into U+FFFD), the letters normalised to NFC,
// at most PasswordText::MaxLength characters; and the data tool following that rule from a pipe
// and from a terminal (a pty).
#include "engine/OperatorPassword.h"
#include "store/crypto/PasswordText.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray Koi8Password("\xD0\xC1\xD2\xCF\xCC\xD8");                   // «пароль» in KOI8-R
const QByteArray Cp1251Password("\xCA\xEB\xFE\xF7-2024");                    // «Ключ-2024» in cp1251
// Neither FF nor FE can occur anywhere in valid UTF-8, so the first of them is already refused.
const QByteArray TwoInvalidBytes("\xFF\xFE");
const QByteArray Precomposed("\xD0\x9A\xD0\xBB\xD1\x8E\xD0\xB9-7");          // «Ключй-7», й = U+0439
const QByteArray Decomposed("\xD0\x9A\xD0\xBB\xD1\x8E\xD0\xB8\xCC\x86-7");  // й = U+0438 U+0306

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The one expected wording for a password that is too long, compared with what the class, the pipe
// and the terminal give.
QString tooLongText()
{
    return QStringLiteral("Пароль длиннее 256 знаков не принимается: введите не больше 256.");
}

// The data tool on a terminal of its own (a pty): each of `lines` is typed once the tool has
// asked for it. Gives everything the terminal showed and the exit code.
struct TerminalRun
{
    // Stays -1 when the tool did not exit by itself, for instance when a signal ended it, so it
    // cannot pass for 0 or 1.
    int exitCode = -1;
    QByteArray shown;
};

// Appends what the terminal shows to `shown` until `wanted` is in it. Text from earlier calls
// counts too, so a prompt that has already arrived returns true at once. False means that the time
// ran out, that polling failed or that the output ended.
bool readUntil(int master, QByteArray &shown, const QByteArray &wanted, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!shown.contains(wanted)) {
        pollfd ready{master, POLLIN, 0};
        // Polling in steps of 200 ms brings the loop back to the clock even when the tool is
        // silent, so the time limit holds.
        if (clock.elapsed() > timeoutMs || poll(&ready, 1, 200) < 0)
            return false;
        // A hang-up is let through to read() as well, because output written just before the tool
        // ended may still be waiting.
        if (!(ready.revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t got = read(master, buffer, sizeof buffer);
        // On Linux, reading a pty whose other side is closed fails with an error instead of giving
        // 0, so both count as the end.
        if (got <= 0)
            return false;
        shown.append(buffer, got);
    }
    return true;
}

TerminalRun runToolOnTerminal(const QStringList &arguments, const QList<QByteArray> &lines)
{
    const QByteArray program = TestData::toolPath().toLocal8Bit();
    // Owns the bytes that argv points into, so it must stay alive and unchanged until execv.
    QList<QByteArray> argumentBytes{program};
    for (const QString &argument : arguments)
        argumentBytes << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    int master = -1;
    // Returns in both processes: the child gets the new terminal as its standard input, output and
    // error, and the parent gets the other end in `master`.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0)
        qFatal("forkpty failed");
    if (child == 0) {
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and buffers inherited from
        // the test process, which belong to the parent.
        _exit(127);
    }
    TerminalRun run;
    // The two questions differ on purpose of the search: `shown` keeps growing, and equal texts
    // would let the second password go before its question. A third line would have an empty
    // prompt, which is found at once.
    const QList<QByteArray> prompts{QByteArray("Новый пароль психолога: "), QByteArray("Повторите пароль: ")};
    for (int i = 0; i < lines.size(); ++i) {
        // Typed only after the question: the tool turns the echo off first, which drops what
        // was typed before.
        if (!readUntil(master, run.shown, prompts.value(i), 20000))
            break;
        const QByteArray typed = lines[i] + '\r'; // the Return key; the terminal makes it "\n"
        // A partly written line counts as a failure and ends the typing; the exit code and the
        // shown text then tell what happened.
        if (write(master, typed.constData(), size_t(typed.size())) != typed.size())
            break;
    }
    // This text is not expected from the tool, so the call reads until the output ends and its
    // false result is the normal one. Reading on also keeps the tool from blocking on a full
    // terminal buffer.
    readUntil(master, run.shown, QByteArray("\x01never"), 60000); // everything, to the end
    // Closed before waiting: a tool that is still running gets a hang-up, so waitpid is not left
    // waiting for a tool that waits for input.
    close(master);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// The pattern's occurrences in `haystack`.
int occurrences(QByteArrayView haystack, const QByteArray &pattern)
{
    int count = 0;
    // The search goes on one byte after each find, so overlapping occurrences count too: "aa" is
    // found twice in "aaa".
    for (qsizetype at = haystack.indexOf(pattern); at >= 0; at = haystack.indexOf(pattern, at + 1))
        ++count;
    return count;
}

// Asks a new OperatorPassword made from the folder alone, so the answer does not rest on the
// object that set the password.
bool hashMatches(const TempDataFolder &folder, const QByteArray &utf8)
{
    return OperatorPassword(folder.path()).matches(PasswordText::fromUtf8(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace

// The first two tests call PasswordText and OperatorPassword directly; the tool tests run the real
// program and judge it by its exit code, its messages and the password that opens the folder
// afterwards. Where a refusal is expected, the folder first gets an old password, which must still
// open it.
class PasswordBytesTest : public QObject
{
    Q_OBJECT

private slots:
    void bytesBecomeThePassword_data();
    void bytesBecomeThePassword();
    void boxTextFollowsTheSameRule_data();
    void boxTextFollowsTheSameRule();

    void toolRefusesBytesFromAPipe_data();
    void toolRefusesBytesFromAPipe();
    void toolNormalisesFromAPipe();
    void toolTakesTheLongestPassword();

    void toolOnATerminal_data();
    void toolOnATerminal();

    void toolLeavesNoCopyInMemory();
};

void PasswordBytesTest::bytesBecomeThePassword_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QByteArray>("password"); // the NFC form's UTF-8, worked by hand

    // Builds the expected message; positions count bytes from 1, not characters from 0.
    const auto notUtf8 = [](const char *byte, int position) {
        return QStringLiteral("Пароль не в кодировке UTF-8: байт 0x%1 на позиции %2.").arg(QLatin1String(byte)).arg(position);
    };
    QTest::newRow("latin") << QByteArray("Secret-1") << QString() << QByteArray("Secret-1");
    QTest::newRow("cyrillic") << QByteArray("пароль") << QString() << QByteArray("пароль");
    QTest::newRow("precomposed й") << Precomposed << QString() << Precomposed;
    QTest::newRow("decomposed й") << Decomposed << QString() << Precomposed;
    QTest::newRow("decomposed ё") << QByteArray("\xD0\xB5\xCC\x88") << QString() << QByteArray("\xD1\x91");
    QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x94\x91") << QString() << QByteArray("\xF0\x9F\x94\x91");
    // Empty input has no problem to report: at this level it is valid and gives an empty password.
    QTest::newRow("empty") << QByteArray() << QString() << QByteArray();
    // D0 could begin a two-byte character, but C1 cannot continue one, so the lead byte itself is
    // named.
    QTest::newRow("KOI8-R") << Koi8Password << notUtf8("D0", 1) << QByteArray();
    QTest::newRow("cp1251") << Cp1251Password << notUtf8("CA", 1) << QByteArray();
    QTest::newRow("two invalid bytes") << TwoInvalidBytes << notUtf8("FF", 1) << QByteArray();
    QTest::newRow("lone lead byte") << QByteArray("\xF0") << notUtf8("F0", 1) << QByteArray();
    // F0 announces four bytes and only three are there. The message names the lead byte at
    // position 3, not the place where the input stops.
    QTest::newRow("cut off at the end") << QByteArray("ab\xF0\x9F\x94") << notUtf8("F0", 3) << QByteArray();
    // 80 can only continue a character, and the "a" before it is already complete.
    QTest::newRow("stray continuation") << QByteArray("a\x80") << notUtf8("80", 2) << QByteArray();
    // The two bytes would spell "/" (2F), which fits in one byte; UTF-8 allows only the shortest
    // form.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << notUtf8("C0", 1) << QByteArray();
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << notUtf8("E0", 1) << QByteArray();
    // ED A0 80 would be U+D800, half of a surrogate pair, which is no character of its own. The
    // "x" before it moves the position to 2.
    QTest::newRow("surrogate") << QByteArray("x\xED\xA0\x80") << notUtf8("ED", 2) << QByteArray();
    // The four bytes would give U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << notUtf8("F4", 1) << QByteArray();
    QTest::newRow("256 letters") << repeated("й", 256) << QString() << repeated("й", 256);
    QTest::newRow("257 letters") << repeated("й", 257) << tooLongText() << QByteArray();
    // The limit applies after normalisation: 256 pairs of letter and mark are 512 code points and
    // 1024 bytes, but join into 256 letters and fit. The next row has one pair more and is
    // refused.
    QTest::newRow("512 code points, 256 letters") << repeated("\xD0\xB8\xCC\x86", 256) << QString() << repeated("й", 256);
    QTest::newRow("257 letters decomposed") << repeated("\xD0\xB8\xCC\x86", 257) << tooLongText() << QByteArray();
    QTest::newRow("40 000 letters") << repeated("a", 40000) << tooLongText() << QByteArray();
    QTest::newRow("1 MiB") << repeated("a", 1 << 20) << tooLongText() << QByteArray();
}

void PasswordBytesTest::bytesBecomeThePassword()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(QByteArray, password);
    const PasswordText text = PasswordText::fromUtf8(bytes.constData(), std::size_t(bytes.size()));
    QCOMPARE(text.problem(), problem);
    QCOMPARE(text.isValid(), problem.isEmpty());
    // A refused input leaves no bytes behind: the rows with a problem expect an empty password.
    QCOMPARE(QByteArray(text.utf8(), qsizetype(text.utf8Size())), password);
}

// The box gives UTF-16: the same letters make the same password as the same letters in bytes.
void PasswordBytesTest::boxTextFollowsTheSameRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("same");
    QTest::newRow("decomposed in the box, precomposed in bytes")
        << QString::fromUtf8(Decomposed) << Precomposed << true;
    QTest::newRow("precomposed in the box, decomposed in bytes")
        << QString::fromUtf8(Precomposed) << Decomposed << true;
    QTest::newRow("й is not и") << QStringLiteral("Ключи-7") << Precomposed << false;
    QTest::newRow("case counts") << QStringLiteral("ключй-7") << Precomposed << false;
}

void PasswordBytesTest::boxTextFollowsTheSameRule()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, same);
    const PasswordText fromBox = PasswordText::fromText(typed);
    const PasswordText fromBytes = PasswordText::fromUtf8(bytes.constData(), std::size_t(bytes.size()));
    // Both must be valid first; otherwise a "not the same" could come from a refusal instead of
    // from different letters.
    QVERIFY(fromBox.isValid() && fromBytes.isValid());
    QCOMPARE(fromBox.sameAs(fromBytes), same);

    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // The same question is put once more to a stored password, which is matched both as
    // PasswordText and as the plain string from the box.
    OperatorPassword(folder.path()).set(fromBytes);
    QCOMPARE(OperatorPassword(folder.path()).matches(fromBox), same);
    QCOMPARE(OperatorPassword(folder.path()).matches(typed), same);
}

void PasswordBytesTest::toolRefusesBytesFromAPipe_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");
    QTest::newRow("KOI8-R") << Koi8Password + '\n' + Koi8Password + '\n'
                            << "ustoyan-bd: Пароль не в кодировке UTF-8: байт 0xD0 на позиции 1.\n";
    QTest::newRow("cp1251 from cmd's echo") << Cp1251Password + "\r\n" + Cp1251Password + "\r\n"
                                            << "ustoyan-bd: Пароль не в кодировке UTF-8: байт 0xCA на позиции 1.\n";
    QTest::newRow("two invalid bytes") << TwoInvalidBytes + '\n' + TwoInvalidBytes + '\n'
                                       << "ustoyan-bd: Пароль не в кодировке UTF-8: байт 0xFF на позиции 1.\n";
    // Positions start anew on each line: EF is the first byte of the second line, though thirteen
    // bytes come before it in the input.
    QTest::newRow("valid first, cp1251 second") << QByteArray("пароль\n\xEF\xE0\xF0\xEE\xEB\xFC\n")
                                                << "ustoyan-bd: Пароль не в кодировке UTF-8: байт 0xEF на позиции 1.\n";
    QTest::newRow("257 letters") << repeated("й", 257) + '\n' + repeated("й", 257) + '\n'
                                 << "ustoyan-bd: " + tooLongText() + '\n';
    QTest::newRow("40 000 letters") << repeated("a", 40000) + '\n' + repeated("a", 40000) + '\n'
                                    << "ustoyan-bd: " + tooLongText() + '\n';
    // With no line end in sight the tool must still come to an end with the ordinary message.
    QTest::newRow("1 MiB without a line end") << repeated("a", 1 << 20) << "ustoyan-bd: " + tooLongText() + '\n';
}

void PasswordBytesTest::toolRefusesBytesFromAPipe()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // An old password is set first, so that the last check can tell "left as it was" from "never
    // set".
    OperatorPassword(folder.path()).set(QStringLiteral("прежний"));
    const TestData::ToolRun run = TestData::runToolWithInput({"operator-password", folder.path()}, input);
    QCOMPARE(run.err, error);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(OperatorPassword(folder.path()).matches(QStringLiteral("прежний")));
}

// Set with "й" decomposed, opened with it precomposed, as a keyboard types it (and the other way).
void PasswordBytesTest::toolNormalisesFromAPipe()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    // The two lines differ byte for byte, so they agree only if both are normalised before they
    // are compared.
    TestData::ToolRun run = TestData::runToolWithInput({"operator-password", folder.path()}, Decomposed + '\n' + Precomposed + '\n');
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(hashMatches(folder, Precomposed));
    QVERIFY(OperatorPassword(folder.path()).matches(QString::fromUtf8(Precomposed)));

    // A file saved with a byte-order mark and Windows line ends gives the same password.
    run = TestData::runToolWithInput({"operator-password", folder.path()}, "\xEF\xBB\xBF" + Precomposed + "\r\n" + Decomposed + "\r\n");
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // A match shows that neither the byte-order mark nor the "\r" became part of the password.
    QVERIFY(hashMatches(folder, Decomposed));
}

void PasswordBytesTest::toolTakesTheLongestPassword()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    const QByteArray longest = repeated("й", 256);
    const TestData::ToolRun run = TestData::runToolWithInput({"operator-password", folder.path()}, longest + '\n' + longest + '\n');
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(hashMatches(folder, longest));
}

void PasswordBytesTest::toolOnATerminal_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("shown"); // a line the terminal shows
    QTest::addColumn<QByteArray>("opens"); // what opens the folder afterwards (UTF-8)
    QTest::newRow("cyrillic") << QByteArray("Ключ-2024") << QByteArray("Ключ-2024") << 0
                              << QByteArray("изменён.") << QByteArray("Ключ-2024");
    QTest::newRow("decomposed then precomposed") << Decomposed << Precomposed << 0 << QByteArray("изменён.")
                                                 << Precomposed;
    // Refused after the first line, so the second value of this row is not typed.
    QTest::newRow("KOI8-R") << Koi8Password << Koi8Password << 1
                            << QByteArray("ustoyan-bd: Пароль не в кодировке UTF-8: байт 0xD0 на позиции 1.")
                            << QByteArray("прежний");
    QTest::newRow("257 letters") << repeated("ж", 257) << repeated("ж", 257) << 1
                                 << ("ustoyan-bd: " + tooLongText()).toUtf8() << QByteArray("прежний");
}

void PasswordBytesTest::toolOnATerminal()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, opens);
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    OperatorPassword(folder.path()).set(QStringLiteral("прежний"));
    // When a refusal is expected, only the first line is given, as the tool ends before it asks
    // for the repetition.
    const TerminalRun run = runToolOnTerminal({"operator-password", folder.path()},
                                              exitCode == 0 ? QList<QByteArray>{first, second} : QList<QByteArray>{first});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.shown.contains(shown), run.shown.constData());
    // Six bytes are enough to notice an echo: three Cyrillic letters in UTF-8, or the whole word
    // in KOI8-R.
    QVERIFY2(!run.shown.contains(first.left(6)), "the terminal showed the typed password");
    // `opens` is the new password after success and the old one after a refusal.
    QVERIFY(hashMatches(folder, opens));
}

// The tool, stopped by gdb where it exits after setting the password, leaves no copy of it in a
// core image: not in the standard input's buffer, not in the lines or strings it was read into.
void PasswordBytesTest::toolLeavesNoCopyInMemory()
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    QVERIFY2(!gdb.isEmpty(), "gdb (Debian package gdb) is needed");
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    QTemporaryDir work;
    // An unusual word with digits, so that a find in the core image is no coincidence.
    const QString password = QStringLiteral("Зимородок-4821");
    QFile input(work.filePath(QStringLiteral("input")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write((password + QLatin1Char('\n') + password + QLatin1Char('\n')).toUtf8());
    input.close();
    const QString core = work.filePath(QStringLiteral("tool.core"));

    QProcess debugger;
    // gdb carries out the commands in this order and then quits; -nx keeps the user's own gdb
    // settings out. The breakpoint may be pending because `exit` is in a library not yet loaded.
    // It stops the tool after its work is done, while its memory can still be saved.
    debugger.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-nx"),
                         QStringLiteral("-ex"), QStringLiteral("set breakpoint pending on"),
                         QStringLiteral("-ex"), QStringLiteral("break exit"),
                         QStringLiteral("-ex"), QStringLiteral("run operator-password '%1' < '%2'").arg(folder.path(), input.fileName()),
                         QStringLiteral("-ex"), QStringLiteral("gcore %1").arg(core),
                         QStringLiteral("-ex"), QStringLiteral("kill"),
                         TestData::toolPath()});
    QVERIFY(debugger.waitForFinished(120000));
    QFile image(core);
    // If no core was written, the file cannot be opened and gdb's own output is shown as the
    // reason.
    QVERIFY2(image.open(QIODevice::ReadOnly), debugger.readAll().constData());
    // Mapped instead of read, since a core image can be large. The view below does not own the
    // bytes, so `image` must stay open while they are searched.
    const uchar *data = image.map(0, image.size());
    QVERIFY(data);
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), image.size());
    const int utf8 = occurrences(bytes, password.toUtf8());
    // A QString holds two bytes for each unit, so the 14 characters are sought as 28 bytes; the
    // UTF-8 form has 23.
    const int utf16 = occurrences(bytes, QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2));
    const int control = occurrences(bytes, folder.path().toUtf8()); // its argument: the search finds what is there
    qInfo("core image of the tool, %lld MiB: the password %d (UTF-8) + %d (UTF-16); its folder's name %d",
          image.size() >> 20, utf8, utf16, control);
    // Comes before the two zero counts, which would mean nothing if the search could not find a
    // text known to be in memory.
    QVERIFY2(control >= 1, "the search does not find what is there");
    QCOMPARE(utf8, 0);
    QCOMPARE(utf16, 0);
    QVERIFY(OperatorPassword(folder.path()).matches(password)); // it was read and set
}

// Runs without a GUI application object, so this test needs no display; the tool and PasswordText
// work without widgets.
QTEST_GUILESS_MAIN(PasswordBytesTest)
#include "tst_passwordbytes.moc"
