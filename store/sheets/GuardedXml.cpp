/*
 * Pulls tokens from Qt's stream reader and reduces them to element starts and ends, gathering the
 * characters between them and keeping the nesting depth. Callers loop on next() and ask about the
 * current element before moving on, since each call replaces both the element and the text.
 * Everything unacceptable ends in refuse(), which throws, so a false from next() means a document
 * read to its proper end.
 */
#include "store/sheets/GuardedXml.h"

#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"
#include "store/sheets/Sheet.h"

#include <functional>

GuardedXml::GuardedXml(QIODevice *device, QString path, QString part, std::function<QString()> failure)
    : m_xml(device), m_path(std::move(path)), m_part(std::move(part)), m_failure(std::move(failure))
{
    m_xml.setNamespaceProcessing(true);
    m_xml.setEntityExpansionLimit(1024);
}

void GuardedXml::refuse(const QString &reason) const
{
    throw StoreError(BoundedFile::refusal(m_path, reason));
}

bool GuardedXml::next()
{
    // The depth drops only on leaving an end tag, so a start and its matching end report the same
    // depth(). Callers rely on this to recognise the end of their element.
    if (m_xml.isEndElement())
        --m_depth;
    m_text.resize(0); // keeps its room for the next text
    for (;;) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++m_depth > SheetLimits::XmlDepthCap)
                refuse(QStringLiteral("в части «%1» элементы вложены глубже %2 уровней").arg(m_part).arg(SheetLimits::XmlDepthCap));
            return true;
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::Characters:
            // The bound applies to one run of text between two tags; the sum over the file is not
            // kept here.
            if (m_text.size() + m_xml.text().size() > SheetLimits::TextCap)
                refuse(QStringLiteral("в части «%1» слишком длинный текст").arg(m_part));
            m_text += m_xml.text();
            break;
        case QXmlStreamReader::DTD:
            refuse(QStringLiteral("в части «%1» есть объявление типа документа (DTD); такие файлы не принимаются").arg(m_part));
        case QXmlStreamReader::EntityReference:
            refuse(QStringLiteral("в части «%1» есть ссылка на неизвестную сущность «%2»").arg(m_part, m_xml.name().toString()));
        case QXmlStreamReader::EndDocument:
            return false;
        case QXmlStreamReader::Invalid: {
            // Asked first, because a device that stopped early looks to the parser like a
            // truncated document, and the message should give the real cause.
            const QString stopped = m_failure ? m_failure() : QString();
            if (!stopped.isEmpty())
                refuse(stopped);
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                refuse(QStringLiteral("часть «%1» обрывается, не дойдя до конца").arg(m_part));
            refuse(QStringLiteral("часть «%1» — не правильный XML (строка %2, знак %3)")
                       .arg(m_part)
                       .arg(m_xml.lineNumber())
                       .arg(m_xml.columnNumber()));
        }
        // Comments and processing instructions are passed over, and text on either side of them
        // joins into one run.
        default:
            break;
        }
    }
}

QString GuardedXml::attribute(QStringView namespaceUri, QStringView name) const
{
    for (const QXmlStreamAttribute &attribute : m_xml.attributes())
        if (attribute.name() == name && attribute.namespaceUri() == namespaceUri)
            return attribute.value().toString();
    return {};
}

// An unprefixed attribute belongs to no namespace, even when its element is in a default one.
QString GuardedXml::attribute(QStringView name) const
{
    for (const QXmlStreamAttribute &attribute : m_xml.attributes())
        if (attribute.name() == name && attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    return {};
}

void GuardedXml::skipElement()
{
    // Must be called on a start tag. Nested elements end at greater depths, so even children of
    // the same name cannot stop the loop early; it leaves the reader on the element's own end tag.
    const int depth = m_depth;
    while (next())
        if (isEnd() && m_depth == depth)
            return;
}
