// The guide in the program, on the real windows: F1 in each window opens the guide with that
// window's section at the top of its text (above a modal window too, taking the input); the start
// window's and the about window's buttons lead to it without covering anything the layout fixes;
// the about window shows the program's version; the guide's search finds, marks and wraps; its
// links move inside it; «Сохранить руководство в PDF…» writes the PDF, and only past its gate.
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "app/GuideKey.h"
#include "app/Windows.h"
#include "report/guide/GuideSections.h"
#include "ui/lock/ClosingWindow.h"
#include "ui/look/FileChooser.h"
#include "ui/views/GuideWindow.h"
#include "ui/views/ProfileWindow.h"
#include "ui/views/ProtocolWindow.h"
#include "ui/views/SummaryWindow.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit7.h"
#include "ui/windows/Unit8.h"
#include "ui/windows/Unit9.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include <functional>

namespace {

// The window that a row of the table opens, shown; modal ones are run by the caller.
using Opening = std::function<QWidget *()>;

void addOneResult()
{
    GuiHelpers::ResultFields fields;
    fields.F = QStringLiteral("Иванов");
    fields.I = QStringLiteral("Иван");
    fields.O = QStringLiteral("Иванович");
    fields.CH = QStringLiteral("12345");
    fields.DAT = QDate(2026, 3, 2);
    fields.PR = 20;
    fields.KP = 12;
    fields.MN = 8;
    fields.Leg4 = 40;
    fields.Leg4Sten = 7;
    fields.Leg4Grup = 1;
    fields.PRSten = 7;
    fields.KPSten = 7;
    fields.MNSten = 8;
    GuiHelpers::addResult(fields);
}

QWidget *resultsWindow()
{
    Form5 *results = windows().form5;
    results->show();
    return results;
}

// The heading of `anchor` in the guide window's text; invalid when none carries it.
QTextBlock heading(const GuideWindow &guide, const QString &anchor)
{
    const QTextDocument *document = guide.Browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return block;
    return {};
}

// Where the heading stands in the visible part of the text, from its top (pixels).
int shownAt(const GuideWindow &guide, const QTextBlock &block)
{
    const QRectF place = guide.Browser->document()->documentLayout()->blockBoundingRect(block);
    return int(place.top()) - guide.Browser->verticalScrollBar()->value();
}

// The guide shows `anchor`'s section: its heading at the top of the visible text.
void verifyShows(const QString &anchor)
{
    GuideWindow *guide = GuideKey::windowIfMade();
    QVERIFY(guide);
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    QTest::qWait(20);
    QCOMPARE(guide->shownSection(), anchor);
    const QTextBlock block = heading(*guide, anchor);
    QVERIFY2(block.isValid(), qPrintable(anchor));
    const int top = shownAt(*guide, block);
    QVERIFY2(top >= 0 && top < 40, qPrintable(QStringLiteral("%1 at %2").arg(anchor).arg(top)));
}

QString pdfInfo(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(30000);
    return QString::fromUtf8(info.readAllStandardOutput());
}

// The project's version as its build file states it.
QString projectVersion()
{
    QFile file(TestData::sourceDir() + QStringLiteral("/CMakeLists.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QRegularExpression(QStringLiteral("project\\(Ustoyan VERSION ([0-9.]+)")).match(QString::fromUtf8(file.readAll())).captured(1);
}

// `added` covers none of the other controls of its window.
void verifyCoversNothing(QWidget *added)
{
    for (QWidget *other : added->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (other == added || !other->isVisibleTo(added->window()))
            continue;
        QVERIFY2(!other->geometry().intersects(added->geometry()),
                 qPrintable(QStringLiteral("%1 covers %2").arg(added->objectName(), other->objectName())));
    }
}

} // namespace

class GuideWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void f1OpensTheWindowsSection_data();
    void f1OpensTheWindowsSection();
    void f1AboveAModalWindow_data();
    void f1AboveAModalWindow();
    void startWindowLeadsToTheGuide();
    void aboutWindowShowsTheVersionAndLeadsToTheGuide();
    void searchFindsMarksAndWraps();
    void linksMoveInsideTheGuide();
    void savedAsPdfPastItsGate();
};

void GuideWindowTest::f1OpensTheWindowsSection_data()
{
    QTest::addColumn<Opening>("open");
    QTest::addColumn<QString>("section");
    QTest::newRow("start window") << Opening([] { return static_cast<QWidget *>(windows().form1); })
                                  << GuideSections::StartWindow;
    QTest::newRow("instruction") << Opening([] {
        windows().form3->show();
        return static_cast<QWidget *>(windows().form3.get());
    }) << GuideSections::Instruction;
    QTest::newRow("questions") << Opening([] {
        windows().form2->show();
        return static_cast<QWidget *>(windows().form2);
    }) << GuideSections::Questions;
    QTest::newRow("results") << Opening(resultsWindow) << GuideSections::ResultsWindow;
    QTest::newRow("explanation") << Opening([] {
        windows().form8->show();
        return static_cast<QWidget *>(windows().form8.get());
    }) << GuideSections::Explanation;
    QTest::newRow("correction methods") << Opening([] {
        windows().form9->show();
        return static_cast<QWidget *>(windows().form9.get());
    }) << GuideSections::CorrectionMethods;
    QTest::newRow("profile") << Opening([] {
        auto *results = static_cast<Form5 *>(resultsWindow());
        results->ExportMenu->profileAction()->trigger();
        return static_cast<QWidget *>(results->findChild<ProfileWindow *>());
    }) << GuideSections::Profile;
    QTest::newRow("summary") << Opening([] {
        auto *results = static_cast<Form5 *>(resultsWindow());
        results->ExportMenu->summaryAction()->trigger();
        return static_cast<QWidget *>(results->findChild<SummaryWindow *>());
    }) << GuideSections::Summary;
    QTest::newRow("protocol") << Opening([] {
        auto *results = static_cast<Form5 *>(resultsWindow());
        emit results->protocolRequested();
        return static_cast<QWidget *>(windows().protocol);
    }) << GuideSections::Protocol;
    QTest::newRow("closing window") << Opening([] {
        windows().closing->show();
        return static_cast<QWidget *>(windows().closing.get());
    }) << GuideSections::ExamineeMode;
}

// F1 on the window itself and on a control inside it: the one application-wide key.
void GuideWindowTest::f1OpensTheWindowsSection()
{
    QFETCH(Opening, open);
    QFETCH(QString, section);
    ProgramFixture fixture;
    addOneResult();
    windows().form1->show();
    QWidget *window = open();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!GuideKey::windowIfMade()); // made at its first use

    QTest::keyClick(window, Qt::Key_F1);
    verifyShows(section);

    // Elsewhere in the guide, then F1 on a control of the window: the section again.
    GuideKey::windowIfMade()->showSection(QString());
    QWidget *control = window->findChildren<QWidget *>().value(0, window);
    QTest::keyClick(control, Qt::Key_F1);
    verifyShows(section);
    QCOMPARE(GuideKey::windowIfMade()->windowModality(), Qt::NonModal);
}

void GuideWindowTest::f1AboveAModalWindow_data()
{
    QTest::addColumn<bool>("aboutWindow");
    QTest::addColumn<QString>("section");
    QTest::newRow("register, choosing") << false << GuideSections::Register;
    QTest::newRow("about window") << true << GuideSections::About;
}

// Above the register or the about window, both modal, the guide is modal itself so that it takes
// the input; closed, the modal window takes it again.
void GuideWindowTest::f1AboveAModalWindow()
{
    QFETCH(bool, aboutWindow);
    QFETCH(QString, section);
    ProgramFixture fixture;
    windows().form1->show();
    QDialog *modal = aboutWindow ? static_cast<QDialog *>(windows().form7.get()) : windows().form4.get();
    bool checked = false;
    GuiHelpers::whileModal(modal, [&] {
        QTest::keyClick(modal, Qt::Key_F1);
        verifyShows(section);
        GuideWindow *guide = GuideKey::windowIfMade();
        QCOMPARE(QApplication::activeModalWidget(), guide);
        guide->close();
        QCOMPARE(QApplication::activeModalWidget(), modal);
        checked = true;
    });
    if (aboutWindow)
        modal->exec();
    else
        windows().form4->ShowForSelection();
    QVERIFY(checked);
    // Beside the other windows again when opened from a window that is not modal.
    QTest::keyClick(windows().form1, Qt::Key_F1);
    QCOMPARE(GuideKey::windowIfMade()->windowModality(), Qt::NonModal);
}

// «Руководство (F1)» sits in the free place below the column of "Обработка" and "Обследуемый".
void GuideWindowTest::startWindowLeadsToTheGuide()
{
    ProgramFixture fixture;
    Form1 *start = windows().form1;
    start->show();
    QVERIFY(QTest::qWaitForWindowExposed(start));
    QVERIFY(start->GuideButton->isVisible());
    QCOMPARE(start->GuideButton->text(), QStringLiteral("Руководство (F1)"));
    QCOMPARE(start->GuideButton->geometry(), QRect(280, 264, 121, 29));
    QVERIFY(start->rect().contains(start->GuideButton->geometry()));
    verifyCoversNothing(start->GuideButton);
    QCOMPARE(start->size(), QSize(640, 296));
    QTest::mouseClick(start->GuideButton, Qt::LeftButton);
    verifyShows(GuideSections::StartWindow);
}

void GuideWindowTest::aboutWindowShowsTheVersionAndLeadsToTheGuide()
{
    ProgramFixture fixture;
    windows().form1->show();
    Form7 *about = windows().form7;
    bool checked = false;
    GuiHelpers::whileModal(about, [&] {
        QCOMPARE(about->size(), QSize(599, 238));
        QVERIFY(!projectVersion().isEmpty());
        QCOMPARE(about->VersionLabel->text(), QStringLiteral("Версия ") + projectVersion());
        QVERIFY(about->VersionLabel->isVisible() && about->GuideButton->isVisible());
        verifyCoversNothing(about->VersionLabel);
        verifyCoversNothing(about->GuideButton);
        QCOMPARE(about->Button1->geometry(), QRect(416, 196, 165, 33));
        QTest::mouseClick(about->GuideButton, Qt::LeftButton);
        verifyShows(GuideSections::About);
        QCOMPARE(QApplication::activeModalWidget(), GuideKey::windowIfMade());
        GuideKey::windowIfMade()->close();
        checked = true;
    });
    about->exec();
    QVERIFY(checked);
}

// Every place of the word is marked; next and previous move through them in the text's order and
// wrap at either end; a word that is nowhere says so.
void GuideWindowTest::searchFindsMarksAndWraps()
{
    ProgramFixture fixture;
    GuideKey::open();
    GuideWindow *guide = GuideKey::windowIfMade();
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    const QString word = QStringLiteral("резервн");
    const int expected = int(guide->Browser->document()->toPlainText().count(word, Qt::CaseInsensitive));
    QVERIFY(expected >= 3);
    GuiHelpers::typeText(guide->SearchEdit, word);
    QCOMPARE(guide->Browser->extraSelections().size(), expected);
    QCOMPARE(guide->Browser->textCursor().selectedText().toLower(), word);
    const int first = guide->Browser->textCursor().position();
    QList<int> places{first};
    for (int i = 1; i < expected; ++i) {
        QTest::keyClick(guide->SearchEdit, Qt::Key_Return);
        places << guide->Browser->textCursor().position();
    }
    QList<int> ordered = places;
    std::sort(ordered.begin(), ordered.end());
    QCOMPARE(places, ordered);
    QTest::keyClick(guide->SearchEdit, Qt::Key_Return); // past the last: the first again
    QCOMPARE(guide->Browser->textCursor().position(), first);
    QTest::keyClick(guide->SearchEdit, Qt::Key_Return, Qt::ShiftModifier); // back past the first: the last
    QCOMPARE(guide->Browser->textCursor().position(), places.last());
    QTest::mouseClick(guide->PreviousButton, Qt::LeftButton);
    QCOMPARE(guide->Browser->textCursor().position(), places.at(expected - 2));
    QVERIFY(guide->SearchState->text().isEmpty());

    guide->SearchEdit->setText(QStringLiteral("такого слова нет"));
    QCOMPARE(guide->Browser->extraSelections().size(), 0);
    QVERIFY(!guide->findNext());
    QCOMPARE(guide->SearchState->text(), QStringLiteral("не найдено"));
}

void GuideWindowTest::linksMoveInsideTheGuide()
{
    ProgramFixture fixture;
    GuideKey::open(GuideSections::StartWindow);
    GuideWindow *guide = GuideKey::windowIfMade();
    verifyShows(GuideSections::StartWindow);
    // The start window's section links to the register's chapter.
    QVERIFY(guide->guide().markdown().contains(QStringLiteral("(#25-register)")));
    emit guide->Browser->anchorClicked(QUrl(QStringLiteral("#25-register")));
    verifyShows(QStringLiteral("25-register"));
    // A link out of the guide goes nowhere.
    emit guide->Browser->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    QCOMPARE(guide->shownSection(), QStringLiteral("25-register"));
}

void GuideWindowTest::savedAsPdfPastItsGate()
{
    ProgramFixture fixture;
    QTemporaryDir out;
    int asked = 0;
    QStringList types;
    FileChooser::setResponder([&](const FileChooser::SaveRequest &request) -> std::optional<FileChooser::Choice> {
        ++asked;
        types = request.types;
        return FileChooser::Choice{out.filePath(QStringLiteral("руководство")), 0, false};
    });
    GuideKey::open();
    GuideWindow *guide = GuideKey::windowIfMade();
    QCOMPARE(guide->PdfButton->text(), QStringLiteral("Сохранить руководство в PDF…"));

    GuideKey::setSaveGate([] { return false; }); // the password refused
    QTest::mouseClick(guide->PdfButton, Qt::LeftButton);
    QCOMPARE(asked, 0);
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("руководство.pdf"))));

    GuideKey::setSaveGate([] { return true; });
    QTest::mouseClick(guide->PdfButton, Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(types, QStringList{QStringLiteral("Документ PDF (*.pdf)")});
    const QString file = out.filePath(QStringLiteral("руководство.pdf"));
    QVERIFY(pdfInfo(file).contains(GuideDocument::Title));
    QVERIFY(fixture.messages.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Записан файл")));
    FileChooser::setResponder({});
}

QTEST_MAIN(GuideWindowTest)
#include "tst_guidewindow.moc"
