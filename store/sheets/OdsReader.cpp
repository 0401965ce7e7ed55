/*
 * Streams content.xml once, collecting the name of each table and passing the cells of the chosen
 * one to a SheetBuilder. Each read method is entered on its element's start tag and returns on the
 * matching end tag, found by depth, so the caller's loop carries on with the next sibling.
 * Attributes have to be read before the reader moves on to the content. Whether the wanted sheet
 * exists is known only after the whole part has been read.
 */
#include "store/sheets/OdsReader.h"

#include "store/sheets/CellText.h"
#include "store/sheets/GuardedXml.h"
#include "store/sheets/SheetBuilder.h"
#include "store/sheets/ZipArchive.h"

namespace OdsReader {
namespace {

const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A count attribute (repeated, spanned): 1 when absent or not a positive number.
qint64 countOf(const QString &text)
{
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    return ok && count > 0 ? count : 1;
}

class Content
{
public:
    Content(GuardedXml &xml, SheetBuilder &builder, int chosen)
        : m_xml(xml), m_builder(builder), m_chosen(chosen)
    {
    }

    void read()
    {
        while (m_xml.next()) {
            if (!m_xml.isStart() || m_xml.namespaceUri() != TableNs || m_xml.name() != QLatin1String("table"))
                continue;
            m_names << m_xml.attribute(TableNs, u"name");
            // The name just added has the index of this table, counted from 0. Other tables are
            // skipped but still named, as the result lists all of them.
            if (m_names.size() - 1 == m_chosen)
                readTable();
            else
                m_xml.skipElement();
        }
    }

    const QStringList &names() const { return m_names; }

private:
    bool isTable(QLatin1String name) const { return m_xml.namespaceUri() == TableNs && m_xml.name() == name; }

    void readTable()
    {
        // Rows are matched at any level below the table, so those wrapped in header or group
        // elements are found as well.
        const int depth = m_xml.depth();
        while (m_xml.next()) {
            if (m_xml.isStart() && isTable(QLatin1String("table-row")))
                readRow();
            else if (m_xml.isStart() && (isTable(QLatin1String("shapes")) || isTable(QLatin1String("named-expressions"))))
                m_xml.skipElement();
            else if (m_xml.isEnd() && m_xml.depth() == depth)
                return;
        }
    }

    void readRow()
    {
        const qint64 repeat = countOf(m_xml.attribute(TableNs, u"number-rows-repeated"));
        const qint64 number = m_nextRow;
        // Advanced before any return, so a skipped row still takes up its numbers: row 1 repeated
        // 3 times makes the next one row 4.
        m_nextRow += repeat;
        if (number > SheetLimits::RowCap) {
            m_xml.skipElement(); // rows past the last a sheet can hold are its unused rest
            return;
        }
        m_builder.beginRow(number);
        m_column = 0;
        const int depth = m_xml.depth();
        while (m_xml.next()) {
            // A cell covered by a merge still occupies its column; ignoring it would shift the
            // rest of the row to the left.
            if (m_xml.isStart() && (isTable(QLatin1String("table-cell")) || isTable(QLatin1String("covered-table-cell"))))
                readCell(number);
            else if (m_xml.isEnd() && m_xml.depth() == depth)
                break;
        }
        // The repeat is cut at the last row of a sheet: row 1048570 repeated 100 times is kept 7
        // times, since the builder refuses a filled row beyond the limit.
        m_builder.endRow(std::min<qint64>(repeat, SheetLimits::RowCap - number + 1));
    }

    void readCell(qint64 row)
    {
        const qint64 repeat = countOf(m_xml.attribute(TableNs, u"number-columns-repeated"));
        const qint64 column = m_column;
        // Empty cells move the column on too, though nothing is stored for them.
        m_column += repeat;
        const qint64 across = countOf(m_xml.attribute(TableNs, u"number-columns-spanned"));
        const qint64 down = countOf(m_xml.attribute(TableNs, u"number-rows-spanned"));
        // Comes after the attributes above, because it leaves the reader on the cell's end tag.
        const QString text = cellText();
        if (text.isEmpty())
            return;
        m_builder.addCell(column, text, repeat);
        // A cell at row 2, column 1 spanning 3 columns and 2 rows gives top 2, left 1, bottom 3,
        // right 3. Spans reaching past the sheet are clipped to its edge, and addCell() has
        // already refused a column outside it.
        if (across > 1 || down > 1)
            m_builder.addMerge({static_cast<int>(row), static_cast<int>(column),
                                static_cast<int>(std::min<qint64>(row + down - 1, SheetLimits::RowCap)),
                                static_cast<int>(std::min<qint64>(column + across - 1, SheetLimits::ColumnCap - 1))});
    }

    // What the cell holds, read to its end: a number by its value, anything else by its
    // paragraphs, one line each.
    QString cellText()
    {
        // Only numbers and dates have a value taken from attributes; other types, such as strings
        // and booleans, use the text shown in the cell.
        const QString type = m_xml.attribute(OfficeNs, u"value-type");
        QString value;
        if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
            value = CellText::number(m_xml.attribute(OfficeNs, u"value"));
        else if (type == QLatin1String("date"))
            value = m_xml.attribute(OfficeNs, u"date-value");
        QStringList paragraphs;
        const int depth = m_xml.depth();
        while (m_xml.next()) {
            if (m_xml.isStart() && m_xml.namespaceUri() == TextNs && m_xml.name() == QLatin1String("p"))
                paragraphs << paragraph();
            else if (m_xml.isStart())
                m_xml.skipElement(); // an annotation, a drawing
            else if (m_xml.isEnd() && m_xml.depth() == depth)
                break;
        }
        // The paragraphs also stand in when a number or date carries no value attribute.
        return value.isEmpty() ? paragraphs.join(QLatin1Char('\n')) : value;
    }

    QString paragraph()
    {
        QString text;
        const int depth = m_xml.depth();
        while (m_xml.next()) {
            // text() holds what came before the tag just reached, so it is added ahead of what the
            // tag itself stands for: a, an "s" with a count of 2, then b gives a, two spaces, b.
            // Spans and links need no case of their own: the loop walks into them and keeps their
            // text.
            text += m_xml.text();
            if (m_xml.isStart() && m_xml.namespaceUri() == TextNs) {
                if (m_xml.name() == QLatin1String("s"))
                    text += QString(static_cast<qsizetype>(std::min<qint64>(countOf(m_xml.attribute(TextNs, u"c")), 1000)), QLatin1Char(' '));
                else if (m_xml.name() == QLatin1String("tab"))
                    text += QLatin1Char('\t');
                else if (m_xml.name() == QLatin1String("line-break"))
                    text += QLatin1Char('\n');
                else if (m_xml.name() == QLatin1String("note"))
                    m_xml.skipElement();
            } else if (m_xml.isStart() && m_xml.namespaceUri() == OfficeNs) {
                m_xml.skipElement(); // an annotation
            } else if (m_xml.isEnd() && m_xml.depth() == depth) {
                break;
            }
        }
        return text;
    }

    GuardedXml &m_xml;
    SheetBuilder &m_builder;
    int m_chosen;
    QStringList m_names;
    // Rows count from 1 and columns from 0, as the builder expects. Both are 64-bit because
    // repeats are added before any bound is checked.
    qint64 m_nextRow = 1;
    qint64 m_column = 0;
};

} // namespace

Sheet read(const QByteArray &content, const QString &path, int sheet)
{
    ZipArchive zip(content, path);
    SheetBuilder builder(path);
    const QString part = QStringLiteral("content.xml");
    // The callback refers to zip, which therefore has to outlive the XML reader.
    GuardedXml xml(zip.open(part), path, part, [&zip] { return zip.failure(); });
    Content reader(xml, builder, sheet);
    reader.read();
    if (reader.names().isEmpty())
        builder.refuse(QStringLiteral("в нём нет ни одного листа"));
    // The message counts sheets from 1, hence the added one.
    if (sheet < 0 || sheet >= reader.names().size())
        builder.refuse(QStringLiteral("в книге листов: %1, листа %2 в ней нет").arg(reader.names().size()).arg(sheet + 1));
    return builder.take(reader.names(), sheet);
}

} // namespace OdsReader
