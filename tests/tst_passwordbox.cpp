// The password box on the real widgets: its field takes at most the longest password and says
// so, makes the same password of the same letters however they were composed (as the data tool
// does), edits only at its end and leaves Return and Escape to the box.
#include "engine/OperatorLock.h"
#include "engine/OperatorPassword.h"
#include "GuiHelpers.h"
#include "TestSupport.h"
#include "ui/lock/OperatorPasswordMenu.h"
#include "ui/lock/PasswordDialog.h"
#include "ui/lock/PasswordField.h"
#include "ui/lock/UnlockPrompt.h"
#include "ui/look/MessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QtTest>

namespace {

// Written as UTF-8 escapes because the two forms look alike on the screen. This one has six UTF-16
// units, Decomposed has seven, and both must give one password.
const QString Precomposed = QString::fromUtf8("\xD0\x9A\xD0\xBB\xD1\x8E\xD0\xB9-7");         // «Ключй-7», й = U+0439
const QString Decomposed = QString::fromUtf8("\xD0\x9A\xD0\xBB\xD1\x8E\xD0\xB8\xCC\x86-7"); // й = U+0438 U+0306

// Copies the bytes out, so the result may outlive a temporary such as dialog.password().
QByteArray typedBytes(const PasswordText &password)
{
    return QByteArray(password.utf8(), qsizetype(password.utf8Size()));
}

// Types `texts` into the password boxes as they open, one box each, and presses Return.
void answerBoxes(QStringList texts)
{
    // Must be called before the box opens, since a modal box blocks its caller; the timer then
    // fires inside the box's own event loop.
    auto *timer = new QTimer(qApp);
    // `mutable` lets the lambda shorten its own copy of the list from one box to the next.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, texts]() mutable {
        // Remembers the box already answered, which may still be the active one at the next tick.
        // QPointer turns null when that box is destroyed, so a new box at the same address is not
        // mistaken for it.
        static QPointer<PasswordDialog> last;
        auto *dialog = qobject_cast<PasswordDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == last)
            return;
        last = dialog;
        GuiHelpers::typeText(dialog->Edit1, texts.takeFirst());
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
        // The timer is deleted later, not here, because this code runs inside its signal.
        if (texts.isEmpty())
            timer->deleteLater();
    });
    timer->start(20);
}

// Types `text` a character at a time, as a keyboard does: one key, one character (both halves of a
// surrogate pair in one event).
void typeCharacters(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate takes the next unit with it, and one at the very end of the text goes
        // alone. "аб" followed by U+1D538 has four units and makes three key events.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        // The loop adds one itself, so only the rest of the pair is skipped here.
        i += length - 1;
    }
}

// Sends the key together with the text a keyboard would give for it, for example "\x16" with
// Ctrl+V, so the field meets control characters as it does in real use.
void sendKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QTest::sendKeyEvent(QTest::Click, widget, key, text, modifiers);
}

} // namespace

// Each field test drives a real PasswordDialog through key events and reads the outcome from
// dialog.password(). The last test goes further, setting the password once through the menu's
// boxes and once through the data tool in the same folder.
class PasswordBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fieldTakesAtMostTheLongest_data();
    void fieldTakesAtMostTheLongest();
    void pastedTextIsCutAtTheLongest();
    void sameLettersSamePassword_data();
    void sameLettersSamePassword();
    void editingAtTheEnd();
    void returnAndEscapeBelongToTheBox_data();
    void returnAndEscapeBelongToTheBox();
    void boxAndToolGiveOnePassword();
};

void PasswordBoxTest::initTestCase()
{
    // A message box asked for during the tests is answered Ok here, as nobody is there to close
    // it.
    MessageBoxes::setResponder([](const MessageBoxes::Request &) { return MessageBoxes::Answer::Ok; });
}

void PasswordBoxTest::fieldTakesAtMostTheLongest_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("note");
    // The rows stand on both sides of the limit: 256 letters fit without a note, and the 257th is
    // the first to be dropped and to bring the note up.
    QTest::newRow("255") << 255 << 255 << false;
    QTest::newRow("256") << 256 << 256 << false;
    QTest::newRow("257") << 257 << 256 << true;
    QTest::newRow("400") << 400 << 256 << true;
}

void PasswordBoxTest::fieldTakesAtMostTheLongest()
{
    QFETCH(int, typed);
    QFETCH(int, kept);
    QFETCH(bool, note);
    PasswordDialog dialog(QStringLiteral("Новый пароль:"));
    // A child of a hidden window is never visible, so without show() the check of the note would
    // fail for 257 and 400.
    dialog.show();
    // "ж" takes two bytes in UTF-8, so 256 of them are 512 bytes: the limit counts characters, not
    // bytes.
    GuiHelpers::typeText(dialog.Edit1, QString(typed, QChar(u'ж')));
    QCOMPARE(dialog.Edit1->length(), kept);
    QCOMPARE(dialog.Note->isVisible(), note);
    if (note)
        QCOMPARE(dialog.Note->text(), QStringLiteral("Пароль не длиннее 256 знаков: больше ввести нельзя."));
    const PasswordText password = dialog.password();
    // Text cut at the limit is a valid password of 256 letters, not a refused one.
    QVERIFY(password.isValid());
    QCOMPARE(typedBytes(password), QString(kept, QChar(u'ж')).toUtf8());
}

void PasswordBoxTest::pastedTextIsCutAtTheLongest()
{
    PasswordDialog dialog(QStringLiteral("Новый пароль:"));
    dialog.show();
    GuiHelpers::typeText(dialog.Edit1, QStringLiteral("аб"));
    QGuiApplication::clipboard()->setText(QString(300, QChar(u'в')));
    sendKey(dialog.Edit1, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCOMPARE(dialog.Edit1->length(), 256);
    QVERIFY(dialog.Note->isVisible());
    // Two letters were there already, so 254 of the 300 pasted ones fit: 2 + 254 = 256.
    QCOMPARE(typedBytes(dialog.password()), (QStringLiteral("аб") + QString(254, QChar(u'в'))).toUtf8());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(300, QChar(u'в'))); // the clipboard keeps its own
}

void PasswordBoxTest::sameLettersSamePassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("password"); // UTF-8 of the NFC form, worked by hand
    QTest::newRow("precomposed") << Precomposed << QByteArray("\xD0\x9A\xD0\xBB\xD1\x8E\xD0\xB9-7");
    QTest::newRow("decomposed") << Decomposed << QByteArray("\xD0\x9A\xD0\xBB\xD1\x8E\xD0\xB9-7");
    // "е" U+0435 with the combining mark U+0308 becomes the single letter U+0451, whose UTF-8 is
    // D1 91.
    QTest::newRow("ё decomposed") << QString::fromUtf8("\xD0\xB5\xCC\x88") << QByteArray("\xD1\x91");
    QTest::newRow("outside the Basic Plane") << QString::fromUtf8("\xF0\x9D\x94\xB8") << QByteArray("\xF0\x9D\x94\xB8");
}

void PasswordBoxTest::sameLettersSamePassword()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, password);
    PasswordDialog dialog(QStringLiteral("Новый пароль:"));
    dialog.show();
    // Typed one character at a time, so a combining mark arrives in a key event of its own after
    // its base letter and has to be joined to it afterwards.
    typeCharacters(dialog.Edit1, typed);
    QCOMPARE(typedBytes(dialog.password()), password);
}

void PasswordBoxTest::editingAtTheEnd()
{
    PasswordDialog dialog(QStringLiteral("Пароль:"));
    dialog.show();
    PasswordField *field = dialog.Edit1;
    typeCharacters(field, QString::fromUtf8("аб\xF0\x9D\x94\xB8"));
    // Four UTF-16 units, but three characters: length() counts the surrogate pair once.
    QCOMPARE(field->length(), 3);
    QTest::keyClick(field, Qt::Key_Backspace); // the whole character, both halves of the pair
    QCOMPARE(typedBytes(dialog.password()), QByteArray("аб"));
    sendKey(field, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01")); // no control characters
    sendKey(field, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QCOMPARE(typedBytes(dialog.password()), QByteArray("аб"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Two characters are left for three presses: the last one meets an empty field and must do
    // nothing.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->length(), 0);
    QVERIFY(dialog.password().isBlank());
}

void PasswordBoxTest::returnAndEscapeBelongToTheBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void PasswordBoxTest::returnAndEscapeBelongToTheBox()
{
    QFETCH(int, key);
    QFETCH(int, result);
    PasswordDialog dialog(QStringLiteral("Пароль:"));
    // Set up before exec(), which does not return until the box closes; the keys are sent from
    // within its event loop.
    GuiHelpers::whileModal(&dialog, [&] {
        GuiHelpers::typeText(dialog.Edit1, QStringLiteral("пароль"));
        QTest::keyClick(dialog.Edit1, Qt::Key(key));
    });
    QCOMPARE(dialog.exec(), result);
    // The typed text can still be read after the box closes, even when Escape rejected it.
    QCOMPARE(typedBytes(dialog.password()), QByteArray("пароль"));
}

// Set with "й" decomposed in the box, the tool's precomposed one is the same; set by the tool,
// the box opens the seat with the other form.
void PasswordBoxTest::boxAndToolGiveOnePassword()
{
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    OperatorLock lock(folder.path());
    QMenu menu;
    new OperatorPasswordMenu(menu, lock);
    // Two texts, because the password is asked for and then repeated, each in a box of its own.
    answerBoxes({Decomposed, Decomposed});
    menu.actions().value(1)->trigger();
    // Ten bytes: four letters of two bytes each, then "-7". The box was given the twelve-byte
    // form.
    QVERIFY(OperatorPassword(folder.path()).matches(PasswordText::fromUtf8("\xD0\x9A\xD0\xBB\xD1\x8E\xD0\xB9-7", 10)));

    QProcess tool;
    tool.start(TestData::toolPath(), {QStringLiteral("operator-password"), folder.path()});
    tool.write((Precomposed + QLatin1Char('\n') + Precomposed + QLatin1Char('\n')).toUtf8());
    // Ends the tool's input once the two lines are written, so the tool is not left waiting for
    // more.
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);

    lock.examinationStarted();
    QVERIFY(lock.isLocked());
    // The tool has just stored the precomposed form; the box now gets the decomposed one and must
    // still open the seat.
    answerBoxes({Decomposed});
    QVERIFY(UnlockPrompt::open(lock));
    QVERIFY(!lock.isLocked());
}

QTEST_MAIN(PasswordBoxTest)
#include "tst_passwordbox.moc"
