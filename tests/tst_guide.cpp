// The user's guide without its window: where the program finds it (beside the program, the
// Windows installed folder, an installed program on Linux, in that order), its chapters in the
// order of their numbers whoever wrote them, the anchors the program links to, the links between
// chapters and the pictures, and the whole guide as one A4 PDF with its text as text.
#include "TestSupport.h"
#include "report/guide/GuideDocument.h"
#include "report/guide/GuideLocation.h"
#include "report/guide/GuideSections.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

void write(const QString &path, const QByteArray &content = "# Глава\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QString sourceGuide()
{
    return TestData::sourceDir() + QStringLiteral("/docs/ru");
}

// A copy of the shipped guide in `into`, with the pictures.
void copyGuide(const QString &into)
{
    const QDir from(sourceGuide());
    QDir().mkpath(into + QStringLiteral("/images"));
    for (const QString &name : from.entryList({QStringLiteral("*.md")}, QDir::Files))
        QVERIFY(QFile::copy(from.filePath(name), into + QLatin1Char('/') + name));
    for (const QString &name : QDir(from.filePath(QStringLiteral("images"))).entryList(QDir::Files))
        QVERIFY(QFile::copy(from.filePath(QStringLiteral("images/") + name), into + QStringLiteral("/images/") + name));
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The block of `document` whose anchors include `anchor`; invalid when none.
QTextBlock blockWithAnchor(const QTextDocument &document, const QString &anchor)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return block;
    return {};
}

} // namespace

class GuideTest : public QObject
{
    Q_OBJECT

private slots:
    void foundWhereItIs_data();
    void foundWhereItIs();
    void chaptersInTheOrderOfTheirNumbers();
    void everyLinkedSectionIsThere();
    void linksPicturesAndAnchorsOfAChapter();
    void wholeGuideAsOneA4Pdf();
};

void GuideTest::foundWhereItIs_data()
{
    QTest::addColumn<QString>("program");   // the program's folder, inside the temporary one
    QTest::addColumn<QStringList>("files"); // files laid out, inside the temporary one
    QTest::addColumn<QString>("expected");  // the folder found; empty: none

    QTest::newRow("beside the program (a build, the Windows portable folder)")
        << "build" << QStringList{"build/doc/ru/00-about.md"} << "build/doc/ru";
    QTest::newRow("the Windows installed folder: the programs in bin")
        << "Ustoyan/bin" << QStringList{"Ustoyan/doc/ru/00-about.md"} << "Ustoyan/doc/ru";
    QTest::newRow("installed on Linux: /usr/bin and /usr/share/doc/ustoyan/ru")
        << "usr/bin" << QStringList{"usr/share/doc/ustoyan/ru/00-about.md"} << "usr/share/doc/ustoyan/ru";
    QTest::newRow("beside the program comes first")
        << "usr/bin" << QStringList{"usr/bin/doc/ru/00-about.md", "usr/share/doc/ustoyan/ru/00-about.md"}
        << "usr/bin/doc/ru";
    QTest::newRow("a folder without a chapter is passed over")
        << "usr/bin" << QStringList{"usr/bin/doc/ru/notes.txt", "usr/bin/doc/ru/about.md", "usr/share/doc/ustoyan/ru/10-install.md"}
        << "usr/share/doc/ustoyan/ru";
    QTest::newRow("nowhere") << "opt/bin" << QStringList{"opt/share/doc/other/ru/00-about.md"} << "";
}

void GuideTest::foundWhereItIs()
{
    QFETCH(QString, program);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QDir().mkpath(root.filePath(program));
    for (const QString &file : files)
        write(root.filePath(file));
    const QString found = GuideLocation::find(root.filePath(program));
    QCOMPARE(found, expected.isEmpty() ? QString() : QDir::cleanPath(root.filePath(expected)));
    QVERIFY(GuideLocation::candidates(root.filePath(program)).size() == 3);
}

// Chapters written by others (installing on Windows, after a crash) take their place by number;
// files that are no chapter are left out.
void GuideTest::chaptersInTheOrderOfTheirNumbers()
{
    QTemporaryDir root;
    copyGuide(root.path());
    write(root.filePath(QStringLiteral("15-install-windows.md")), "# Установка в Windows\n");
    write(root.filePath(QStringLiteral("85-after-crash.md")), "# После аварии\n");
    write(root.filePath(QStringLiteral("notes.md")), "# Черновик\n");
    write(root.filePath(QStringLiteral("7-short.md")), "# Без двух цифр\n");

    const GuideDocument guide(root.path());
    QStringList chapters;
    for (const GuideHeading &heading : guide.headings())
        if (heading.level == 1)
            chapters << heading.anchors.last();
    const QStringList expected{"00-about", "10-install-debian", "15-install-windows", "20-first-start", "25-register",
                               "30-examination", "32-password", "40-results", "50-printing", "52-export",
                               "60-group-session", "80-copies", "85-after-crash", "90-messages"};
    for (const QString &chapter : expected)
        QVERIFY2(chapters.contains(chapter), qPrintable(chapter));
    QStringList sorted = chapters;
    sorted.sort();
    QCOMPARE(chapters, sorted);
    QVERIFY(!chapters.contains("notes") && !chapters.contains("7-short"));
}

// Every section the program links to (the windows' F1, the messages at start-up) is in the
// shipped guide, every link inside it reaches a section, and every picture it shows is there.
void GuideTest::everyLinkedSectionIsThere()
{
    const GuideDocument guide(sourceGuide());
    QCOMPARE(guide.problems(), QStringList());
    for (const QString &anchor : GuideSections::all()) {
        int headings = 0;
        for (const GuideHeading &heading : guide.headings())
            headings += heading.anchors.contains(anchor);
        QVERIFY2(headings == 1, qPrintable(QStringLiteral("%1 on %2 headings").arg(anchor).arg(headings)));
    }
    static const QRegularExpression link(QStringLiteral("\\]\\(#([^)]+)\\)"));
    int links = 0;
    for (const QRegularExpressionMatch &m : link.globalMatch(guide.markdown())) {
        ++links;
        QVERIFY2(guide.hasAnchor(m.captured(1)), qPrintable(m.captured(0)));
    }
    QVERIFY(links >= 15);
    QVERIFY2(!guide.markdown().contains(QStringLiteral(".md)")) && !guide.markdown().contains(QStringLiteral(".md#")),
             "a link to a chapter's file was left as it was");
}

void GuideTest::linksPicturesAndAnchorsOfAChapter()
{
    QTemporaryDir root;
    QImage picture(900, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QDir().mkpath(root.filePath(QStringLiteral("images")));
    QVERIFY(picture.save(root.filePath(QStringLiteral("images/wide.png"))));
    write(root.filePath(QStringLiteral("10-one.md")),
          "# Первая глава\n\nСм. [раздел](20-two.md#named) и [главу](20-two.md).\n\n"
          "![Широкое окно](images/wide.png)\n\n```\n# не заголовок\n```\n");
    write(root.filePath(QStringLiteral("20-two.md")),
          "# Вторая глава\n\n<a id=\"named\"></a>\n## Раздел «с кавычками», и запятой\n\nТекст.\n");
    const GuideDocument guide(root.path());
    QCOMPARE(guide.problems(), QStringList());
    QVERIFY(guide.markdown().contains(QStringLiteral("[раздел](#named)")));
    QVERIFY(guide.markdown().contains(QStringLiteral("[главу](#20-two)")));
    QVERIFY(!guide.markdown().contains(QStringLiteral("<a id")));
    QCOMPARE(guide.headings().size(), 3); // the line in the code block is no heading
    QCOMPARE(guide.headings().at(2).anchors, (QStringList{"раздел-с-кавычками-и-запятой", "named"}));
    QCOMPARE(guide.headings().at(1).anchors, (QStringList{"вторая-глава", "20-two"}));

    QTextDocument document;
    guide.fill(document);
    const QTextBlock named = blockWithAnchor(document, QStringLiteral("named"));
    QVERIFY(named.isValid());
    QCOMPARE(named.text(), QStringLiteral("Раздел «с кавычками», и запятой"));
    QCOMPARE(named.blockFormat().headingLevel(), 2);
    const QTextBlock second = blockWithAnchor(document, QStringLiteral("20-two"));
    QCOMPARE(second.text(), QStringLiteral("Вторая глава"));
    QCOMPARE(second.blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    QCOMPARE(blockWithAnchor(document, QStringLiteral("10-one")).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
    // The wide picture is shown, narrowed to the guide's width with its proportions.
    bool shown = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                QCOMPARE(image.name(), QStringLiteral("images/wide.png"));
                QCOMPARE(image.width(), double(GuideDocument::MaxPictureWidth));
                QCOMPARE(image.height(), 300.0 * GuideDocument::MaxPictureWidth / 900);
                QVERIFY(!document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>().isNull());
                shown = true;
            }
    QVERIFY(shown);

    // A picture that is not there is named.
    write(root.filePath(QStringLiteral("30-three.md")), "# Третья\n\n![Нет](images/missing.png)\n");
    QCOMPARE(GuideDocument(root.path()).problems().size(), 1);
}

void GuideTest::wholeGuideAsOneA4Pdf()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("руководство.pdf"));
    const GuideDocument guide(sourceGuide());
    guide.writePdf(file);
    // USTOYAN_GUIDE_PDF=FILE keeps a copy, to be looked at page by page.
    if (const QString keep = qEnvironmentVariable("USTOYAN_GUIDE_PDF"); !keep.isEmpty()) {
        QFile::remove(keep);
        QVERIFY(QFile::copy(file, keep));
    }
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+") + GuideDocument::Title + QStringLiteral("\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Устоянь \\d"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+59[56](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))), qPrintable(info));
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    int chapters = 0;
    // Compared without white space and page numbers: a long heading may be broken into lines and
    // over a page's end.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression pageNumber(QStringLiteral("\\n\\d+\\n"));
    const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).replace(pageNumber, QStringLiteral("\n")).remove(space);
    for (const GuideHeading &heading : guide.headings()) {
        if (heading.level > 2)
            continue;
        chapters += heading.level == 1;
        QVERIFY2(text.contains(QString(heading.text).remove(space)), qPrintable(heading.text));
    }
    QVERIFY(chapters >= 12);
    // Every picture the chapters show is drawn (pdfimages lists one line per drawn picture, after
    // two lines of its own).
    const int pictures = int(guide.markdown().count(QStringLiteral("![")));
    const int drawn = int(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).count(QLatin1Char('\n'))) - 2;
    QVERIFY(pictures >= 10);
    QCOMPARE(drawn, pictures);
    QVERIFY2(pages >= chapters, qPrintable(info)); // each chapter on a page of its own
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".tmp")));
}

QTEST_MAIN(GuideTest)
#include "tst_guide.moc"
