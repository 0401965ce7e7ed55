#pragma once

#include "store/views/ResultViews.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// «Беседа по результату»: the follow-up of one result recorded — the talk's date, a decision from
// the fixed list, the date a further examination is due (for that decision only), a note — with
// the records made before shown above it. A record is never changed: a correction is a new one.
class FollowUpDialog : public QDialog
{
    Q_OBJECT
public:
    FollowUpDialog(const QString &folder, const ResultCard &card, const QString &resultUuid, QWidget *parent = nullptr);

    QComboBox *decisionBox() const { return m_decision; }
    QDateEdit *talkDateBox() const { return m_talk; }
    QDateEdit *dueDateBox() const { return m_due; }
    QPlainTextEdit *noteBox() const { return m_note; }
    QLabel *historyLabel() const { return m_history; }
    QPushButton *recordButton() const { return m_record; }

    // Records what the form holds; false (with the reason shown) when it cannot.
    bool record();

private:
    void showHistory();
    void decisionChanged();

    QString m_folder;
    QString m_resultUuid;
    QLabel *m_history;
    QDateEdit *m_talk;
    QComboBox *m_decision;
    QDateEdit *m_due;
    QPlainTextEdit *m_note;
    QPushButton *m_record;
};
