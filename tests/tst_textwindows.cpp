// The two reference-text windows (loading their documents, Esc, sizes) and the about window.
#include "app/ErrorReporting.h"
#include "app/Windows.h"
#include "app/WindowSet.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "store/folder/DataFolder.h"
#include "ui/texts/RichTextLoader.h"
#include "ui/rtf/TextLimits.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit7.h"
#include "ui/windows/Unit8.h"
#include "ui/windows/Unit9.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using GuiHelpers::hasBoldText;

// Start-up over a data folder the test has prepared itself.
class StartUp
{
public:
    // Building the program member creates the windows, and they load their documents while they
    // are created. The folder therefore has to be in its final state before this constructor runs;
    // files written afterwards are not what the start-up saw.
    explicit StartUp(const QString &folder)
        : program(folder)
    {
    }

    // Declared before the program member because members are initialised in declaration order. The
    // recorder must already exist when start-up raises its messages, and it is destroyed after the
    // windows are gone. Swapping the two would lose the messages these tests compare.
    MessageRecorder messages;

private:
    ProgramWindows program;
};

// Creates the file or replaces its whole content. A failing QVERIFY in here returns from this
// helper alone: the test is marked as failed, but the caller goes on with its next statement.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One of the two reference-text windows: the window, its text view and the results window's
// button leading to it, found once the windows exist.
struct TextWindow
{
    // Functions rather than pointers, because the constants below are built at static
    // initialisation, long before a test creates the windows. Call them only while a fixture or a
    // StartUp is alive.
    std::function<ReferenceTextWindow *()> window;
    std::function<QTextEdit *()> view;
    std::function<QToolButton *()> button;
};

// The numbers do not run in parallel: ToolButton5 opens form8, while ToolButton4 opens form9.
const TextWindow Explanation{[] { return windows().form8; }, [] { return windows().form8->RichEdit1; },
                             [] { return windows().form5->ToolButton5; }};
const TextWindow Instruction{[] { return windows().form9; }, [] { return windows().form9->RichEdit1; },
                             [] { return windows().form5->ToolButton4; }};

// Where Esc is pressed in a text window.
using KeyTarget = std::function<QWidget *(const TextWindow &)>;

// The bold group makes this a document with formatting as well as text. Once loaded, its plain
// text is "Explanation text" followed by whatever the closing paragraph mark leaves, which is why
// the comparisons trim.
const QByteArray Document1 = "{\\rtf1\\ansi {\\b Explanation} text\\par}";
const QByteArray Document2 = "{\\rtf1\\ansi Instruction text\\par}";

// Puts documents into the data folder at the path given.
using Documents = std::function<void(const QString &folder)>;

// Compared letter by letter with what the program shows, so the spelling here can change only
// together with the program's own message. This text is also the beginning of Failure2: a
// "contains" check could not tell the two apart, so the tests compare whole strings.
const QString Failure1 = QStringLiteral("Ошибка звгрузки инструкйии");
const QString Failure2 = QStringLiteral("Ошибка звгрузки инструкйии №2");

} // namespace

// Lets QVariant carry these types, which addColumn and QFETCH need for their table cells. The
// macro specialises a Qt template and must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TextWindow)
Q_DECLARE_METATYPE(Documents)
Q_DECLARE_METATYPE(KeyTarget)

class TextWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through the private slots. A slot whose name ends in _data is not a
    // test itself: it runs first and fills the table for the slot of the same name, which then
    // runs once per row.
    void missingDataFolder();
    void loadFailures_data();
    void loadFailures();
    void folderMadeByTheToolHasBothDocuments();
    void documentsReadWithBounds_data();
    void documentsReadWithBounds();
    void plainTextDocument_data();
    void plainTextDocument();
    void longPlainLineCannotHang();
    void shippedDocumentsKeepFormatting();
    void escapeReturnsToResults_data();
    void escapeReturnsToResults();
    void closeBoxReturnsToResults_data();
    void closeBoxReturnsToResults();
    void explanationWindowLayout();
    void instructionWindowMaximises();
    void aboutWindowLayout();
    void aboutWindowClosesOnlyByButton();
};

// No data folder: the tables fail first (one report, naming the register table), then each
// document window reports its own file, in creation order.
void TextWindowsTest::missingDataFolder()
{
    ProgramFixture fixture(TempDataFolder::Missing);
    const QList<MessageBoxes::Request> &requests = fixture.messages.requests;
    // Checked before the list is indexed. A failing QCOMPARE leaves the function, so a shorter
    // list ends the test here instead of being read past its end.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].icon, MessageBoxes::Icon::Stop);
    // Just the table's name is required, so the rest of the database report may be reworded
    // without touching this test.
    QVERIFY2(requests[0].text.contains(QStringLiteral("FIO")), qPrintable(requests[0].text));
    QCOMPARE(requests[1].text, Failure1);
    QCOMPARE(requests[1].icon, MessageBoxes::Icon::None);
    QCOMPARE(requests[1].caption, QStringLiteral("Устоянь"));
    QCOMPARE(requests[2].text, Failure2);
    QCOMPARE(requests[2].icon, MessageBoxes::Icon::None);
    // Both windows exist and stay empty even though neither document could be loaded.
    QVERIFY(windows().form8->RichEdit1->toPlainText().isEmpty());
    QVERIFY(windows().form9->RichEdit1->toPlainText().isEmpty());
}

void TextWindowsTest::loadFailures_data()
{
    // The preparation is stored as a function because the temporary folder does not exist yet when
    // the rows are built. Each row's function runs later, in loadFailures, with that row's own
    // folder path.
    QTest::addColumn<Documents>("documents"); // puts the documents into the data folder
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("explanation"); // the text each window shows
    QTest::addColumn<QString>("instruction");
    const Documents first = [](const QString &folder) { writeFile(folder + "TextIn.rtf", Document1); };
    const Documents second = [](const QString &folder) { writeFile(folder + "TextIn2.rtf", Document2); };
    // A directory under the document's name: the name exists, but there is no file to read. This
    // separates "unreadable" from "missing", and the two give different messages.
    const Documents firstIsFolder = [](const QString &folder) { QVERIFY(QDir().mkpath(folder + "TextIn.rtf")); };
    const Documents none = [](const QString &) {};
    // Runs two preparations one after the other. They are captured by value because the row
    // outlives this function; references to a and b would dangle by the time the test calls it.
    const auto both = [](const Documents &a, const Documents &b) {
        return Documents([a, b](const QString &folder) {
            a(folder);
            b(folder);
        });
    };
    const QString explanation = QStringLiteral("Explanation text");
    const QString instruction = QStringLiteral("Instruction text");

    QTest::newRow("both present") << both(first, second) << QStringList{} << explanation << instruction;
    QTest::newRow("TextIn2.rtf missing") << first << QStringList{Failure2} << explanation << QString();
    QTest::newRow("TextIn.rtf missing") << second << QStringList{Failure1} << QString() << instruction;
    QTest::newRow("both missing") << none << QStringList{Failure1, Failure2} << QString() << QString();
    // A missing file gives the bare failure text, whereas one that exists but cannot be read adds
    // a blank line and the reason. The %1 stays in the expected text until loadFailures knows the
    // folder.
    QTest::newRow("TextIn.rtf unreadable")
        << both(firstIsFolder, second)
        << QStringList{Failure1 + QStringLiteral("\n\nФайл «%1TextIn.rtf» не прочитан: это папка, а не файл.")}
        << QString() << instruction;
}

void TextWindowsTest::loadFailures()
{
    QFETCH(Documents, documents);
    QFETCH(QStringList, messages);
    QFETCH(QString, explanation);
    QFETCH(QString, instruction);

    // This kind of folder brings no documents of its own, so what the row puts in is all there is,
    // and the "both missing" row needs to add nothing.
    TempDataFolder folder(TempDataFolder::DatabaseOnly);
    documents(folder.path());

    StartUp start(folder.path());
    // Completes the expected text with the real path. The path already ends in a separator, so a
    // folder "/tmp/x/" turns "%1TextIn.rtf" into "/tmp/x/TextIn.rtf".
    messages.replaceInStrings(QStringLiteral("%1"), folder.path());
    // Comparing the whole list fixes the number and the order of the messages too: with both
    // documents missing, the explanation's failure comes before the instruction's.
    QCOMPARE(start.messages.texts(), messages);
    for (const MessageBoxes::Request &request : start.messages.requests)
        QCOMPARE(request.icon, MessageBoxes::Icon::None);
    // For a failed load the expected text is a null QString, which compares equal to the empty
    // text of the view.
    QCOMPARE(windows().form8->RichEdit1->toPlainText().trimmed(), explanation);
    QCOMPARE(windows().form9->RichEdit1->toPlainText().trimmed(), instruction);

    // The explanation window works all the same.
    windows().form5->show();
    // Goes through the real button, so a failed load is shown not to block the way from the
    // results window.
    QTest::mouseClick(windows().form5->ToolButton5, Qt::LeftButton);
    QVERIFY(windows().form8->isVisible());
}

// A data folder laid out by `ustoyan-bd init` opens without a message, its documents shown.
void TextWindowsTest::folderMadeByTheToolHasBothDocuments()
{
    // Supplies a path with nothing at it, so all that the program finds there was laid out by the
    // tool.
    TempDataFolder folder(TempDataFolder::Missing);
    const TestData::ToolRun init = TestData::runTool({"init", folder.path()});
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));

    StartUp start(folder.path());
    QCOMPARE(start.messages.texts(), QStringList{});
    QVERIFY(!windows().form8->RichEdit1->toPlainText().trimmed().isEmpty());
    QVERIFY(!windows().form9->RichEdit1->toPlainText().trimmed().isEmpty());
}

void TextWindowsTest::documentsReadWithBounds_data()
{
    QTest::addColumn<Documents>("documents");
    QTest::addColumn<QString>("reason");
    // The data folder comes with its documents: each row puts its own in place of the first.
    QTest::newRow("FIFO") << Documents([](const QString &folder) {
        // The old document has to go first: mkfifo fails when the name is already taken.
        QVERIFY(QFile::remove(folder + "TextIn.rtf"));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "TextIn.rtf").constData(), 0600), 0);
    }) << "это канал (FIFO), а не обычный файл";
    QTest::newRow("link to /dev/zero") << Documents([](const QString &folder) {
        QVERIFY(QFile::remove(folder + "TextIn.rtf"));
        // QFile::link does not replace an existing name either, hence the removal above. The
        // expected reason speaks of a device, so the check must look at the link's target and not
        // at the link.
        QVERIFY(QFile::link("/dev/zero", folder + "TextIn.rtf"));
    }) << "это устройство, а не обычный файл";
    QTest::newRow("50 MB") << Documents([](const QString &folder) {
        QFile file(folder + "TextIn.rtf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Document1);
        // Extends the file to 50,000,000 bytes, well over 16 MiB (16,777,216 bytes). It still
        // begins with valid rich text, so its size is the one ground for refusing it.
        QVERIFY(file.resize(50'000'000));
    }) << "файл больше допустимых 16 МиБ (в нём 50000000 байт)";
}

// A document that is not a regular file, or larger than the cap, is refused without waiting or
// reading: the windows come up, the explanation window says why it has no text, and the
// instruction window is loaded as usual.
void TextWindowsTest::documentsReadWithBounds()
{
    QFETCH(Documents, documents);
    QFETCH(QString, reason);
    TempDataFolder folder(TempDataFolder::Full);
    documents(folder.path());
    const QString document = folder.path() + "TextIn.rtf";

    // Should the start-up open a FIFO and wait for a writer, this writer comes after a while and
    // records that it found the program waiting (the open for writing succeeds only then).
    std::atomic<bool> programWaited = false;
    // The thread uses document and programWaited by reference, so it has to finish before this
    // function returns. If start-up did block on the FIFO, opening and closing the write end also
    // releases it, and the test fails instead of hanging.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody has it open for
        // reading, so this thread cannot get stuck itself.
        const int fd = ::open(QFile::encodeName(document).constData(), O_WRONLY | O_NONBLOCK);
        struct stat status {};
        // In the other rows the open may well succeed, on the device or on the large file. Only a
        // FIFO that could be opened proves a waiting reader, so the file type is checked as well.
        if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode))
            programWaited = true;
        if (fd >= 0)
            ::close(fd);
    });
    {
        StartUp start(folder.path());
        // Joined before the first check. A failing check returns from the function, and destroying
        // a thread that is still joinable terminates the whole test program. The join also makes
        // each row last at least the writer's three seconds.
        writer.join();
        QVERIFY(!programWaited);
        // The two-argument form of arg replaces both markers in one pass, so a percent sign in the
        // folder's path cannot be taken for a marker.
        QCOMPARE(start.messages.texts(),
                 QStringList{Failure1 + QStringLiteral("\n\nФайл «%1» не прочитан: %2.").arg(document, reason)});
        QCOMPARE(start.messages.requests[0].icon, MessageBoxes::Icon::None);
        QVERIFY(windows().form8->RichEdit1->toPlainText().isEmpty());
        QVERIFY(!windows().form9->RichEdit1->toPlainText().trimmed().isEmpty());
        // The refusal must not keep the main window from coming up.
        windows().form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows().form1));
    }
}

void TextWindowsTest::plainTextDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("Пояснение к заключению\nвторая строка");
    QTest::newRow("UTF-8") << text.toUtf8();
    // The same text in the Windows Cyrillic code page.
    QByteArray cp1251;
    // ASCII, including the space and the line break, passes unchanged. The letters from U+0410 to
    // U+044F lie in one run starting at 0xC0: "П" is U+041F, so 0xC0 + 0x0F = 0xCF. The letters
    // U+0401 and U+0451 stand outside that run and get their own codes. Other characters are not
    // handled, so keep the sample text within these.
    for (const QChar c : text)
        cp1251.append(c.unicode() < 0x80 ? char(c.unicode())
                      : c == QChar(0x0401)   ? char(0xA8)
                      : c == QChar(0x0451)   ? char(0xB8)
                                             : char(0xC0 + (c.unicode() - 0x0410)));
    QTest::newRow("Windows-1251") << cp1251;
}

// A "TextIn.rtf" that is not rich text is shown as plain text, without a message.
void TextWindowsTest::plainTextDocument()
{
    QFETCH(QByteArray, bytes);
    TempDataFolder folder(TempDataFolder::Full);
    writeFile(folder.path() + QStringLiteral("TextIn.rtf"), bytes);
    StartUp start(folder.path());
    QVERIFY(start.messages.requests.isEmpty());
    // Not trimmed, unlike the rich-text comparisons: plain text must arrive with nothing added at
    // either end, and alike for both encodings.
    QCOMPARE(windows().form8->RichEdit1->toPlainText(), QStringLiteral("Пояснение к заключению\nвторая строка"));
    QVERIFY(!hasBoldText(*windows().form8->RichEdit1->document()));
}

// A plain-text document of one unbroken line of 5 MB is cut to the documents' size limit and
// given break opportunities, so the window lays it out and shows it (it used to hang).
void TextWindowsTest::longPlainLineCannotHang()
{
    TempDataFolder folder(TempDataFolder::Full);
    // Five million bytes stay under the 16 MiB cap on the file, so the document is read and then
    // shortened rather than refused with a message.
    writeFile(folder.path() + QStringLiteral("TextIn.rtf"), QByteArray(5'000'000, 'x'));
    StartUp start(folder.path());
    QVERIFY(start.messages.requests.isEmpty());
    const QString shown = windows().form8->RichEdit1->toPlainText();
    // The zero-width space, which permits a line break without showing anything.
    const QChar breakOpportunity(0x200B);
    // The inserted break characters do not count towards the limit, so they are subtracted before
    // comparing.
    QCOMPARE(shown.size() - shown.count(breakOpportunity), Rtf::MaxTextChars);
    // The first run has exactly the permitted length and is followed by a break; the next check
    // makes sure that no longer run is left anywhere in the text.
    QVERIFY(shown.startsWith(QString(Rtf::MaxWordLength, u'x') + breakOpportunity));
    QVERIFY(!shown.contains(QString(Rtf::MaxWordLength + 1, u'x')));

    windows().form8->show();
    QVERIFY(QTest::qWaitForWindowExposed(windows().form8));
    // Grabbing the window makes it paint, so layout and drawing both have to complete.
    QVERIFY(!windows().form8->grab().isNull());
    windows().form8->hide();
}

void TextWindowsTest::shippedDocumentsKeepFormatting()
{
    // Looks into the source tree first, so that a lost document is reported by name and not as a
    // puzzling failure further down.
    QVERIFY2(QFile::exists(TestData::sourceDir() + QStringLiteral("/data/TextIn.rtf")), "data/TextIn.rtf missing");
    QVERIFY2(QFile::exists(TestData::sourceDir() + QStringLiteral("/data/TextIn2.rtf")), "data/TextIn2.rtf missing");
    ProgramFixture fixture;
    QVERIFY(fixture.messages.requests.isEmpty());
    for (const TextWindow &text : {Explanation, Instruction}) {
        const QTextDocument &document = *text.view()->document();
        // A length no failed or nearly empty load would reach. The two checks after it rule out
        // the plain-text fallback, which would show the markup itself and have no bold text.
        QVERIFY(document.toPlainText().trimmed().size() > 100);
        QVERIFY2(!document.toPlainText().startsWith(QStringLiteral("{\\rtf")), "shown as raw text");
        QVERIFY2(hasBoldText(document), qPrintable(QStringLiteral("no bold text in ") + text.window()->objectName()
                                                   + text.window()->windowTitle()));
    }
}

void TextWindowsTest::escapeReturnsToResults_data()
{
    QTest::addColumn<TextWindow>("window");
    QTest::addColumn<KeyTarget>("target");
    // The target receives the TextWindow when the key is pressed, so the same two functions serve
    // both windows. Both targets are needed because a key sent to the text view reaches that
    // widget first and could be used up there.
    const KeyTarget textView = [](const TextWindow &text) { return text.view(); };
    const KeyTarget wholeWindow = [](const TextWindow &text) { return text.window(); };
    QTest::newRow("Form8, text view") << Explanation << textView;
    QTest::newRow("Form8, window") << Explanation << wholeWindow;
    QTest::newRow("Form9, text view") << Instruction << textView;
    QTest::newRow("Form9, window") << Instruction << wholeWindow;
}

void TextWindowsTest::escapeReturnsToResults()
{
    QFETCH(TextWindow, window);
    QFETCH(KeyTarget, target);

    ProgramFixture fixture;
    windows().form5->show();
    QTest::mouseClick(window.button(), Qt::LeftButton);
    QWidget *form = window.window();
    QVERIFY(form->isVisible());
    // Opening a text window hides the results window, so its being visible after Esc is the work
    // of the key and not a leftover.
    QVERIFY(!windows().form5->isVisible());

    QTest::keyClick(target(window), Qt::Key_A); // other keys do nothing to the window
    QVERIFY(form->isVisible());
    QTest::keyClick(target(window), Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QVERIFY(windows().form5->isVisible());
    QVERIFY(fixture.messages.requests.isEmpty());
}

void TextWindowsTest::closeBoxReturnsToResults_data()
{
    QTest::addColumn<TextWindow>("window");
    QTest::newRow("Form8") << Explanation;
    QTest::newRow("Form9") << Instruction;
}

void TextWindowsTest::closeBoxReturnsToResults()
{
    QFETCH(TextWindow, window);
    ProgramFixture fixture;
    QWidget *form = window.window();
    // Shown directly, without passing through the results window, which therefore has to be
    // brought up by the closing itself.
    form->show();
    QVERIFY(form->close());
    QVERIFY(windows().form5->isVisible());
}

void TextWindowsTest::explanationWindowLayout()
{
    ProgramFixture fixture;
    Form8 *form = windows().form8;
    QCOMPARE(form->windowTitle(), QStringLiteral("Пояснение к заключению"));
    QCOMPARE(form->size(), QSize(446, 445));
    // Minimum and maximum both equal the size, which is what fixes the window.
    QCOMPARE(form->minimumSize(), QSize(446, 445));
    QCOMPARE(form->maximumSize(), QSize(446, 445));
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->RichEdit1->geometry(), QRect(16, 8, 409, 429));
    QCOMPARE(form->RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // It keeps its size when asked to maximise.
    form->showMaximized();
    QCOMPARE(form->size(), QSize(446, 445));
}

void TextWindowsTest::instructionWindowMaximises()
{
    ProgramFixture fixture;
    Form9 *form = windows().form9;
    QCOMPARE(form->windowTitle(), QStringLiteral("ИНСТРУКЦИЯ"));
    QCOMPARE(form->size(), QSize(443, 453));
    QVERIFY(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(form->RichEdit1->isReadOnly());
    QCOMPARE(form->RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form->RichEdit1->geometry(), QRect(0, 0, 443, 453));

    form->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The window system applies a change of state asynchronously, so the state and the size are
    // polled rather than checked once.
    QTRY_VERIFY(form->isMaximized());
    QTRY_VERIFY(form->width() > 443 && form->height() > 453);
    // The text view has to fill the window at whatever size it was given; after the return to
    // normal it must shrink back with it.
    QCOMPARE(form->RichEdit1->geometry(), form->rect());

    form->showNormal();
    QTRY_COMPARE(form->size(), QSize(443, 453));
    QCOMPARE(form->RichEdit1->geometry(), QRect(0, 0, 443, 453));
}

void TextWindowsTest::aboutWindowLayout()
{
    ProgramFixture fixture;
    Form7 *form = windows().form7;
    QCOMPARE(form->size(), QSize(599, 238));
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form->Panel1->geometry(), QRect(0, 0, 599, 238));
    QCOMPARE(form->Panel1->frameShadow(), QFrame::Raised);

    QCOMPARE(form->Label1->text(), QStringLiteral("Тест ВКТ \"Устоянь\""));
    QCOMPARE(form->Label1->pos(), QPoint(108, 16));
    // Pixel sizes, unlike point sizes, do not depend on the screen's resolution.
    QCOMPARE(form->Label1->font().pixelSize(), 32);
    QVERIFY(form->Label1->font().bold() && form->Label1->font().italic());
    QCOMPARE(form->Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));

    QCOMPARE(form->Label2->text(), QStringLiteral("Разработан в Верескаль"));
    QCOMPARE(form->Label2->pos(), QPoint(48, 60));
    QCOMPARE(form->Label2->font().pixelSize(), 19);
    QCOMPARE(form->Label2->palette().color(QPalette::WindowText), QColor(Qt::red));

    // The memo and the button below share a right edge: 20 + 561 = 581 and 416 + 165 = 581.
    QCOMPARE(form->Memo1->geometry(), QRect(20, 92, 561, 93));
    QVERIFY(!form->Memo1->isEnabled());
    QCOMPARE(form->Memo1->font().pixelSize(), 15);
    QVERIFY(form->Memo1->font().bold());
    // Split into lines so that a mismatch names the line. The trailing spaces are part of the
    // expected text.
    QCOMPARE(form->Memo1->text().split(QLatin1Char('\n')),
             (QStringList{QStringLiteral("На оснвое методического указания "),
                          QStringLiteral("Vidorezu Vevude-Vadevadozeve Vovarivadu "),
                          QStringLiteral("Zazezeroreru Vizezar Ariririzez Ividerozu"),
                          QStringLiteral("об психофизиологическом обеспечение боевой деятельности частей "),
                          QStringLiteral("и подразделений")}));

    QCOMPARE(form->Button1->text(), QStringLiteral("Закрыть"));
    QCOMPARE(form->Button1->geometry(), QRect(416, 196, 165, 33));
}

void TextWindowsTest::aboutWindowClosesOnlyByButton()
{
    ProgramFixture fixture;
    Form7 *form = windows().form7;
    bool openAfterEscape = false, openAfterWindowEscape = false, wasOpen = false;
    // exec() blocks until the dialog closes, so the input has to come from a timer that fires
    // inside its event loop. The results are kept in variables and checked afterwards, because a
    // failing QVERIFY would leave just the lambda, with the dialog still open.
    QTimer::singleShot(0, [&] {
        wasOpen = form->isVisible();
        QTest::keyClick(form->Button1, Qt::Key_Escape);
        openAfterEscape = form->isVisible();
        QTest::keyClick(form, Qt::Key_Escape);
        openAfterWindowEscape = form->isVisible();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    });
    // If the click does not close the dialog, this ends exec() after ten seconds. With the form as
    // context, the timer dies with it.
    QTimer::singleShot(10000, form, &QDialog::reject); // never left waiting
    form->exec();
    QVERIFY(wasOpen);
    QVERIFY(openAfterEscape);
    QVERIFY(openAfterWindowEscape);
    QVERIFY(!form->isVisible());
}

// Creates a QApplication, which widgets require, and runs the slots. The include after it brings
// in the moc output that a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(TextWindowsTest)
#include "tst_textwindows.moc"
