/*
 * Feeds RTF to Rtf::readInto and checks the QTextDocument that comes out. Most tests go through
 * parse() and then read the result as raw text, as the format of a fragment found by a word in it,
 * or as the format of a block. Tests with broken, random or recorded input check instead that the
 * document stays small and can be laid out. Inputs are mostly written in place; the recorded cases
 * and the two shipped documents are read from the source tree.
 */
#include "GuiHelpers.h"
#include "ui/rtf/RtfReader.h"
#include "ui/rtf/TextLimits.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using GuiHelpers::hasBoldText;

// Takes the place of this source file as the compiler saw it, so the input files are found
// whatever the working directory when that path is absolute. The source tree must still be there
// when the test runs.
QString sourceDir()
{
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath();
}

// Returns the document on the heap, since a QTextDocument can't be copied. A caller that passes no
// flag doesn't learn of a refusal here and has to notice it by the contents.
std::unique_ptr<QTextDocument> parse(const QByteArray &rtf, bool *ok = nullptr)
{
    auto document = std::make_unique<QTextDocument>();
    const bool result = Rtf::readInto(rtf, *document);
    if (ok)
        *ok = result;
    return document;
}

// Block texts joined with '\n', without the substitutions toPlainText() makes
// (it turns no-break spaces into spaces and line separators into newlines).
QString rawText(const QTextDocument &document)
{
    QStringList blocks;
    // Blocks are the paragraphs of the document; the walk ends at the first invalid one. A \line
    // stays inside its block as U+2028 and so differs from a paragraph end, which becomes '\n'.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks << block.text();
    return blocks.join(u'\n');
}

// The longest run of characters with no break opportunity (a space of any kind, a line or
// paragraph end, or an invisible break mark).
qsizetype longestUnbrokenRun(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        // U+200B is a format character for Qt and not a space, so it has to be named beside
        // isSpace(). For "ab", U+200B, "cde" the run goes 1, 2, 0, 1, 2, 3 and the answer is 3.
        // Lengths are in UTF-16 units, so a surrogate pair counts as two.
        run = c.isSpace() || c == QChar(0x200B) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// A document any input leaves behind can be shown in time linear in the input's size: it is no
// larger than the input (plus the break marks), no word is long enough to make its layout
// quadratic, and it lays out. (How fast, the benchmark measures; a hang fails at ctest's timeout.)
void verifyDisplayable(QTextDocument &document, qsizetype inputSize)
{
    // Uses the raw text, because the break marks and separators have to be counted as they are
    // stored.
    const QString text = rawText(document);
    // The division allows one break mark for each full stretch of MaxWordLength input bytes, and
    // the 1 allows for rounding. If the limit were 4, an input of 10 bytes could give at most 10 +
    // 2 + 1 = 13 characters.
    QVERIFY2(text.size() <= inputSize + inputSize / Rtf::MaxWordLength + 1,
             qPrintable(QStringLiteral("%1 characters from %2 bytes").arg(text.size()).arg(inputSize)));
    QVERIFY2(longestUnbrokenRun(text) <= Rtf::MaxWordLength,
             qPrintable(QString::number(longestUnbrokenRun(text))));
    // The width makes lines wrap, and asking for the size then makes the layout go through the
    // whole document. Without the two, a document too heavy to lay out would pass unnoticed.
    document.setTextWidth(600);
    QVERIFY(document.documentLayout()->documentSize().height() >= 0);
}

// Character format of the first fragment whose text contains `needle`.
bool findFormat(const QTextDocument &document, const QString &needle, QTextCharFormat *format)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A fragment is a stretch of one format within a block. A needle that runs across a change
        // of format is therefore never found, and the tests look for single words.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.text().contains(needle)) {
                *format = fragment.charFormat();
                // The first match wins, so a needle must not occur earlier in the text inside
                // another word. When nothing matches, the caller's format is left as it was.
                return true;
            }
        }
    }
    return false;
}

QByteArray repeated(const QByteArray &piece, int count)
{
    QByteArray out;
    // Room for the full length is taken once, so the larger inputs, up to 100000 pieces, don't
    // grow the buffer step by step.
    out.reserve(piece.size() * count);
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The same seed gives the same bytes on each run, so a failure can be repeated from the row's name
// alone.
QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator generator(seed);
    QByteArray out(size, Qt::Uninitialized);
    // The bound is exclusive: the values are 0 to 255, zero bytes and both braces among them.
    for (int i = 0; i < size; ++i)
        out[i] = char(generator.bounded(256));
    return out;
}

// Random bytes that never close the outer group, so that all of them are read.
QByteArray randomBytesOpen(quint32 seed, int size)
{
    QByteArray out = randomBytes(seed, size);
    // With each closing brace turned into an opening one, the nesting can only grow deeper.
    out.replace('}', '{');
    return out;
}

// Strings together pieces of real RTF, which get further into the reader than random bytes do. The
// seed fixes the choice; adding or removing a token in the table changes the input for each seed
// in use.
QByteArray randomTokens(quint32 seed, int count)
{
    static const char *const tokens[] = {
        "{", "}", "\\b", "\\b0", "\\i", "\\ul", "\\ulnone", "\\par", "\\pard", "\\plain",
        "\\line", "\\tab", "\\'e0", "\\'", "\\'c", "\\u1044?", "\\u-10179?", "\\uc0", "\\uc3",
        "{\\*\\generator", "{\\pict", "{\\fonttbl", "{\\colortbl", "\\red255", ";", "\\f0", "\\f1",
        "\\fs48", "\\cf1", "\\qc", "\\qr", "\\qj", "\\li720", "\\fi-360", "\\tx720", "\\bin3 ",
        "{\\upr", "{\\*\\ud", "{\\v hidden}", "\\fcharset204", "\\ansicpg1251", "{\\pntext",
        "{\\listtext", "x", " ", "\\\\", "\\{", "\\}", "\\~", "\\-", "\\emdash", "\\sl-240",
        "\\slmult1", "\r\n", "\xcf", "\\'cf\\'f0",
        // more closing braces than group-opening tokens, so that the nesting stays shallow
        "}", "}", "}", "}", "}", "}", "}", "}", "}", "}", "}",
    };
    QRandomGenerator generator(seed);
    QByteArray out("{\\rtf1");
    // Starts at 1 for the group that the opening text has just begun.
    int depth = 1;
    for (int i = 0; i < count; ++i) {
        const QByteArray token(tokens[generator.bounded(int(std::size(tokens)))]);
        // Only the bare brace closes a group. At depth 1 it is dropped, so the result may have
        // fewer tokens than were asked for.
        if (token == "}") {
            // Keep the outer group open so that the whole sequence is read.
            if (depth <= 1)
                continue;
            --depth;
        } else if (token.startsWith('{') && !token.endsWith('}')) {
            // A token that opens and closes by itself, such as the hidden text, leaves the depth
            // alone, and an escaped brace begins with a backslash. The depth counts tokens and not
            // what the reader makes of them: \bin3, for one, can swallow a brace that was counted
            // here.
            ++depth;
        }
        out += token;
    }
    // Returned with at least the outer group still open, so these rows also test an input that
    // stops in the middle.
    return out;
}

} // namespace

// The slots ending in _data supply rows to the slot of the same name. Each row gives its whole
// input, and each document is made anew, so the order of the tests doesn't matter.
class RtfReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesText_data();
    void decodesText();
    void characterFormatting_data();
    void characterFormatting();
    void alignment_data();
    void alignment();
    void indentsAndSpacing();
    void fontTable();
    void colorTable();
    void skipsDestinations_data();
    void skipsDestinations();
    void paragraphs();
    void longWordsStayDisplayable();
    void rejectsNonRtf_data();
    void rejectsNonRtf();
    void acceptsLeadingWhitespaceAndBom();
    void survivesMalformedInput_data();
    void survivesMalformedInput();
    void replaysRegressions();
    void shippedDocuments_data();
    void shippedDocuments();
};

// Raw string literals hold the RTF as the reader sees it, with single backslashes. The rows with
// line ends or zero bytes use ordinary literals, where such characters can be written as escapes.
void RtfReaderTest::decodesText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    const QString privet = QStringLiteral("Привет");
    // The six bytes cf f0 e8 e2 e5 f2 are Привет in Windows-1251. This row names the code page for
    // the document; the next two have no \ansicpg and must take it from the charset of the font.
    QTest::newRow("cyrillic hex, ansicpg1251")
        << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})") << privet;
    QTest::newRow("cyrillic hex, fcharset204 font")
        << QByteArray(R"({\rtf1\ansi{\fonttbl{\f0\fswiss\fcharset204 Arial;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2})")
        << privet;
    // The text names no font, so the charset has to come from font 1, which \deff1 makes the
    // default before the font table has been read. Font 0 has no charset and would give Western
    // letters.
    QTest::newRow("cyrillic hex, default font is fcharset204")
        << QByteArray(R"({\rtf1\ansi\deff1{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial;}}\'cf\'f0\'e8\'e2\'e5\'f2})")
        << privet;
    // Charset 0 must not force the Western page: with \ansicpg1251 in force, e4 e0 is "да" and not
    // "äà".
    QTest::newRow("fcharset0 follows ansicpg")
        << QByteArray(R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}}\f0 \'e4\'e0})")
        << QStringLiteral("да");
    // With neither a code page nor a charset, the bytes are read as Windows-1252: e9 is é, and 93
    // and 94 are the curly quotes.
    QTest::newRow("western hex by default")
        << QByteArray(R"({\rtf1\ansi caf\'e9 \'93q\'94})") << QStringLiteral("café “q”");
    QTest::newRow("unicode, uc1 fallback skipped")
        << QByteArray(R"({\rtf1\uc1\u1055?\u1088?\u1080?\u1074?\u1077?\u1090?})") << privet;
    QTest::newRow("unicode, uc0")
        << QByteArray(R"({\rtf1\uc0\u1055\u1088\u1080\u1074\u1077\u1090 !})") << privet + u'!';
    QTest::newRow("unicode, default uc is 1")
        << QByteArray(R"({\rtf1 \u1044?\u1072?})") << QStringLiteral("Да");
    // A hex escape counts as one substitute character although it takes four bytes of the input.
    QTest::newRow("unicode, hex fallback skipped")
        << QByteArray(R"({\rtf1\ansi\ansicpg1251\uc1\u1044\'c4\u1072\'e0})") << QStringLiteral("Да");
    // Two escapes are dropped after the letter, and the exclamation mark, the third character,
    // stays.
    QTest::newRow("unicode, uc2")
        << QByteArray(R"({\rtf1\uc2\u1071\'df\'df!})") << QStringLiteral("Я!");
    // Inside the group two question marks are dropped. The closing brace brings back the count of
    // 1, so after the second letter one is dropped and the x remains.
    QTest::newRow("unicode, uc is group scoped")
        << QByteArray(R"({\rtf1{\uc2\u1071??}\u1071?x})") << QStringLiteral("ЯЯx");
    // Values above 32767 are written as negative numbers: -10179 + 65536 is D83D and -8704 + 65536
    // is DE00, the two halves of U+1F600. Each has its own substitute between them, and the halves
    // must still join.
    QTest::newRow("unicode, negative values form a surrogate pair")
        << QByteArray(R"({\rtf1\uc1\u-10179?\u-8704?})") << QString::fromUcs4(U"\U0001F600");
    QTest::newRow("escaped characters")
        << QByteArray(R"({\rtf1 a\\b\{c\}d})") << QStringLiteral("a\\b{c}d");
    // The no-break space and the soft hyphen show why rawText() is used: toPlainText() would turn
    // the first into a common space.
    QTest::newRow("special characters")
        << QByteArray(R"({\rtf1 a\~b\-c\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})")
        << QStringLiteral("a\u00A0b\u00ADc—–•‘’“”");
    QTest::newRow("tab") << QByteArray(R"({\rtf1 a\tab b})") << QStringLiteral("a\tb");
    // A line break is U+2028 within the paragraph and does not begin a new block.
    QTest::newRow("line break") << QByteArray(R"({\rtf1 a\line b})") << QStringLiteral("a\u2028b");
    QTest::newRow("literal line endings ignored") << QByteArray("{\\rtf1 a\r\nb\n}") << QStringLiteral("ab");
    QTest::newRow("backslash newline ends a paragraph")
        << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\nb");
    // One blank after a control word belongs to the word. Of the two after \b0 the first is used
    // up and the second is text, hence a single blank in the result.
    QTest::newRow("space after control word is a delimiter")
        << QByteArray(R"({\rtf1\b bold\b0  x})") << QStringLiteral("bold x");
    QTest::newRow("unknown control words skipped")
        << QByteArray(R"({\rtf1 \foo12 a\barbaz b\qux-3 c})") << QStringLiteral("abc");
    // The length is given because the literal has a zero byte in it, at which a length taken from
    // the string would stop. The other zero comes as a hex escape; both are dropped.
    QTest::newRow("nul bytes dropped")
        << QByteArray("{\\rtf1 a\0b\\'00c}", 16) << QStringLiteral("abc");
    // \bin3 announces three raw bytes after its delimiter. They are closing braces here, and the
    // group would end early if they were read as RTF.
    QTest::newRow("binary data skipped")
        << QByteArray(R"({\rtf1 a\bin3 }}}b})") << QStringLiteral("ab");
    // Hiding ends in two ways: with the group it was set in, and with \v0.
    QTest::newRow("hidden text dropped")
        << QByteArray(R"({\rtf1 a{\v hidden}b\v c\v0 d})") << QStringLiteral("abd");
    // The instruction is a destination to ignore, while \fldrslt holds the text that the field
    // shows.
    QTest::newRow("field result kept, instruction dropped")
        << QByteArray(R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}})")
        << QStringLiteral("link");
    // The group holds the same text twice, first for old readers and then as Unicode. Showing
    // both, or the first, would be wrong.
    QTest::newRow("upr shows the unicode half")
        << QByteArray(R"({\rtf1{\upr{ansi text}{\*\ud{\u1044?}}}})") << QStringLiteral("Д");
    QTest::newRow("pntext kept")
        << QByteArray(R"({\rtf1{\pntext 1.\tab}Item})") << QStringLiteral("1.\tItem");
    // Byte b7 is a bullet in the Symbol font's own set, but a middle dot in Windows-1252, so
    // charset 2 has to be taken into account.
    QTest::newRow("symbol font bullet")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}{\f2\fcharset2 Symbol;}}{\pntext\f2\'b7\tab}Item})")
        << QStringLiteral("•\tItem");
    QTest::newRow("listtext kept")
        << QByteArray(R"({\rtf1{\listtext\pard\plain 2)\tab}Item})") << QStringLiteral("2)\tItem");
    // The settings of old-style numbering are skipped with the \* mark and without it. The texts
    // to put before and after a number are nested in them and must not reach the page.
    QTest::newRow("pn destinations skipped")
        << QByteArray(R"({\rtf1{\*\pnseclvl1\pnucrm{\pntxta .}}{\*\pn\pnlvlblt{\pntxtb\'b7}}{\pn\pnlvlbody{\pntxta .}}Item})")
        << QStringLiteral("Item");
}

// The exact text is compared, so a character too many fails as surely as one missing.
void RtfReaderTest::decodesText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    bool ok = false;
    const auto document = parse(rtf, &ok);
    QVERIFY(ok);
    QCOMPARE(rawText(*document), expected);
}

void RtfReaderTest::characterFormatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<qreal>("pointSize");

    const QByteArray text(R"({\rtf1\ansi plain {\b bold} {\i italic} {\ul under\ulnone  not}{\ul ul\ul0  zero} {\b\i both}\b\fs32  big\plain  reset {\fs-6 negative}})");
    QTest::newRow("plain") << text << "plain" << false << false << false << 12.0;
    QTest::newRow("bold") << text << "bold" << true << false << false << 12.0;
    QTest::newRow("italic") << text << "italic" << false << true << false << 12.0;
    QTest::newRow("underline") << text << "under" << false << false << true << 12.0;
    QTest::newRow("ulnone") << text << "not" << false << false << false << 12.0;
    QTest::newRow("ul0") << text << "zero" << false << false << false << 12.0;
    QTest::newRow("bold italic") << text << "both" << true << true << false << 12.0;
    // \fs counts half-points: 32 gives 16 points. The 12 points of the other rows are the size in
    // force when none is given.
    QTest::newRow("font size in half-points") << text << "big" << true << false << false << 16.0;
    QTest::newRow("plain resets") << text << "reset" << false << false << false << 12.0;
    // A size of -6 is no usable size; the reader falls back to the default and not to the size
    // before it.
    QTest::newRow("negative size gives default") << text << "negative" << false << false << false << 12.0;
    QTest::newRow("group restores state")
        << QByteArray(R"({\rtf1{\b\i\ul\fs40 inner}outer})") << "outer" << false << false << false << 12.0;
}

void RtfReaderTest::characterFormatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(qreal, pointSize);

    const auto document = parse(rtf);
    QTextCharFormat format;
    // The raw text is the failure message, so a word that is missing shows what was read in its
    // place.
    QVERIFY2(findFormat(*document, needle, &format), qPrintable(rawText(*document)));
    QCOMPARE(format.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(format.fontItalic(), italic);
    QCOMPARE(format.fontUnderline(), underline);
    QCOMPARE(format.fontPointSize(), pointSize);
}

void RtfReaderTest::alignment_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("alignment");

    // Each paragraph changes the alignment in another way: \pard resets it before the second and
    // fourth, while \qj in the third simply replaces what the second had set. The block number
    // counts paragraphs from 0.
    const QByteArray text(R"({\rtf1\qc Centre\par\pard\qr Right\par\qj Justified\par\pard Left\par\ql Explicit})");
    QTest::newRow("centred") << text << 0 << int(Qt::AlignHCenter);
    QTest::newRow("right") << text << 1 << int(Qt::AlignRight);
    QTest::newRow("justified") << text << 2 << int(Qt::AlignJustify);
    QTest::newRow("pard resets") << text << 3 << int(Qt::AlignLeft);
    QTest::newRow("left") << text << 4 << int(Qt::AlignLeft);
    // No \par follows, so the format has to be applied to the last paragraph when the input ends.
    QTest::newRow("last paragraph without par")
        << QByteArray(R"({\rtf1\qr tail})") << 0 << int(Qt::AlignRight);
}

void RtfReaderTest::alignment()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, block);
    QFETCH(int, alignment);

    const auto document = parse(rtf);
    const QTextBlock textBlock = document->findBlockByNumber(block);
    QVERIFY(textBlock.isValid());
    // The mask leaves the horizontal part alone, in case the format carries a vertical flag as
    // well.
    QCOMPARE(int(textBlock.blockFormat().alignment() & Qt::AlignHorizontal_Mask), alignment);
}

// Indents and spacing are given in twips, 1440 to the inch, and stored at 96 pixels to the inch,
// so 15 twips make one pixel: 720 gives 48, 360 gives 24, 240 gives 16 and 120 gives 8.
void RtfReaderTest::indentsAndSpacing()
{
    const auto document = parse(R"({\rtf1\li720\ri360\fi-360\sb240\sa120 x\par\pard y\par})");
    const QTextBlockFormat first = document->findBlockByNumber(0).blockFormat();
    QCOMPARE(first.leftMargin(), 48.0);
    QCOMPARE(first.rightMargin(), 24.0);
    // The first line's indent is relative to the left margin: at -24 from 48 it begins at 24, as a
    // hanging indent does.
    QCOMPARE(first.textIndent(), -24.0);
    QCOMPARE(first.topMargin(), 16.0);
    QCOMPARE(first.bottomMargin(), 8.0);
    const QTextBlockFormat second = document->findBlockByNumber(1).blockFormat();
    // \pard must clear the first paragraph's indents; without it they would carry over to the next
    // one.
    QCOMPARE(second.leftMargin(), 0.0);
    QCOMPARE(second.textIndent(), 0.0);
}

void RtfReaderTest::fontTable()
{
    // Font 1 has a \panose group inside its entry, whose digits must not get into the name, and
    // the semicolon that ends an entry is no part of it either. \plain goes back to font 2, named
    // by \deff2, and not to font 0.
    const auto document = parse(
        R"({\rtf1\ansi\deff2{\fonttbl{\f0\fswiss\fcharset204 Arial;}{\f1\froman\fcharset204{\*\panose 02020603050405020304}Times New Roman;}{\f2\fmodern Courier New;}}\f0 first\f1  second\plain  third})");
    QTextCharFormat format;
    QVERIFY(findFormat(*document, QStringLiteral("first"), &format));
    QCOMPARE(format.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    QVERIFY(findFormat(*document, QStringLiteral("second"), &format));
    QCOMPARE(format.fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
    QVERIFY(findFormat(*document, QStringLiteral("third"), &format));
    QCOMPARE(format.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
    // The names in the table are not text of the document.
    QCOMPARE(rawText(*document), QStringLiteral("first second third"));
}

void RtfReaderTest::colorTable()
{
    // The entry before the first semicolon is empty and stands for the automatic colour, so the
    // numbers of the real colours start at 1: \cf1 is red and \cf2 navy. There is no entry 77.
    const auto document = parse(
        R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green0\blue128;}\cf1 red\cf2  navy\cf0  auto\cf77  missing})");
    QTextCharFormat format;
    QVERIFY(findFormat(*document, QStringLiteral("red"), &format));
    QCOMPARE(format.foreground().color(), QColor(255, 0, 0));
    QVERIFY(findFormat(*document, QStringLiteral("navy"), &format));
    QCOMPARE(format.foreground().color(), QColor(0, 0, 128));
    QVERIFY(findFormat(*document, QStringLiteral("auto"), &format));
    // The property must be absent and not set to black, so that the text takes the colour of
    // whatever shows it. The number outside the table is treated in the same way.
    QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(findFormat(*document, QStringLiteral("missing"), &format));
    QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(rawText(*document), QStringLiteral("red navy auto missing"));
}

// Each row puts one kind of group before the word Visible. The groups hold readable text, data or
// nested groups, so skipping the first control word alone would let something through.
void RtfReaderTest::skipsDestinations_data()
{
    QTest::addColumn<QByteArray>("rtf");

    QTest::newRow("generator") << QByteArray(R"({\rtf1{\*\generator Riched20 10.0.19041}Visible})");
    QTest::newRow("info")
        << QByteArray(R"({\rtf1{\info{\title Title}{\author Author}{\creatim\yr2024\mo1}}Visible})");
    QTest::newRow("pict with hex data")
        << QByteArray(R"({\rtf1{\pict\pngblip\picw10\pich10 89504e470d0a1a0a0000000d49484452}Visible})");
    // The four raw bytes are a closing brace and three opening ones. Only the brace after them
    // ends the picture; counting the raw ones would spoil the nesting and lose the visible text.
    QTest::newRow("pict with binary data") << QByteArray(R"({\rtf1{\pict\bin4 }{{{}Visible})");
    QTest::newRow("shape pictures")
        << QByteArray(R"({\rtf1{\*\shppict{\pict\emfblip 0100}}{\nonshppict{\pict\wmetafile8 0100}}Visible})");
    QTest::newRow("stylesheet") << QByteArray(R"({\rtf1{\stylesheet{\s0 Normal;}{\s1 heading 1;}}Visible})");
    QTest::newRow("header and footer") << QByteArray(R"({\rtf1{\header Head\par}{\footerr Foot}Visible})");
    QTest::newRow("font and colour tables")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}Visible})");
    // The \* mark tells a reader to skip a destination it doesn't know, and the skipping has to
    // last through the nested group up to the outer closing brace.
    QTest::newRow("unknown ignorable destination")
        << QByteArray(R"({\rtf1{\*\somethingnew {nested text} text}Visible})");
    QTest::newRow("list tables")
        << QByteArray(R"({\rtf1{\*\listtable{\list{\listlevel{\leveltext\'01\u-3913 ?;}}}}{\*\listoverridetable{\listoverride\ls1}}Visible})");
}

void RtfReaderTest::skipsDestinations()
{
    QFETCH(QByteArray, rtf);
    bool ok = false;
    const auto document = parse(rtf, &ok);
    QVERIFY(ok);
    // Compares the whole text, so the skipped group may not leave even an empty paragraph behind.
    QCOMPARE(rawText(*document), QStringLiteral("Visible"));
}

// \par ends a paragraph and does not open a new one at the end of the text: four of them give four
// blocks, the third empty because two follow each other.
void RtfReaderTest::paragraphs()
{
    const auto document = parse(R"({\rtf1 One\par Two\par\par Four\par})");
    QCOMPARE(document->blockCount(), 4);
    QCOMPARE(document->findBlockByNumber(0).text(), QStringLiteral("One"));
    QCOMPARE(document->findBlockByNumber(1).text(), QStringLiteral("Two"));
    QCOMPARE(document->findBlockByNumber(2).text(), QString());
    QCOMPARE(document->findBlockByNumber(3).text(), QStringLiteral("Four"));

    QCOMPARE(parse(R"({\rtf1 Single\par})")->blockCount(), 1);
    // A page, section and table row end each close a paragraph here, so three breaks make four
    // blocks.
    QCOMPARE(parse(R"({\rtf1 A\page B\sect C\row D})")->blockCount(), 4);
}

// A single word without blanks is the worst case for the layout, so the reader puts invisible
// break marks into it.
void RtfReaderTest::longWordsStayDisplayable()
{
    const QString word(200000, u'ж');
    // Byte e6 is ж in Windows-1251, so each input byte becomes one character, and the size bound
    // leaves room for the break marks alone.
    const QByteArray input = "{\\rtf1\\ansicpg1251 " + QByteArray(200000, '\xe6') + "}";
    QTextDocument document;
    QVERIFY(Rtf::readInto(input, document));
    verifyDisplayable(document, input.size());
    // Only invisible break opportunities are added.
    QCOMPARE(rawText(document).remove(QChar(0x200B)), word);

    // Two words of 999 letters must stay free of marks: the count begins anew after the blank and
    // does not run on over the 1999 characters.
    const auto shortWords = parse("{\\rtf1 " + QByteArray(999, 'a') + " " + QByteArray(999, 'b') + "}");
    QVERIFY(!rawText(*shortWords).contains(QChar(0x200B)));
}

void RtfReaderTest::rejectsNonRtf_data()
{
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Просто текст");
    // The opening of an RTF document further on in the input is not enough; it must stand at the
    // start.
    QTest::newRow("html") << QByteArray("<html><body>{\\rtf1}</body></html>");
    QTest::newRow("no brace") << QByteArray("\\rtf1 text");
    // White space may come before the brace, as a later test shows, but not between the brace and
    // \rtf.
    QTest::newRow("brace then space") << QByteArray("{ \\rtf1 text}");
    QTest::newRow("other control word") << QByteArray("{\\rtx1 text}");
    QTest::newRow("truncated magic") << QByteArray("{\\rt");
    // The length is given because each second byte is zero; a length taken from the string would
    // end the input after the first letter of the text.
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE{\0\\\0r\0t\0f\0", 12);
    QTest::newRow("nul first") << QByteArray("\0{\\rtf1 x}", 10);
}

void RtfReaderTest::rejectsNonRtf()
{
    QFETCH(QByteArray, input);
    QTextDocument document;
    // The document is filled beforehand, so a reader that cleared it before deciding would be
    // found out. A refusal must leave the old contents in place.
    document.setPlainText(QStringLiteral("keep me"));
    QVERIFY(!Rtf::readInto(input, document));
    QCOMPARE(document.toPlainText(), QStringLiteral("keep me"));
}

// Allows a UTF-8 byte order mark, line ends, blanks and tabs before the opening brace. What
// follows the closing brace of the outer group is not part of the document.
void RtfReaderTest::acceptsLeadingWhitespaceAndBom()
{
    bool ok = false;
    auto document = parse("\xEF\xBB\xBF\r\n  {\\rtf1 x}", &ok);
    QVERIFY(ok);
    QCOMPARE(rawText(*document), QStringLiteral("x"));

    document = parse(" \t{\\rtf1 y}trailing garbage", &ok);
    QVERIFY(ok);
    QCOMPARE(rawText(*document), QStringLiteral("y"));
}

// Each input starts as RTF does, so the reader must accept it, however it goes on. The rows cover
// input cut off in mid-word, numbers too large for 32 bits, very long words, deep nesting and
// great numbers of one thing.
void RtfReaderTest::survivesMalformedInput_data()
{
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("only magic") << QByteArray("{\\rtf");
    QTest::newRow("unbalanced open braces") << QByteArray("{\\rtf1 {\\b bold {\\i more");
    QTest::newRow("unbalanced close braces") << QByteArray("{\\rtf1 a}}}}}} b");
    QTest::newRow("backslash at end") << QByteArray("{\\rtf1 a\\");
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 a\\'");
    QTest::newRow("hex escape with one digit") << QByteArray("{\\rtf1 a\\'4");
    QTest::newRow("hex escape with bad digits") << QByteArray("{\\rtf1 a\\'zz b}");
    QTest::newRow("huge font size") << QByteArray("{\\rtf1\\fs99999999999999999 big}");
    QTest::newRow("negative font size") << QByteArray("{\\rtf1\\fs-40 x\\fs0 y}");
    // Margins, spacing and tab stops far out of range, in both directions, have to end up as
    // something the layout can work with.
    QTest::newRow("huge indents")
        << QByteArray("{\\rtf1\\li99999999999\\ri-99999999999\\fi-99999999999\\sb999999999\\sa-999999999"
                      "\\sl-99999999\\tx99999999999\\tx-5 x\\tab y\\par}");
    QTest::newRow("huge uc") << QByteArray("{\\rtf1\\uc99999999999\\u1044 abcdef}");
    QTest::newRow("huge unicode") << QByteArray("{\\rtf1\\u99999999999 x\\u-99999999999 y\\u0 z}");
    // The length promised is far more than what is left of the input, so skipping has to stop at
    // its end.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1\\bin99999999999 x}");
    QTest::newRow("negative bin") << QByteArray("{\\rtf1\\bin-5 x}");
    QTest::newRow("huge indexes")
        << QByteArray("{\\rtf1\\cf99999999999\\f-99999999999\\highlight-5\\deff99999999999 x}");
    QTest::newRow("long control word") << "{\\rtf1\\" + QByteArray(100000, 'a') + " x}";
    QTest::newRow("long number") << "{\\rtf1\\fs" + QByteArray(100000, '9') + " x}";
    QTest::newRow("long font name") << "{\\rtf1{\\fonttbl{\\f0 " + QByteArray(100000, 'A') + ";}}\\f0 x}";
    // One level of function calls for each brace could use up the stack at this depth. The next
    // row closes the groups again and has text after them.
    QTest::newRow("100000 nested groups") << "{\\rtf1" + QByteArray(100000, '{') + "x";
    QTest::newRow("100000 balanced groups")
        << "{\\rtf1" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "y}";
    // Each group carries its own \* mark, so 50000 skipped destinations lie one inside another and
    // none is closed.
    QTest::newRow("nested ignorable groups") << "{\\rtf1" + repeated("{\\*\\x ", 50000);
    QTest::newRow("many paragraphs") << "{\\rtf1" + repeated("\\par", 20000) + "}";
    QTest::newRow("many format changes") << "{\\rtf1" + repeated("\\b a\\b0 b", 50000) + "}";
    QTest::newRow("many colours") << "{\\rtf1{\\colortbl" + repeated("\\red1;", 100000) + "}\\cf900 x}";
    // The same font number is defined 20000 times over, and the number is then used.
    QTest::newRow("many fonts") << "{\\rtf1{\\fonttbl" + repeated("{\\f7\\fcharset204 x;}", 20000) + "}\\f7 x}";
    QTest::newRow("many tabs") << "{\\rtf1" + repeated("\\tx100", 10000) + repeated("\\tab", 1000) + "}";
    QTest::newRow("nul bytes") << "{\\rtf1 a" + QByteArray(1000, '\0') + "b\\'00c\\u0 d}";
    // 64976 and 64977 are U+FDD0 and U+FDD1, which QTextDocument uses itself to mark the start and
    // end of a frame; 65532 is its object character and 8233 a paragraph separator. Let in as
    // text, they could upset its structure. The two surrogates are apart, so neither has its
    // partner.
    QTest::newRow("frame characters")
        << QByteArray("{\\rtf1\\uc0\\u64976\\u64977\\u65532\\u8233\\u-10179 x\\u-8704 \\u13\\u10 y}");
    // Covers an unknown code page, fonts with a charset or page of more than one byte a character,
    // and symbol fonts. In two places a character is cut short by a change of font, so the bytes
    // waiting to be decoded can't be completed.
    QTest::newRow("unusual code pages")
        << QByteArray("{\\rtf1\\ansi\\ansicpg99999{\\fonttbl{\\f0\\fcharset128 A;}{\\f1\\cpg65001 B;}"
                      "{\\f2\\fcharset77 C;}{\\f3\\fcharset2 Wingdings;}}\\'e0\\f0\\'82\\'a0\\'82\\f1\\'e2\\'82"
                      "\\f2\\'8a\\f3\\'a7\\'d8}");
    // Random bytes contain closing braces and so may end the document early; the row with the
    // group kept open makes the reader go through the full 65536.
    QTest::newRow("random bytes") << "{\\rtf1 " + randomBytes(20240521, 65536);
    QTest::newRow("random bytes 2") << "{\\rtf1 " + randomBytes(7, 65536);
    QTest::newRow("random bytes, outer group open") << "{\\rtf1 " + randomBytesOpen(99, 65536);
    QTest::newRow("random tokens") << randomTokens(42, 20000);
    QTest::newRow("random tokens 2") << randomTokens(4242, 20000);
}

void RtfReaderTest::survivesMalformedInput()
{
    QFETCH(QByteArray, input);
    QTextDocument document;
    // Only acceptance and a document that can be shown are required; what text comes out of such
    // input is left open.
    QVERIFY(Rtf::readInto(input, document));
    verifyDisplayable(document, input.size());
}

// Reads each file of the folder again on each run, so a new case needs no more than a file put
// there.
void RtfReaderTest::replaysRegressions()
{
    const QDir dir(sourceDir() + QStringLiteral("/fuzz/regressions"));
    QVERIFY2(dir.exists(), qPrintable(dir.path()));
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // An empty folder would make the loop below pass without having tested anything.
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray input = file.readAll();
        QTextDocument document;
        // The answer is not checked, as a recorded input need not count as RTF. After a refusal
        // the new document is simply empty and passes the check that follows.
        Rtf::readInto(input, document);
        verifyDisplayable(document, input.size());
        // A failed check inside verifyDisplayable() leaves that function only. This stops the loop
        // at the first bad file and adds its name, which the helper doesn't know.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(name));
    }
}

void RtfReaderTest::shippedDocuments_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("expected");

    // The phrases are spelled as the document has them, "бал" and "балов" included; correcting
    // them here alone would break the test.
    QTest::newRow("TextIn.rtf") << QStringLiteral("TextIn.rtf")
                                << QStringList{QStringLiteral("Пояснение к заключению"),
                                               QStringLiteral("Уровень лжи"),
                                               QStringLiteral("Поведенческая регуляция"),
                                               QStringLiteral("Коммуникативный потенциал"),
                                               QStringLiteral("Морально-нравственная нормативность"),
                                               QStringLiteral("Средний бал 4-6 балов")};
    QTest::newRow("TextIn2.rtf")
        << QStringLiteral("TextIn2.rtf")
        << QStringList{QStringLiteral("ИНСТРУКЦИЯ"),
                       QStringLiteral("психологических методов коррекции функционального состояния"),
                       QStringLiteral("Образец. Подлежит замене официальным документом.")};
}

void RtfReaderTest::shippedDocuments()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, expected);

    // The documents lie in the data folder beside the folder of this source file.
    QFile file(sourceDir() + QStringLiteral("/../data/") + fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    // Plain ASCII means that the Cyrillic letters are written as escapes, so the phrases found
    // below have gone through the reader's decoding and don't depend on the encoding a tool saves
    // the file in.
    for (const char c : bytes)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the file must be plain ASCII");

    bool ok = false;
    const auto document = parse(bytes, &ok);
    QVERIFY(ok);
    // toPlainText() serves here, as it makes no-break spaces plain and the phrases are written
    // with plain ones.
    const QString text = document->toPlainText();
    for (const QString &phrase : expected)
        QVERIFY2(text.contains(phrase), qPrintable(phrase));
    // A backslash or brace in the text would be RTF syntax that had slipped through as words; the
    // replacement character below would be a byte that could not be decoded.
    QVERIFY(!text.contains(u'\\'));
    QVERIFY(!text.contains(u'{'));
    QVERIFY(!text.contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(hasBoldText(*document));
    // A lower bound and not an exact count, so the wording may be edited; a reader that ran the
    // paragraphs together would still fail.
    QVERIFY(document->blockCount() >= 10);
}

// Makes the application object first, which fonts and text layout need.
QTEST_MAIN(RtfReaderTest)

#include "tst_rtfreader.moc"
