#pragma once

#include "report/guide/GuideDocument.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The user's guide, read from its folder and shown with Qt's own Markdown: the contents on the
// left, the text with its pictures on the right (links between sections move inside it, nothing
// is fetched from outside), a search field that finds the next or the previous place and marks
// every one, and «Сохранить руководство в PDF…». One window for the whole run.
class GuideWindow : public QWidget
{
    Q_OBJECT
public:
    // `folder` is where the chapters are; empty when the guide was not found (the window then says
    // where it looked, `searched`).
    explicit GuideWindow(const QString &folder, const QStringList &searched = {}, QWidget *parent = nullptr);
    ~GuideWindow() override;

    // Shows the section with `anchor` at the top (the guide's beginning when it has none).
    void showSection(const QString &anchor);
    // The anchor last shown; empty for the beginning.
    const QString &shownSection() const { return m_shownSection; }
    const GuideDocument &guide() const { return *m_guide; }

    // Asked before the PDF is written (saving opens a file dialog, which an examinee must not
    // reach); saving goes on only when it gives true. Without one it always does.
    void setSaveGate(std::function<bool()> gate) { m_saveGate = std::move(gate); }

    // Finds the search field's text after (or before) the cursor, from the other end when none is
    // left; false when the text is nowhere.
    bool findNext();
    bool findPrevious();
    void savePdf();

    QTextBrowser *Browser = nullptr;
    QTreeWidget *Contents = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *PreviousButton = nullptr;
    QLabel *SearchState = nullptr;
    QPushButton *PdfButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;


private:
    void buildContents();
    void markEveryMatch();
    bool find(bool backward);
    void contentsClicked(QTreeWidgetItem *item);

    std::unique_ptr<GuideDocument> m_guide;
    std::function<bool()> m_saveGate;
    QString m_shownSection;
};
