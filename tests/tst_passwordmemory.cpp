// The typed password leaves no copy in the program's memory: the password is set and changed
// through the real boxes (keys typed one by one), then a core image of this very process (gcore)
// is searched for the passwords' UTF-8 and UTF-16 forms. The passwords live in this test only
// scrambled, so the only copies the core can show are the program's own.
#include "engine/OperatorLock.h"
#include "engine/OperatorPassword.h"
#include "TestSupport.h"
#include "ui/lock/OperatorPasswordMenu.h"
#include "ui/lock/PasswordDialog.h"
#include "ui/look/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <array>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr char16_t Scramble = 0x5A5A;

// «Старый-пароль-31» and «Зимородок-4821», each character xor Scramble.
template <std::size_t N>
struct Scrambled
{
    std::array<char16_t, N> units;

    QChar at(std::size_t i) const { return QChar(char16_t(units[i] ^ Scramble)); }
    std::size_t size() const { return N; }
};

template <std::size_t N>
constexpr Scrambled<N> scramble(const char16_t (&text)[N + 1])
{
    Scrambled<N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out.units[i] = char16_t(text[i] ^ Scramble);
    return out;
}

constexpr auto OldPassword = scramble<16>(u"Старый-пароль-31");
constexpr auto NewPassword = scramble<14>(u"Зимородок-4821");
constexpr auto ControlText = scramble<12>(u"Контроль-577"); // kept on purpose: the search finds it

template <std::size_t N>
QString unscrambled(const Scrambled<N> &text)
{
    QString out;
    for (std::size_t i = 0; i < text.size(); ++i)
        out += text.at(i);
    return out;
}

// Types `text` into the field that has the focus in each password box that opens, a box after
// the other, and presses Return.
class BoxTyper : public QObject
{
public:
    explicit BoxTyper(QList<std::function<void(QWidget *)>> boxes) : m_boxes(std::move(boxes))
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxTyper::look);
        m_timer.start(20);
    }
    int typed() const { return m_typed; }

private:
    void look()
    {
        auto *dialog = qobject_cast<PasswordDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last || m_boxes.isEmpty())
            return;
        QWidget *field = dialog->focusWidget();
        if (!field)
            return;
        m_last = dialog;
        m_boxes.takeFirst()(field);
        ++m_typed;
        QTest::keyClick(field, Qt::Key_Return);
    }

    QList<std::function<void(QWidget *)>> m_boxes;
    QPointer<PasswordDialog> m_last;
    QTimer m_timer;
    int m_typed = 0;
};

template <std::size_t N>
std::function<void(QWidget *)> typing(const Scrambled<N> &text)
{
    return [text](QWidget *field) {
        for (std::size_t i = 0; i < text.size(); ++i)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(text.at(i)), Qt::NoModifier);
    };
}

int occurrences(const uchar *data, qint64 size, const QByteArray &pattern)
{
    const QByteArrayView haystack(reinterpret_cast<const char *>(data), size);
    int count = 0;
    for (qsizetype at = haystack.indexOf(pattern); at >= 0; at = haystack.indexOf(pattern, at + 1))
        ++count;
    return count;
}

struct Copies
{
    int utf8 = 0;
    int utf16 = 0;
};

template <std::size_t N>
Copies copiesIn(const uchar *core, qint64 size, const Scrambled<N> &text)
{
    QString plain = unscrambled(text);
    const QByteArray utf16(reinterpret_cast<const char *>(plain.utf16()), plain.size() * 2); // little-endian here
    return {occurrences(core, size, plain.toUtf8()), occurrences(core, size, utf16)};
}

} // namespace

class PasswordMemoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noCopyOfTheTypedPasswordRemains();

private:
    QString m_gcore;
};

void PasswordMemoryTest::initTestCase()
{
    m_gcore = QStandardPaths::findExecutable(QStringLiteral("gcore"));
    QVERIFY2(!m_gcore.isEmpty(), "gcore (Debian package gdb) is needed");
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0); // gcore, a child, may read this process
    MessageBoxes::setResponder([](const MessageBoxes::Request &) { return MessageBoxes::Answer::Ok; });
}

void PasswordMemoryTest::noCopyOfTheTypedPasswordRemains()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    {
        // The old password comes from the box too, so neither password ever was a test string.
        OperatorLock lock(folder.path());
        QMenu menu;
        auto *passwords = new OperatorPasswordMenu(menu, lock);
        QAction *set = menu.actions().value(1);
        QVERIFY(set);
        {
            BoxTyper typer({typing(OldPassword), typing(OldPassword)});
            set->trigger();
            QCOMPARE(typer.typed(), 2);
        }
        QVERIFY(lock.passwordSet());
        {
            BoxTyper typer({typing(OldPassword), typing(NewPassword), typing(NewPassword)});
            set->trigger();
            QCOMPARE(typer.typed(), 3);
        }
        delete passwords;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    QString control = unscrambled(ControlText);
    QTemporaryDir coreFolder;
    const QString prefix = coreFolder.filePath(QStringLiteral("core"));
    QProcess gcore;
    gcore.start(m_gcore, {QStringLiteral("-o"), prefix, QString::number(getpid())});
    QVERIFY(gcore.waitForFinished(120000));
    QFile core(prefix + QLatin1Char('.') + QString::number(getpid()));
    QVERIFY2(core.open(QIODevice::ReadOnly), qPrintable(QString::fromLocal8Bit(gcore.readAllStandardError())));
    const uchar *data = core.map(0, core.size());
    QVERIFY(data);

    const Copies controlCopies = copiesIn(data, core.size(), ControlText);
    const Copies oldCopies = copiesIn(data, core.size(), OldPassword);
    const Copies newCopies = copiesIn(data, core.size(), NewPassword);
    qInfo("core image of %lld MiB: control text %d (UTF-8) + %d (UTF-16), old password %d + %d, new password %d + %d",
          core.size() >> 20, controlCopies.utf8, controlCopies.utf16, oldCopies.utf8, oldCopies.utf16,
          newCopies.utf8, newCopies.utf16);
    QVERIFY2(controlCopies.utf16 >= 1, "the search does not find what is there");
    QCOMPARE(newCopies.utf8, 0);
    QCOMPARE(newCopies.utf16, 0);
    QCOMPARE(oldCopies.utf8, 0);
    QCOMPARE(oldCopies.utf16, 0);
    QVERIFY(!control.isEmpty());
    QVERIFY(OperatorPassword(folder.path()).matches(unscrambled(NewPassword))); // it was typed and taken
}

QTEST_MAIN(PasswordMemoryTest)
#include "tst_passwordmemory.moc"
