#pragma once

#include "store/transfer/ResultFilter.h"
#include "store/views/AttentionViews.h"

#include <QList>
#include <QWidget>

class QComboBox;
class ResultChoiceBar;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The psychologist's follow-up lists: «Требуют внимания» (results that need attention and have no
// follow-up yet, with why, newest first) and «К повторному обследованию» (persons whose further
// examination is due, with the days overdue), filtered by unit and dates like the summary. A row
// opens the result's profile with the person's history, or the follow-up form.
class FollowUpWindow : public QWidget
{
    Q_OBJECT
public:
    enum List { Attention = 0, Due = 1 };

    explicit FollowUpWindow(const QString &folder, QWidget *parent = nullptr);

    // Lists the units anew and shows the window on `list`.
    void showList(List list);
    // Reads both lists anew for the present choice.
    void refresh();
    ResultFilter choice() const;

    QTabWidget *tabs() const { return m_tabs; }
    QTableWidget *attentionTable() const { return m_attentionTable; }
    QTableWidget *dueTable() const { return m_dueTable; }
    QComboBox *unitBox() const;
    QPushButton *talkButton() const { return m_talk; }
    QPushButton *profileButton() const { return m_profile; }
    QLabel *attentionCount() const { return m_attentionCount; }

    // The follow-up form of the chosen row (tests answer it).
    void openTalk();
    void openProfile();

    // How many rows a list shows at most.
    static constexpr int ShownAtMost = 1000;

private:
    struct Row
    {
        ResultCard card;
        QString uuid;
    };
    std::optional<Row> chosenRow() const;
    void fillAttention(const QList<AttentionEntry> &entries, qint64 total);
    void fillDue(const QList<DueEntry> &entries);

    QString m_folder;
    ResultChoiceBar *m_choice;
    QTabWidget *m_tabs;
    QTableWidget *m_attentionTable;
    QTableWidget *m_dueTable;
    QLabel *m_attentionCount;
    QPushButton *m_talk;
    QPushButton *m_profile;
    QList<Row> m_attentionRows;
    QList<Row> m_dueRows;
};
