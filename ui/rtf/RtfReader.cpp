#include "ui/rtf/RtfReader.h"

#include "ui/rtf/RtfCodepage.h"
#include "ui/rtf/TextLimits.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Rtf {

namespace {

using detail::TextDecoder;

// Limits that keep hostile input from costing more than a sensible document would.
constexpr std::size_t kMaxDepth = 256;          // saved group states
constexpr qsizetype kMaxTextChars = MaxTextChars; // characters put into the document
constexpr int kMaxBlocks = 100'000;             // paragraphs
constexpr int kMaxRunsPerBlock = 1000;          // formatting runs in one paragraph
constexpr int kMaxFonts = 1024;
constexpr int kMaxColors = 1024;
constexpr int kMaxTabs = 32;
constexpr int kMaxFontNameBytes = 256;
constexpr int kMaxTwips = 31680;                // 22 inches
constexpr int kMaxHalfPoints = 800;             // 400 pt
constexpr int kDefaultHalfPoints = 24;          // 12 pt, the format's default
constexpr int kMaxUnicodeSkip = 16;
constexpr qsizetype kFlushChunk = 1 << 16;

enum class Kw : unsigned char {
    Unknown,
    // document
    Ansi, Mac, Pc, Pca, Ansicpg, Deff, Uc, U, Bin,
    // destinations
    Fonttbl, Colortbl, Upr, Ud, SkipDest,
    // font table
    F, Fcharset, Cpg, Fnil, Froman, Fswiss, Fmodern, Fscript, Fdecor, Ftech,
    // colour table
    Red, Green, Blue,
    // character formatting
    Plain, B, I, Ul, Ulnone, Strike, V, Super, Sub, NoSuperSub, Fs, Cf, Cb,
    // paragraph formatting and breaks
    Pard, Par, Line, Tab, Cell, Row, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, Slmult,
    Tx, Tqr, Tqc, Tqdec,
    // special characters
    Emdash, Endash, Bullet, Lquote, Rquote, Ldblquote, Rdblquote, Emspace, Enspace, Qmspace,
};

struct KeywordEntry
{
    std::string_view name;
    Kw kw;
};

constexpr KeywordEntry kKeywords[] = {
    {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca},
    {"ansicpg", Kw::Ansicpg}, {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U}, {"bin", Kw::Bin},

    {"fonttbl", Kw::Fonttbl}, {"colortbl", Kw::Colortbl}, {"upr", Kw::Upr}, {"ud", Kw::Ud},

    // Destinations whose content is never shown.
    {"pict", Kw::SkipDest}, {"info", Kw::SkipDest}, {"stylesheet", Kw::SkipDest},
    {"header", Kw::SkipDest}, {"headerl", Kw::SkipDest}, {"headerr", Kw::SkipDest},
    {"headerf", Kw::SkipDest}, {"footer", Kw::SkipDest}, {"footerl", Kw::SkipDest},
    {"footerr", Kw::SkipDest}, {"footerf", Kw::SkipDest}, {"footnote", Kw::SkipDest},
    {"annotation", Kw::SkipDest}, {"atnid", Kw::SkipDest}, {"atnauthor", Kw::SkipDest},
    {"pn", Kw::SkipDest}, {"pnseclvl", Kw::SkipDest}, {"pntxta", Kw::SkipDest},
    {"pntxtb", Kw::SkipDest}, {"listtable", Kw::SkipDest}, {"listoverridetable", Kw::SkipDest},
    {"rsidtbl", Kw::SkipDest}, {"revtbl", Kw::SkipDest}, {"filetbl", Kw::SkipDest},
    {"xmlnstbl", Kw::SkipDest}, {"themedata", Kw::SkipDest},
    {"colorschememapping", Kw::SkipDest}, {"latentstyles", Kw::SkipDest},
    {"datastore", Kw::SkipDest}, {"object", Kw::SkipDest}, {"objdata", Kw::SkipDest},
    {"fldinst", Kw::SkipDest}, {"nonshppict", Kw::SkipDest}, {"shppict", Kw::SkipDest},
    {"shp", Kw::SkipDest}, {"shpinst", Kw::SkipDest}, {"shptxt", Kw::SkipDest},
    {"sp", Kw::SkipDest}, {"sn", Kw::SkipDest}, {"sv", Kw::SkipDest},
    {"template", Kw::SkipDest}, {"fontemb", Kw::SkipDest}, {"fontfile", Kw::SkipDest},
    {"falt", Kw::SkipDest}, {"panose", Kw::SkipDest}, {"bkmkstart", Kw::SkipDest},
    {"bkmkend", Kw::SkipDest}, {"xe", Kw::SkipDest}, {"tc", Kw::SkipDest},
    {"txe", Kw::SkipDest}, {"docvar", Kw::SkipDest}, {"comment", Kw::SkipDest},
    {"title", Kw::SkipDest}, {"subject", Kw::SkipDest}, {"author", Kw::SkipDest},
    {"operator", Kw::SkipDest}, {"keywords", Kw::SkipDest}, {"doccomm", Kw::SkipDest},
    {"company", Kw::SkipDest}, {"manager", Kw::SkipDest}, {"category", Kw::SkipDest},
    {"hlinkbase", Kw::SkipDest}, {"generator", Kw::SkipDest}, {"ftnsep", Kw::SkipDest},
    {"ftnsepc", Kw::SkipDest}, {"ftncn", Kw::SkipDest}, {"aftnsep", Kw::SkipDest},
    {"aftnsepc", Kw::SkipDest}, {"aftncn", Kw::SkipDest}, {"pgdsctbl", Kw::SkipDest},
    {"userprops", Kw::SkipDest}, {"wgrffmtfilter", Kw::SkipDest}, {"mmathPr", Kw::SkipDest},
    {"nonesttables", Kw::SkipDest}, {"listpicture", Kw::SkipDest}, {"blipuid", Kw::SkipDest},
    {"defchp", Kw::SkipDest}, {"defpap", Kw::SkipDest}, {"passwordhash", Kw::SkipDest},
    {"protusertbl", Kw::SkipDest}, {"background", Kw::SkipDest}, {"private", Kw::SkipDest},
    {"printim", Kw::SkipDest}, {"buptim", Kw::SkipDest}, {"creatim", Kw::SkipDest},
    {"revtim", Kw::SkipDest}, {"htmltag", Kw::SkipDest}, {"mhtmltag", Kw::SkipDest},
    {"fchars", Kw::SkipDest}, {"lchars", Kw::SkipDest}, {"pgp", Kw::SkipDest},
    {"oldcprops", Kw::SkipDest}, {"oldpprops", Kw::SkipDest}, {"oldsprops", Kw::SkipDest},
    {"oldtprops", Kw::SkipDest}, {"xform", Kw::SkipDest}, {"result", Kw::SkipDest},

    {"f", Kw::F}, {"fcharset", Kw::Fcharset}, {"cpg", Kw::Cpg}, {"fnil", Kw::Fnil},
    {"fbidi", Kw::Fnil}, {"froman", Kw::Froman}, {"fswiss", Kw::Fswiss},
    {"fmodern", Kw::Fmodern}, {"fscript", Kw::Fscript}, {"fdecor", Kw::Fdecor},
    {"ftech", Kw::Ftech},

    {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},

    {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I},
    {"ul", Kw::Ul}, {"uld", Kw::Ul}, {"uldash", Kw::Ul}, {"uldashd", Kw::Ul},
    {"uldashdd", Kw::Ul}, {"uldb", Kw::Ul}, {"ulhwave", Kw::Ul}, {"ulldash", Kw::Ul},
    {"ulth", Kw::Ul}, {"ulthd", Kw::Ul}, {"ulthdash", Kw::Ul}, {"ulthdashd", Kw::Ul},
    {"ulthdashdd", Kw::Ul}, {"ulthldash", Kw::Ul}, {"ululdbwave", Kw::Ul}, {"ulw", Kw::Ul},
    {"ulwave", Kw::Ul}, {"ulnone", Kw::Ulnone}, {"strike", Kw::Strike}, {"striked", Kw::Strike},
    {"v", Kw::V}, {"super", Kw::Super}, {"sub", Kw::Sub}, {"nosupersub", Kw::NoSuperSub},
    {"fs", Kw::Fs}, {"cf", Kw::Cf}, {"cb", Kw::Cb}, {"highlight", Kw::Cb},
    {"chcbpat", Kw::Cb},

    {"pard", Kw::Pard}, {"par", Kw::Par}, {"page", Kw::Par}, {"sect", Kw::Par},
    {"line", Kw::Line}, {"tab", Kw::Tab}, {"cell", Kw::Cell}, {"nestcell", Kw::Cell},
    {"row", Kw::Row}, {"nestrow", Kw::Row}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr},
    {"qj", Kw::Qj}, {"qd", Kw::Qj}, {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri},
    {"rin", Kw::Ri}, {"fi", Kw::Fi}, {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"sl", Kw::Sl},
    {"slmult", Kw::Slmult}, {"tx", Kw::Tx}, {"tb", Kw::Tx}, {"tqr", Kw::Tqr},
    {"tqc", Kw::Tqc}, {"tqdec", Kw::Tqdec},

    {"emdash", Kw::Emdash}, {"endash", Kw::Endash}, {"bullet", Kw::Bullet},
    {"lquote", Kw::Lquote}, {"rquote", Kw::Rquote}, {"ldblquote", Kw::Ldblquote},
    {"rdblquote", Kw::Rdblquote}, {"emspace", Kw::Emspace}, {"enspace", Kw::Enspace},
    {"qmspace", Kw::Qmspace},
};

constexpr std::size_t kMaxKeywordLength = 32;

Kw lookupKeyword(std::string_view word)
{
    static const std::unordered_map<std::string_view, Kw> table = [] {
        std::unordered_map<std::string_view, Kw> t;
        t.reserve(std::size(kKeywords));
        for (const KeywordEntry &e : kKeywords)
            t.emplace(e.name, e.kw);
        return t;
    }();
    if (word.size() > kMaxKeywordLength)
        return Kw::Unknown;
    const auto it = table.find(word);
    return it == table.end() ? Kw::Unknown : it->second;
}

enum class Dest : unsigned char {
    Normal,     // document text
    Skip,       // ignored destination
    FontTable,
    ColorTable,
    Upr,        // ANSI half of \upr: formatting kept, text dropped in favour of \ud
};

struct CharState
{
    int font = -1; // -1: the document's default font
    int halfPoints = kDefaultHalfPoints;
    int color = -1;
    int background = -1;
    signed char vertical = 0; // 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;

    bool operator==(const CharState &) const = default;
};

struct TabStop
{
    int twips;
    QTextOption::TabType type;
};

struct ParaState
{
    int align = 0; // 0 left, 1 centre, 2 right, 3 justified
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    QList<TabStop> tabs;
};

struct GroupState
{
    CharState chr;
    ParaState para;
    Dest dest = Dest::Normal;
    int uc = 1;
};

struct FontEntry
{
    QByteArray rawName;
    QString name;
    int charset = -1;
    int cpg = 0;
    QFont::StyleHint hint = QFont::AnyStyle;
    int codepage = 1252;
    int resolvedForDocCp = 0; // document code page the cached name/codepage belong to; 0: stale
    bool nameDone = false;
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

qreal twipsToPixels(int twips)
{
    // 1440 twips per inch, 96 logical pixels per inch.
    return twips / 15.0;
}

// Removes what QTextDocument must not receive as plain text: control characters,
// paragraph separators, its own frame markers and broken surrogate pairs.
void sanitize(QString &text)
{
    char16_t *d = reinterpret_cast<char16_t *>(text.data());
    const qsizetype n = text.size();
    qsizetype out = 0;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ch = d[i];
        if ((ch < 0x20 && ch != u'\t') || (ch >= 0x7F && ch < 0xA0))
            continue;
        if (ch == 0x2029) {
            ch = 0x2028;
        } else if (ch == 0xFDD0 || ch == 0xFDD1 || ch == 0xFFFC || ch == 0xFFFE || ch == 0xFFFF) {
            ch = 0xFFFD;
        } else if (QChar::isHighSurrogate(ch)) {
            if (i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
                d[out++] = ch;
                d[out++] = d[++i];
                continue;
            }
            ch = 0xFFFD;
        } else if (QChar::isLowSurrogate(ch)) {
            ch = 0xFFFD;
        }
        d[out++] = ch;
    }
    text.truncate(out);
}

class Parser
{
public:
    Parser(const char *begin, const char *end, QTextDocument &document)
        : m_p(begin), m_end(end), m_cursor(&document)
    {
        m_stack.reserve(kMaxDepth);
    }

    void run()
    {
        m_cursor.beginEditBlock();
        while (m_p < m_end && !m_stop) {
            const char c = *m_p++;
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': controlSequence(); break;
            case '\r':
            case '\n': break;
            default: literal(static_cast<unsigned char>(c)); break;
            }
        }
        finish();
        m_cursor.endEditBlock();
    }

private:
    bool skipping() const { return m_overflow > 0 || m_st.dest == Dest::Skip; }

    // ---- groups -------------------------------------------------------------------------

    void openGroup()
    {
        flushBytes();
        m_ucSkip = 0;
        m_ignorableNext = false;
        if (m_overflow > 0 || m_stack.size() >= kMaxDepth) {
            // Too deep to be a real document: the content of such groups is ignored.
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_st);
    }

    void closeGroup()
    {
        flushBytes();
        m_ucSkip = 0;
        m_ignorableNext = false;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.size() <= 1) {
            // The outermost group ends the document; whatever follows is not part of it.
            m_stop = true;
            return;
        }
        m_st = m_stack.back();
        m_stack.pop_back();
    }

    // ---- tokens -------------------------------------------------------------------------

    void literal(unsigned char b)
    {
        if (skipping())
            return;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        m_ignorableNext = false;
        textByte(b);
    }

    void controlSequence()
    {
        if (m_p >= m_end)
            return;
        const char c = *m_p;
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_p;
        if (c == '\'')
            hexByte();
        else
            controlSymbol(c);
    }

    void hexByte()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_p < m_end) {
            const int h = hexValue(*m_p);
            if (h < 0)
                break;
            value = value * 16 + h;
            ++digits;
            ++m_p;
        }
        if (digits == 0)
            return; // malformed escape: ignored, what follows is read normally
        literal(static_cast<unsigned char>(value));
    }

    void controlSymbol(char c)
    {
        if (skipping())
            return;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            m_ignorableNext = false;
            textByte(static_cast<unsigned char>(c));
            return;
        case '*':
            flushBytes();
            m_ignorableNext = true;
            return;
        case '~': special(0x00A0); return;
        case '-': special(0x00AD); return;
        case '_': special(0x2011); return;
        case '\t': special(u'\t'); return;
        case '\r':
        case '\n': paragraph(); return;
        default: return;
        }
    }

    void controlWord()
    {
        const char *start = m_p;
        while (m_p < m_end && isLetter(*m_p))
            ++m_p;
        const std::string_view word(start, std::size_t(m_p - start));

        bool hasParam = false;
        bool negative = false;
        long long value = 0;
        if (m_p + 1 < m_end && *m_p == '-' && isDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && isDigit(*m_p)) {
            hasParam = true;
            if (value < 1'000'000'000LL)
                value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        const int param = int(std::clamp(negative ? -value : value, -1'000'000'000LL, 1'000'000'000LL));
        handleWord(lookupKeyword(word), hasParam, param);
    }

    void handleWord(Kw kw, bool hasParam, int param)
    {
        if (kw == Kw::Bin) {
            // Binary data follows; it is skipped wherever it appears.
            flushBytes();
            const qsizetype length = hasParam && param > 0 ? qsizetype(param) : 0;
            m_p += std::min<qsizetype>(length, m_end - m_p);
            if (!skipping() && m_ucSkip > 0)
                --m_ucSkip;
            return;
        }
        if (skipping())
            return;
        if (m_ucSkip > 0) {
            --m_ucSkip; // a control word counts as one fallback character
            return;
        }
        flushBytes();
        if (m_ignorableNext) {
            m_ignorableNext = false;
            m_st.dest = kw == Kw::Ud ? Dest::Normal : Dest::Skip;
            return;
        }

        switch (kw) {
        case Kw::SkipDest: m_st.dest = Dest::Skip; return;
        case Kw::Fonttbl:
            m_st.dest = Dest::FontTable;
            m_currentFont = -1;
            return;
        case Kw::Colortbl:
            m_st.dest = Dest::ColorTable;
            resetColorComponents();
            return;
        case Kw::Upr: m_st.dest = Dest::Upr; return;
        case Kw::Ud: m_st.dest = Dest::Normal; return;
        case Kw::Ansi: setDocumentCodepage(1252); return;
        case Kw::Mac: setDocumentCodepage(10000); return;
        case Kw::Pc: setDocumentCodepage(437); return;
        case Kw::Pca: setDocumentCodepage(850); return;
        case Kw::Ansicpg:
            if (hasParam && param > 0 && param < 100000)
                setDocumentCodepage(param);
            return;
        case Kw::Deff:
            if (hasParam && param >= 0)
                m_defaultFont = param;
            m_formatCacheValid = false;
            return;
        case Kw::Uc: m_st.uc = hasParam ? std::clamp(param, 0, kMaxUnicodeSkip) : 1; return;
        case Kw::U:
            if (hasParam)
                unicode(param);
            m_ucSkip = m_st.uc;
            return;
        default: break;
        }

        switch (m_st.dest) {
        case Dest::FontTable: fontTableWord(kw, hasParam, param); return;
        case Dest::ColorTable: colorTableWord(kw, param); return;
        case Dest::Normal:
        case Dest::Upr: bodyWord(kw, hasParam, param); return;
        case Dest::Skip: return;
        }
    }

    void bodyWord(Kw kw, bool hasParam, int param)
    {
        const bool on = !hasParam || param != 0;
        const int twips = hasParam ? std::clamp(param, -kMaxTwips, kMaxTwips) : 0;
        CharState &c = m_st.chr;
        ParaState &p = m_st.para;
        switch (kw) {
        case Kw::Plain: c = CharState{}; return;
        case Kw::B: c.bold = on; return;
        case Kw::I: c.italic = on; return;
        case Kw::Ul: c.underline = on; return;
        case Kw::Ulnone: c.underline = false; return;
        case Kw::Strike: c.strike = on; return;
        case Kw::V: c.hidden = on; return;
        case Kw::Super: c.vertical = 1; return;
        case Kw::Sub: c.vertical = -1; return;
        case Kw::NoSuperSub: c.vertical = 0; return;
        case Kw::Fs:
            c.halfPoints = hasParam && param > 0 ? std::clamp(param, 2, kMaxHalfPoints)
                                                 : kDefaultHalfPoints;
            return;
        case Kw::F: c.font = hasParam && param >= 0 ? param : -1; return;
        case Kw::Cf: c.color = hasParam ? std::clamp(param, -1, kMaxColors) : -1; return;
        case Kw::Cb: c.background = hasParam ? std::clamp(param, -1, kMaxColors) : -1; return;

        case Kw::Pard: p = ParaState{}; return;
        case Kw::Par:
        case Kw::Row: paragraph(); return;
        case Kw::Line: special(0x2028); return;
        case Kw::Tab:
        case Kw::Cell: special(u'\t'); return;
        case Kw::Ql: p.align = 0; return;
        case Kw::Qc: p.align = 1; return;
        case Kw::Qr: p.align = 2; return;
        case Kw::Qj: p.align = 3; return;
        case Kw::Li: p.left = twips; return;
        case Kw::Ri: p.right = twips; return;
        case Kw::Fi: p.first = twips; return;
        case Kw::Sb: p.before = twips; return;
        case Kw::Sa: p.after = twips; return;
        case Kw::Sl: p.lineSpacing = twips; return;
        case Kw::Slmult: p.lineMultiple = on; return;
        case Kw::Tqr: p.nextTabType = QTextOption::RightTab; return;
        case Kw::Tqc: p.nextTabType = QTextOption::CenterTab; return;
        case Kw::Tqdec: p.nextTabType = QTextOption::DelimiterTab; return;
        case Kw::Tx:
            if (twips > 0 && p.tabs.size() < kMaxTabs)
                p.tabs.append(TabStop{twips, p.nextTabType});
            p.nextTabType = QTextOption::LeftTab;
            return;

        case Kw::Emdash: special(0x2014); return;
        case Kw::Endash: special(0x2013); return;
        case Kw::Bullet: special(0x2022); return;
        case Kw::Lquote: special(0x2018); return;
        case Kw::Rquote: special(0x2019); return;
        case Kw::Ldblquote: special(0x201C); return;
        case Kw::Rdblquote: special(0x201D); return;
        case Kw::Emspace: special(0x2003); return;
        case Kw::Enspace: special(0x2002); return;
        case Kw::Qmspace: special(0x2005); return;
        default: return; // unknown or irrelevant here
        }
    }

    void setDocumentCodepage(int codepage)
    {
        m_docCodepage = codepage;
        m_formatCacheValid = false;
    }

    // ---- font and colour tables ---------------------------------------------------------

    FontEntry *currentFontEntry()
    {
        const auto it = m_fonts.find(m_currentFont);
        return it == m_fonts.end() ? nullptr : &it.value();
    }

    void fontTableWord(Kw kw, bool hasParam, int param)
    {
        if (kw == Kw::F) {
            m_currentFont = -1;
            if (!hasParam || param < 0)
                return;
            if (!m_fonts.contains(param) && m_fonts.size() >= kMaxFonts)
                return;
            m_fonts.insert(param, FontEntry{});
            m_currentFont = param;
            m_formatCacheValid = false;
            return;
        }
        FontEntry *font = currentFontEntry();
        if (!font)
            return;
        m_formatCacheValid = false;
        switch (kw) {
        case Kw::Fcharset:
            font->charset = hasParam ? std::clamp(param, 0, 255) : -1;
            font->resolvedForDocCp = 0;
            return;
        case Kw::Cpg:
            font->cpg = hasParam && param > 0 && param < 100000 ? param : 0;
            font->resolvedForDocCp = 0;
            return;
        case Kw::Fnil: font->hint = QFont::AnyStyle; return;
        case Kw::Froman: font->hint = QFont::Serif; return;
        case Kw::Fswiss: font->hint = QFont::SansSerif; return;
        case Kw::Fmodern: font->hint = QFont::TypeWriter; return;
        case Kw::Fscript: font->hint = QFont::Cursive; return;
        case Kw::Fdecor: font->hint = QFont::Decorative; return;
        case Kw::Ftech: font->hint = QFont::AnyStyle; return;
        default: return;
        }
    }

    void fontNameByte(unsigned char b)
    {
        FontEntry *font = currentFontEntry();
        if (!font || font->nameDone)
            return;
        if (b == ';') {
            font->nameDone = true;
            return;
        }
        if (font->rawName.size() < kMaxFontNameBytes) {
            font->rawName.append(char(b));
            font->resolvedForDocCp = 0;
            m_formatCacheValid = false;
        }
    }

    // Decodes the font's name and works out which code page its text uses.
    void resolveFont(FontEntry &font)
    {
        if (font.resolvedForDocCp == m_docCodepage)
            return;
        const int charsetCp = font.cpg > 0
                ? font.cpg
                : detail::codepageForCharset(font.charset < 0 ? 0 : font.charset, m_docCodepage);
        font.name = m_decoder.decode(charsetCp < 0 ? 1252 : charsetCp, font.rawName);
        sanitize(font.name);
        font.name = font.name.trimmed();
        if (font.name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive)
            || font.name.startsWith(QLatin1String("Webdings"), Qt::CaseInsensitive))
            font.codepage = detail::kWingdingsCodepage;
        else if (font.charset == 2 || font.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            font.codepage = detail::kSymbolCodepage;
        else
            font.codepage = charsetCp;
        font.resolvedForDocCp = m_docCodepage;
    }

    FontEntry *fontFor(const CharState &c)
    {
        const auto it = m_fonts.find(c.font < 0 ? m_defaultFont : c.font);
        if (it == m_fonts.end())
            return nullptr;
        resolveFont(it.value());
        return &it.value();
    }

    int currentCodepage()
    {
        const FontEntry *font = fontFor(m_st.chr);
        return font ? font->codepage : m_docCodepage;
    }

    void resetColorComponents()
    {
        m_red = m_green = m_blue = 0;
        m_colorHasComponents = false;
    }

    void colorTableWord(Kw kw, int param)
    {
        const int v = std::clamp(param, 0, 255);
        switch (kw) {
        case Kw::Red: m_red = v; break;
        case Kw::Green: m_green = v; break;
        case Kw::Blue: m_blue = v; break;
        default: return;
        }
        m_colorHasComponents = true;
    }

    void commitColor()
    {
        if (m_colors.size() < std::size_t(kMaxColors))
            m_colors.push_back(m_colorHasComponents ? QColor(m_red, m_green, m_blue) : QColor());
        resetColorComponents();
        m_formatCacheValid = false;
    }

    const QColor *colorAt(int index) const
    {
        if (index < 0 || std::size_t(index) >= m_colors.size() || !m_colors[index].isValid())
            return nullptr;
        return &m_colors[index];
    }

    // ---- text ---------------------------------------------------------------------------

    void textByte(unsigned char b)
    {
        if (b < 0x20) {
            if (b == '\t')
                special(u'\t');
            return;
        }
        switch (m_st.dest) {
        case Dest::Normal:
            if (m_st.chr.hidden)
                return;
            if (m_bytes.isEmpty())
                m_bytesCodepage = currentCodepage();
            m_bytes.append(char(b));
            // Long runs are decoded in pieces, split after a single-byte character so that
            // double-byte characters stay whole.
            if ((m_bytes.size() >= kFlushChunk && b < 0x80) || m_bytes.size() >= 2 * kFlushChunk)
                flushBytes();
            return;
        case Dest::FontTable: fontNameByte(b); return;
        case Dest::ColorTable:
            if (b == ';')
                commitColor();
            return;
        case Dest::Upr:
        case Dest::Skip: return;
        }
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString text = m_decoder.decode(m_bytesCodepage, m_bytes);
        m_bytes.resize(0);
        appendText(text);
    }

    void special(char16_t ch)
    {
        flushBytes();
        if (m_st.dest != Dest::Normal || m_st.chr.hidden)
            return;
        appendText(QString(QChar(ch)));
    }

    void unicode(int param)
    {
        flushBytes();
        if (m_st.dest != Dest::Normal || m_st.chr.hidden)
            return;
        // Values above 32767 are written as negative numbers.
        const int value = param < 0 ? param + 65536 : param;
        if (value <= 0)
            return;
        if (value <= 0xFFFF) {
            appendText(QString(QChar(char16_t(value))));
        } else if (value <= 0x10FFFF) {
            const char32_t ch = char32_t(value);
            appendText(QString::fromUcs4(&ch, 1));
        } else {
            appendText(QString(QChar(QChar::ReplacementCharacter)));
        }
    }

    void appendText(const QString &text)
    {
        if (text.isEmpty())
            return;
        if (m_pendingBreak)
            newBlock();
        // Past the run limit the paragraph keeps its last format instead of splitting further.
        if (!m_pending.isEmpty() && !(m_pendingFormat == m_st.chr) && m_blockRuns < kMaxRunsPerBlock)
            flushPending();
        if (m_pending.isEmpty())
            m_pendingFormat = m_st.chr;
        m_pending += text;
        m_totalChars += text.size();
        if (m_totalChars > kMaxTextChars)
            m_stop = true;
        if (m_pending.size() >= kFlushChunk && !m_pending.back().isHighSurrogate())
            flushPending();
    }

    void flushPending()
    {
        if (m_pending.isEmpty())
            return;
        sanitize(m_pending);
        m_words.breakIn(m_pending);
        if (!m_pending.isEmpty()) {
            m_cursor.insertText(m_pending, charFormat(m_pendingFormat));
            ++m_blockRuns;
        }
        m_pending.resize(0);
    }

    void newBlock()
    {
        m_pendingBreak = false;
        m_blockRuns = 0;
        m_words.endWord();
        m_cursor.insertBlock();
        if (++m_blocks >= kMaxBlocks)
            m_stop = true;
    }

    void paragraph()
    {
        flushBytes();
        if (m_st.dest != Dest::Normal)
            return;
        if (m_pendingBreak)
            newBlock(); // the previous paragraph mark is followed by an empty paragraph
        flushPending();
        applyBlockFormat();
        // The next block is only created when more content arrives, so that the usual
        // closing \par does not leave an empty paragraph at the end.
        m_pendingBreak = true;
    }

    void finish()
    {
        flushBytes();
        if (!m_pendingBreak) {
            flushPending();
            applyBlockFormat();
        }
        m_pending.clear();
    }

    void applyBlockFormat()
    {
        m_cursor.setBlockFormat(blockFormat(m_st.para));
        // The paragraph mark's format gives an empty paragraph its height.
        if (m_blockRuns == 0)
            m_cursor.setBlockCharFormat(charFormat(m_st.chr));
    }

    // ---- formats ------------------------------------------------------------------------

    QTextCharFormat charFormat(const CharState &c)
    {
        if (m_formatCacheValid && m_cachedState == c)
            return m_cachedFormat;

        QTextCharFormat f;
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        f.setFontPointSize(c.halfPoints / 2.0);
        if (c.vertical > 0)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (c.vertical < 0)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (const FontEntry *font = fontFor(c)) {
            // Picture fonts are mapped to Unicode symbols, so their family is not applied.
            if (font->codepage >= 0 && !font->name.isEmpty())
                f.setFontFamilies(QStringList{font->name});
            if (font->hint != QFont::AnyStyle)
                f.setFontStyleHint(font->hint);
        }
        if (const QColor *color = colorAt(c.color))
            f.setForeground(*color);
        if (const QColor *color = colorAt(c.background))
            f.setBackground(*color);

        m_cachedState = c;
        m_cachedFormat = f;
        m_formatCacheValid = true;
        return f;
    }

    static QTextBlockFormat blockFormat(const ParaState &p)
    {
        QTextBlockFormat f;
        switch (p.align) {
        case 1: f.setAlignment(Qt::AlignHCenter); break;
        case 2: f.setAlignment(Qt::AlignRight); break;
        case 3: f.setAlignment(Qt::AlignJustify); break;
        default: f.setAlignment(Qt::AlignLeft); break;
        }
        const int left = std::max(p.left, 0);
        const int right = std::max(p.right, 0);
        const int first = std::max(p.first, -left);
        f.setLeftMargin(twipsToPixels(left));
        f.setRightMargin(twipsToPixels(right));
        f.setTextIndent(twipsToPixels(first));
        f.setTopMargin(twipsToPixels(std::max(p.before, 0)));
        f.setBottomMargin(twipsToPixels(std::max(p.after, 0)));

        if (p.lineSpacing != 0) {
            if (p.lineMultiple) {
                const qreal percent = std::clamp(std::abs(p.lineSpacing) * 100.0 / 240.0, 50.0, 500.0);
                f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
            } else if (p.lineSpacing > 0) {
                f.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
            } else {
                f.setLineHeight(std::max(twipsToPixels(-p.lineSpacing), 4.0),
                                QTextBlockFormat::FixedHeight);
            }
        }

        // RTF measures tab stops from the page margin, QTextLayout from the start of the line.
        // The stops are converted for the first line, where tabs are practically always used
        // (list markers). A hanging indent also acts as a tab stop at the left indent, which
        // lines up the text after a list marker with the following lines.
        const int lineStart = left + first;
        QList<TabStop> stops;
        for (const TabStop &t : p.tabs) {
            if (t.twips > lineStart)
                stops.append(t);
        }
        if (first < 0) {
            const bool explicitStopBefore = std::any_of(stops.cbegin(), stops.cend(),
                                                        [&](const TabStop &t) { return t.twips < left; });
            if (!explicitStopBefore)
                stops.append(TabStop{left, QTextOption::LeftTab});
        }
        if (!stops.isEmpty()) {
            std::sort(stops.begin(), stops.end(),
                      [](const TabStop &a, const TabStop &b) { return a.twips < b.twips; });
            QList<QTextOption::Tab> tabs;
            tabs.reserve(stops.size());
            for (const TabStop &t : std::as_const(stops)) {
                const QChar delimiter = t.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar();
                tabs.append(QTextOption::Tab(twipsToPixels(t.twips - lineStart), t.type, delimiter));
            }
            f.setTabPositions(tabs);
        }
        return f;
    }

    // ---- data ---------------------------------------------------------------------------

    const char *m_p;
    const char *m_end;
    QTextCursor m_cursor;

    std::vector<GroupState> m_stack;
    GroupState m_st;
    qsizetype m_overflow = 0;
    int m_ucSkip = 0;
    bool m_ignorableNext = false;
    bool m_stop = false;

    int m_docCodepage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_currentFont = -1;
    std::vector<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorHasComponents = false;

    TextDecoder m_decoder;
    QByteArray m_bytes;
    int m_bytesCodepage = 1252;
    QString m_pending;
    CharState m_pendingFormat;
    bool m_pendingBreak = false;
    qsizetype m_totalChars = 0;
    int m_blocks = 1;
    int m_blockRuns = 0;
    LongWordBreaker m_words;

    CharState m_cachedState;
    QTextCharFormat m_cachedFormat;
    bool m_formatCacheValid = false;
};

} // namespace

bool readInto(const QByteArray &bytes, QTextDocument &document)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF
        && static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF)
        start = 3;
    while (start < size
           && (data[start] == ' ' || data[start] == '\t' || data[start] == '\r' || data[start] == '\n'
               || data[start] == '\f' || data[start] == '\v'))
        ++start;
    static constexpr char kMagic[] = "{\\rtf";
    constexpr qsizetype kMagicLength = sizeof(kMagic) - 1;
    if (size - start < kMagicLength || std::memcmp(data + start, kMagic, kMagicLength) != 0)
        return false;

    const bool undoRedo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    {
        Parser parser(data + start, data + size, document);
        parser.run();
    }
    document.setUndoRedoEnabled(undoRedo);
    return true;
}

} // namespace Rtf
