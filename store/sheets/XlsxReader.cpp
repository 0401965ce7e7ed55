/*
 * Turns one worksheet of an XLSX package into a Sheet by following relationships: from the package
 * root to the workbook, and from there to the shared strings and the chosen sheet. The parts come
 * from one archive that keeps a single part open, so each is read to its end before the next is
 * opened. Shared strings are loaded before the worksheet, because cells cite them by index. One
 * SheetBuilder collects the rows, cells and merges and raises the refusals made here.
 */
#include "store/sheets/XlsxReader.h"

#include "store/sheets/CellText.h"
#include "store/sheets/GuardedXml.h"
#include "store/sheets/SheetBuilder.h"
#include "store/sheets/ZipArchive.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

namespace XlsxReader {
namespace {

// Owns the archive that all the part readers draw from. The readers made by xml() capture this
// object's address, so it must outlive them and stay where it is.
class Workbook
{
public:
    Workbook(const QByteArray &content, const QString &path)
        : m_zip(content, path), m_path(path)
    {
    }

    // Opening a part closes the one opened before, so a GuardedXml from an earlier call must not
    // be read after this one. The callback gives access to the archive's own reason when unpacking
    // stops.
    GuardedXml xml(const QString &part)
    {
        QIODevice *device = m_zip.open(part);
        return GuardedXml(device, m_path, part, [this] { return m_zip.failure(); });
    }

    bool has(const QString &part) const { return m_zip.has(part); }
    const QString &path() const { return m_path; }

private:
    ZipArchive m_zip;
    QString m_path;
};

// A relationship's target as a part name: relative to the folder of the part that names it.
QString resolve(const QString &folder, const QString &target)
{
    // A leading slash counts from the package root, while names in the archive have none:
    // "/xl/workbook.xml" becomes "xl/workbook.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    // In the folder "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../a.xml"
    // gives "a.xml".
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// The relations of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels"; an empty part stands for
// the package itself and gives "_rels/.rels".
QString relationsOf(const QString &part)
{
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + name + QStringLiteral(".rels");
}

struct Relation
{
    QString type; // the last word of its type: "worksheet", "sharedStrings", "officeDocument"
    QString target;
};

// The result is keyed by Id, the value by which other parts refer to a relation; a repeated Id
// keeps its last entry. A part without a relations file yields an empty hash, which callers meet
// with a fallback or a refusal.
QHash<QString, Relation> readRelations(Workbook &book, const QString &part)
{
    QHash<QString, Relation> relations;
    const QString file = relationsOf(part);
    if (!book.has(file))
        return relations;
    GuardedXml xml = book.xml(file);
    const QString folder = folderOf(part);
    while (xml.next()) {
        if (!xml.isStart() || xml.name() != QLatin1String("Relationship"))
            continue;
        // An external target is an address outside the package, so it must not be resolved to a
        // part name.
        if (xml.attribute(u"TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        const QString type = xml.attribute(u"Type");
        // Type is a long URI whose beginning differs between transitional and strict files; the
        // word after the last slash is the same in both. Without a slash, lastIndexOf gives -1 and
        // the whole text is kept.
        relations.insert(xml.attribute(u"Id"), {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1), resolve(folder, xml.attribute(u"Target"))});
    }
    return relations;
}

// Falls back to the customary name when the root relations are absent or name no workbook; if that
// part is missing too, opening it raises the refusal.
QString workbookPart(Workbook &book)
{
    for (const Relation &relation : readRelations(book, QString()))
        if (relation.type == QLatin1String("officeDocument"))
            return relation.target;
    return QStringLiteral("xl/workbook.xml");
}

QString idAttribute(const GuardedXml &xml)
{
    // r:id, whatever prefix the relationships' namespace has (transitional or strict).
    QString id = xml.attribute(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", u"id");
    if (id.isEmpty())
        id = xml.attribute(u"http://purl.oclc.org/ooxml/officeDocument/relationships", u"id");
    return id;
}

// One <sheet> of the workbook. Its place in the list is the index callers ask for; `relation` is
// the Id that leads to the worksheet part.
struct SheetEntry
{
    QString name;
    QString relation;
};

QList<SheetEntry> readSheets(Workbook &book, const QString &part)
{
    QList<SheetEntry> sheets;
    GuardedXml xml = book.xml(part);
    while (xml.next())
        if (xml.isStart() && xml.name() == QLatin1String("sheet"))
            sheets.append({xml.attribute(u"name"), idAttribute(xml)});
    return sheets;
}

// A text as the format stores it, with each character XML cannot hold (a carriage return, say)
// written as _xHHHH_ (and a literal "_x" before four hex digits as _x005F_x…).
QString unescaped(const QString &stored)
{
    if (!stored.contains(QLatin1String("_x")))
        return stored;
    // Static, so that the pattern is compiled once and not for each string.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString text;
    qsizetype from = 0;
    for (auto match = escape.globalMatch(stored); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        text += QStringView(stored).mid(from, found.capturedStart() - from);
        // "_x000D_" becomes a carriage return. Matching resumes after the found escape, so
        // "_x005F_x000D_" yields "_" followed by the plain "x000D_" and is not decoded twice. Four
        // hex digits fit 16 bits, so the conversion cannot overflow.
        text += QChar(static_cast<char16_t>(found.captured(1).toUShort(nullptr, 16)));
        from = found.capturedEnd();
    }
    text += QStringView(stored).mid(from);
    return text;
}

// The text of a string item (<si> or <is>): its <t>, or the <t> of each run; phonetic hints
// (<rPh>) are not part of the text.
QString readStringItem(GuardedXml &xml)
{
    // The reader must stand on the item's start tag: this depth tells the item's own end tag from
    // those nested in it. On return the reader is on that end tag, and the caller's loop goes on
    // from there.
    const int depth = xml.depth();
    QString text;
    while (xml.next()) {
        if (xml.isStart() && xml.name() == QLatin1String("rPh")) {
            // Skipped whole, since a hint has a <t> of its own that would otherwise join the text.
            xml.skipElement();
            continue;
        }
        // Runs are joined without a separator: "Ива" and "нов" give "Иванов".
        if (xml.isEnd() && xml.name() == QLatin1String("t"))
            text += unescaped(xml.text());
        if (xml.isEnd() && xml.depth() == depth)
            break;
    }
    return text;
}

// A string's position is the number cells cite, so empty items are kept as well. Without the part
// the list is empty, and a cell that cites a string is then refused in textOf().
QStringList readSharedStrings(Workbook &book, const QString &part, SheetBuilder &limits)
{
    QStringList strings;
    if (part.isEmpty() || !book.has(part))
        return strings;
    GuardedXml xml = book.xml(part);
    qint64 characters = 0;
    while (xml.next()) {
        if (!xml.isStart() || xml.name() != QLatin1String("si"))
            continue;
        strings.append(readStringItem(xml));
        characters += strings.constLast().size();
        // Tested after each item, so a huge table is stopped while it grows and not once it is all
        // in memory.
        if (strings.size() > SheetLimits::CellCap || characters > SheetLimits::TextCap)
            limits.refuse(QStringLiteral("в нём слишком много текста (общих строк)"));
    }
    return strings;
}

// Walks a worksheet's XML and feeds the builder. It keeps references, so the reader, the strings
// and the builder must outlive it. m_row and m_column hold the last place met, from which
// unnumbered rows and cells are counted on.
class SheetPart
{
public:
    SheetPart(GuardedXml &xml, const QStringList &shared, SheetBuilder &builder)
        : m_xml(xml), m_shared(shared), m_builder(builder)
    {
    }

    // readRow() consumes a row up to its end tag, so this loop meets only what lies outside rows.
    void read()
    {
        while (m_xml.next()) {
            if (!m_xml.isStart())
                continue;
            if (m_xml.name() == QLatin1String("row"))
                readRow();
            else if (m_xml.name() == QLatin1String("mergeCell"))
                readMerge(m_xml.attribute(u"ref"));
        }
    }

private:
    void readRow()
    {
        const QString number = m_xml.attribute(u"r");
        bool ok = false;
        const qint64 row = number.toLongLong(&ok);
        // The row number is optional: after row 5 an unnumbered row is 6, and the first one is 1.
        m_row = ok ? row : m_row + 1;
        // One before column 0, so that a first cell without a reference lands in column 0.
        m_column = -1;
        m_builder.beginRow(m_row);
        const int depth = m_xml.depth();
        while (m_xml.next()) {
            if (m_xml.isStart() && m_xml.name() == QLatin1String("c"))
                readCell();
            else if (m_xml.isEnd() && m_xml.depth() == depth)
                break;
        }
        m_builder.endRow();
    }

    void readCell()
    {
        // The default place is next to the previous cell; a reference, when present, replaces it,
        // so gaps between cells are kept.
        qint64 column = m_column + 1;
        qint64 row = 0;
        const QString reference = m_xml.attribute(u"r");
        if (!reference.isEmpty() && !CellText::parseReference(reference, column, row))
            m_builder.refuse(QStringLiteral("ссылка на ячейку «%1» не понятна").arg(reference));
        m_column = column;
        const QString type = m_xml.attribute(u"t");
        const int depth = m_xml.depth();
        QString value;
        QString inlineText;
        // A formula's <f> is passed over and its cached <v> taken. readStringItem() stops at the
        // end of <is>, which leaves the cell's own end tag for this loop.
        while (m_xml.next()) {
            if (m_xml.isStart() && m_xml.name() == QLatin1String("is"))
                inlineText = readStringItem(m_xml);
            else if (m_xml.isEnd() && m_xml.name() == QLatin1String("v"))
                value = m_xml.text();
            else if (m_xml.isEnd() && m_xml.depth() == depth)
                break;
        }
        m_builder.addCell(column, textOf(type, value, inlineText));
    }

    QString textOf(const QString &type, const QString &value, const QString &inlineText) const
    {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            // An empty or non-numeric value fails the conversion and is refused like an index past
            // the end; a blank cell would hide the loss.
            if (!ok || index < 0 || index >= m_shared.size())
                m_builder.refuse(QStringLiteral("ячейка ссылается на общую строку %1, которой нет").arg(value));
            return m_shared[index];
        }
        if (type == QLatin1String("inlineStr"))
            return inlineText;
        // A formula's text, an error such as #DIV/0! and an ISO date are already readable, so they
        // are kept as stored.
        if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d"))
            return value;
        if (type == QLatin1String("b"))
            return value == QLatin1String("1") ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
        return CellText::number(value);
    }

    // A merge that cannot be used is dropped without a refusal, unlike a bad cell reference: the
    // cells' own texts are read regardless. "A1:B1" becomes top 1, left 0, bottom 1, right 1.
    void readMerge(const QString &reference)
    {
        const QStringList corners = reference.split(QLatin1Char(':'));
        if (corners.size() != 2)
            return;
        qint64 left = 0, top = 0, right = 0, bottom = 0;
        if (!CellText::parseReference(corners[0], left, top) || !CellText::parseReference(corners[1], right, bottom))
            return;
        // Rows count from 1 and columns from 0, so a row equal to its cap is still inside and a
        // column equal to its cap is not. The narrowing to int below relies on this test.
        if (top > SheetLimits::RowCap || bottom > SheetLimits::RowCap || left >= SheetLimits::ColumnCap || right >= SheetLimits::ColumnCap)
            return;
        m_builder.addMerge({static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right)});
    }

    GuardedXml &m_xml;
    const QStringList &m_shared;
    SheetBuilder &m_builder;
    qint64 m_row = 0;
    qint64 m_column = -1;
};

} // namespace

Sheet read(const QByteArray &content, const QString &path, int sheet)
{
    Workbook book(content, path);
    SheetBuilder builder(path);
    const QString workbook = workbookPart(book);
    const QList<SheetEntry> sheets = readSheets(book, workbook);
    QStringList names;
    for (const SheetEntry &entry : sheets)
        names << entry.name;
    if (sheets.isEmpty())
        builder.refuse(QStringLiteral("в книге нет ни одного листа"));
    if (sheet < 0 || sheet >= sheets.size())
        builder.refuse(QStringLiteral("в книге листов: %1, листа %2 в ней нет").arg(sheets.size()).arg(sheet + 1));
    // The same relations serve both the shared strings, found by type, and the worksheet, found by
    // Id.
    const QHash<QString, Relation> relations = readRelations(book, workbook);
    QString sharedPart;
    for (const Relation &relation : relations)
        if (relation.type == QLatin1String("sharedStrings"))
            sharedPart = relation.target;
    // A workbook may hold the strings without naming them in its relations; then the customary
    // part name is tried.
    if (sharedPart.isEmpty() && book.has(QStringLiteral("xl/sharedStrings.xml")))
        sharedPart = QStringLiteral("xl/sharedStrings.xml");
    const QStringList shared = readSharedStrings(book, sharedPart, builder);
    const auto target = relations.constFind(sheets[sheet].relation);
    // The sheet is listed in the workbook, but its Id is empty, unknown or belongs to an external
    // target.
    if (target == relations.constEnd())
        builder.refuse(QStringLiteral("в книге не найден лист «%1»").arg(sheets[sheet].name));
    GuardedXml xml = book.xml(target->target);
    SheetPart(xml, shared, builder).read();
    return builder.take(names, sheet);
}

} // namespace XlsxReader
