#pragma once

#include <QString>
#include <QXmlStreamReader>

#include <functional>

class QIODevice;

// Qt's XML reader over one part of a supplied file, with the bounds a supplied file needs: a
// document type declaration (where entities are declared, as in "billion laughs") is refused
// before anything it declares is used, entity expansion is limited anyway, elements nest no
// deeper than SheetLimits::XmlDepthCap, and a malformed document is refused. Each refusal
// raises StoreError naming the file and the part.
class GuardedXml
{
public:
    // `failure` says why the device stopped, when it did (a zip part over its caps).
    GuardedXml(QIODevice *device, QString path, QString part, std::function<QString()> failure = {});

    // The next start or end of an element; false at the end of the document.
    bool next();
    bool isStart() const { return m_xml.isStartElement(); }
    bool isEnd() const { return m_xml.isEndElement(); }
    QStringView name() const { return m_xml.name(); }
    QStringView namespaceUri() const { return m_xml.namespaceUri(); }
    int depth() const { return m_depth; } // of the element just started, the root being 1
    QString attribute(QStringView namespaceUri, QStringView name) const;
    QString attribute(QStringView name) const; // without a namespace
    // Characters met since the last start or end of an element.
    const QString &text() const { return m_text; }
    // Skips to the end of the element just started.
    void skipElement();

private:
    [[noreturn]] void refuse(const QString &reason) const;

    QXmlStreamReader m_xml;
    QString m_path;
    QString m_part;
    std::function<QString()> m_failure;
    QString m_text;
    int m_depth = 0;
};
