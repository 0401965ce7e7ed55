#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

// One heading of the guide and the names a link reaches it by: its GitHub-style name (the
// heading's words in lower case joined by hyphens), the name an `<a id="…"></a>` line right
// before it gives, and for a chapter's first heading the chapter file's name ("30-examination").
struct GuideHeading
{
    int level = 0;
    QString text;
    QStringList anchors;
};

// The user's guide: every chapter of a guide folder, in order, as one Markdown text (a link to
// another chapter's file, "30-examination.md#…", becomes a link inside the one document), and
// that text made into a QTextDocument with its pictures and the headings' anchors; and the whole
// of it as one A4 PDF with text as text.
class GuideDocument
{
public:
    explicit GuideDocument(const QString &folder);

    const QString &folder() const { return m_folder; }
    const QString &markdown() const { return m_markdown; }
    const QList<GuideHeading> &headings() const { return m_headings; }
    // What could not be read: a chapter, or a picture a chapter shows. Empty when all was.
    const QStringList &problems() const { return m_problems; }
    bool isEmpty() const { return m_markdown.isEmpty(); }
    bool hasAnchor(const QString &anchor) const;

    // `document` made the guide: GitHub's Markdown, the pictures at most `pictureWidth` wide,
    // every heading carrying its anchors, and every chapter but the first on a new page.
    void fill(QTextDocument &document, int pictureWidth = MaxPictureWidth) const;

    // The whole guide as one A4 PDF, its title and creator set; written under a temporary name
    // and renamed when complete. Raises StoreError when the file cannot be written.
    void writePdf(const QString &file) const;

    static constexpr int MaxPictureWidth = 640;    // on the screen
    static constexpr int MaxPrintedPictureWidth = 500; // on an A4 page within its margins
    static const QString Title;

    // A heading's GitHub-style anchor.
    static QString anchorOf(const QString &headingText);

private:
    void readChapter(const QString &file);
    void addPictures(QTextDocument &document) const;

    QString m_folder;
    QString m_markdown;
    QList<GuideHeading> m_headings;
    QStringList m_pictures; // the relative paths the chapters show
    QStringList m_problems;
};
