/*
 * Joins the chapters of a folder into one Markdown text and turns that text into a QTextDocument
 * or a PDF. The constructor reads the chapters in order and collects headings, picture paths and
 * problems; a chapter that raises StoreError is noted and passed over. fill() lays the text out
 * and pairs the document's heading blocks with the collected headings by position alone, so both
 * must run in the same order. writePdf() runs fill() on a document of its own and prints it. The
 * collected lists do not change after construction, so one guide can fill several documents.
 */
#include "report/guide/GuideDocument.h"

#include "report/guide/GuideLocation.h"
#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace {

constexpr qint64 ChapterCap = 1024 * 1024;

// Matches only a line that holds the anchor and nothing else; the first capture is its name. An
// anchor with other text on its line stays in the Markdown.
const QRegularExpression &explicitAnchor()
{
    static const QRegularExpression anchor(QStringLiteral("^\\s*<a\\s+(?:id|name)=\"([^\"]+)\"\\s*>\\s*</a>\\s*$"));
    return anchor;
}

// The first capture's length is the level, the second the words without closing marks: "## Export
// ##" gives level 2 and "Export".
const QRegularExpression &atxHeading()
{
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*?)\\s*#*\\s*$"));
    return heading;
}

const QRegularExpression &picture()
{
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));
    return image;
}

// "30-examination.md#section" → "#section"; "30-examination.md" → "#30-examination".
QString linksInsideTheGuide(QString line)
{
    // Only names of two digits and a hyphen count as chapters, so web addresses and links to other
    // files pass through unchanged.
    static const QRegularExpression chapterLink(QStringLiteral("\\]\\(([0-9]{2}-[^)#\\s]+)\\.md(#[^)\\s]*)?\\)"));
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &m : chapterLink.globalMatch(line)) {
        result += line.mid(from, m.capturedStart() - from);
        // A link without a section goes to the chapter's base name, which readChapter() gives to
        // the chapter's first heading as an anchor.
        result += QStringLiteral("](") + (m.captured(2).isEmpty() ? QLatin1Char('#') + m.captured(1) : m.captured(2)) + QLatin1Char(')');
        from = m.capturedEnd();
    }
    return result + line.mid(from);
}

// A heading's words as the reader sees them: without Markdown's marks for emphasis and code.
QString plainHeading(QString text)
{
    static const QRegularExpression marks(QStringLiteral("[*_`]"));
    return text.remove(marks).trimmed();
}

} // namespace

const QString GuideDocument::Title = QStringLiteral("Устоянь — руководство пользователя");

// Other punctuation is dropped but the blanks around it stay, each as its own hyphen: "Печать —
// PDF" becomes "печать--pdf".
QString GuideDocument::anchorOf(const QString &headingText)
{
    QString anchor;
    for (const QChar c : plainHeading(headingText).toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor += c;
        else if (c == QLatin1Char(' '))
            anchor += QLatin1Char('-');
    }
    return anchor;
}

// A folder without chapters gives an empty guide and no problem entry, so callers have to ask
// isEmpty() as well as problems().
GuideDocument::GuideDocument(const QString &folder)
    : m_folder(folder)
{
    for (const QString &chapter : GuideLocation::chapters(folder))
        readChapter(chapter);
    // Each picture is decoded here just to learn whether it can be read. A bad one stays in the
    // list, and addPictures() passes over it later.
    for (const QString &path : std::as_const(m_pictures))
        if (QImage(QDir(m_folder).filePath(path)).isNull())
            m_problems << QStringLiteral("Не прочитан рисунок «%1».").arg(path);
}

void GuideDocument::readChapter(const QString &file)
{
    QString text;
    try {
        text = QString::fromUtf8(BoundedFile::read(file, ChapterCap));
    } catch (const StoreError &error) {
        m_problems << error.text();
        return;
    }
    QStringList pending; // the anchors an <a id> line gives the next heading
    bool first = true;
    bool inCode = false;
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString kept = line;
        if (kept.endsWith(QLatin1Char('\r')))
            kept.chop(1);
        // The fence line toggles the state both when it opens and when it closes a block. Inside,
        // a line such as "# comment" is not taken for a heading, and links and pictures are left
        // as they are.
        if (kept.trimmed().startsWith(QLatin1String("```"))) {
            inCode = !inCode;
        } else if (!inCode) {
            const QRegularExpressionMatch anchor = explicitAnchor().match(kept);
            if (anchor.hasMatch()) {
                // The anchor line itself is left out of the Markdown. Several such lines in a row
                // all go to the next heading; those after the chapter's last heading are lost with
                // this local list.
                pending << anchor.captured(1);
                continue;
            }
            const QRegularExpressionMatch heading = atxHeading().match(kept);
            if (heading.hasMatch()) {
                GuideHeading found{static_cast<int>(heading.captured(1).size()), plainHeading(heading.captured(2)), {}};
                // An explicit anchor may equal the one made from the words, hence the removal of
                // duplicates below.
                found.anchors << anchorOf(heading.captured(2)) << pending;
                if (first)
                    found.anchors << QFileInfo(file).completeBaseName();
                found.anchors.removeDuplicates();
                m_headings << found;
                pending.clear();
                first = false;
            }
            for (const QRegularExpressionMatch &m : picture().globalMatch(kept))
                if (!m_pictures.contains(m.captured(1)))
                    m_pictures << m.captured(1);
            kept = linksInsideTheGuide(kept);
        }
        lines << kept;
    }
    // A blank line between chapters keeps the last paragraph of one from running into the first
    // line of the next.
    if (!m_markdown.isEmpty())
        m_markdown += QStringLiteral("\n\n");
    m_markdown += lines.join(QLatin1Char('\n'));
}

// The name is compared whole, with letter case, and without the "#" a link puts before it.
bool GuideDocument::hasAnchor(const QString &anchor) const
{
    for (const GuideHeading &heading : m_headings)
        if (heading.anchors.contains(anchor))
            return true;
    return false;
}

void GuideDocument::addPictures(QTextDocument &document) const
{
    for (const QString &path : m_pictures) {
        const QImage image(QDir(m_folder).filePath(path));
        if (!image.isNull())
            document.addResource(QTextDocument::ImageResource, QUrl(path), image);
    }
}

void GuideDocument::fill(QTextDocument &document, int pictureWidth) const
{
    // The folder both as the base of relative names and as the document's place: a copy made for
    // printing asks the original for its pictures, which finds them by the latter.
    const QUrl folder = QUrl::fromLocalFile(QDir(m_folder).absolutePath() + QLatin1Char('/'));
    document.setBaseUrl(folder);
    document.setMetaInformation(QTextDocument::DocumentUrl, folder.toString());
    addPictures(document);
    document.setMarkdown(m_markdown, QTextDocument::MarkdownDialectGitHub);
    document.setMetaInformation(QTextDocument::DocumentTitle, Title);

    QTextCursor cursor(&document);
    // Index of the next collected heading. It advances once per heading block, so atxHeading() and
    // Qt's Markdown parser must find the same headings; one seen by only one of them would shift
    // every later anchor.
    qsizetype heading = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (!part.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = part.charFormat().toImageFormat();
            const QImage shown = document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
            if (shown.width() <= pictureWidth)
                continue;
            // Only pictures that are too wide are changed, in proportion: 1280×720 at a width of
            // 640 becomes 640×360.
            image.setWidth(pictureWidth);
            image.setHeight(double(shown.height()) * pictureWidth / shown.width());
            cursor.setPosition(part.position());
            cursor.setPosition(part.position() + part.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
        const int level = block.blockFormat().headingLevel();
        if (level == 0 || heading >= m_headings.size())
            continue;
        const GuideHeading &named = m_headings.at(heading++);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorNames(named.anchors);
        cursor.setPosition(block.position());
        // The block's length includes its separator, so one less selects just the heading's own
        // text.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        // Merging adds the anchor and keeps the heading's font; setting the format would replace
        // it.
        cursor.mergeCharFormat(anchor);
        // A level 1 heading stands for a chapter here, so a second one within a chapter would also
        // begin a page. The first block is left out to avoid an empty page in front.
        if (level == 1 && block != document.begin()) {
            QTextBlockFormat newPage;
            newPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.mergeBlockFormat(newPage);
        }
    }
}

void GuideDocument::writePdf(const QString &file) const
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw StoreError(QStringLiteral("Файл «%1» не записан: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
    {
        // The inner block ends the writer's life before commit(), because it writes to the same
        // device and must have finished the PDF by then.
        QPdfWriter writer(&out);
        writer.setTitle(Title);
        writer.setCreator(QStringLiteral("Устоянь %1").arg(QStringLiteral(USTOYAN_VERSION)));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        QTextDocument document;
        QFont font = document.defaultFont();
        font.setPointSizeF(10);
        document.setDefaultFont(font);
        fill(document, MaxPrintedPictureWidth);
        document.print(&writer);
    }
    // Until commit() succeeds an existing file of that name is untouched; an earlier write error
    // also makes it fail.
    if (!out.commit())
        throw StoreError(QStringLiteral("Файл «%1» не записан: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
}
