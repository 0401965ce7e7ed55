#pragma once

#include "engine/ExaminationSession.h"
#include "ui/look/FormWindow.h"
#include "ui/windows/UnsavedResultPanel.h"
#include "engine/ResultRecorder.h"

#include <QPlainTextEdit>

#include <QWidget>

#include <functional>
#include <memory>

class QTimer;
class SpeedButton;
class TableCursor;

// The question window: one question at a time, answered "Да" or "Нет" with the mouse only.
// It owns the question cursor and the result cursor, and opens the three tables at start-up.
// The cursors and the examinee card to record with are handed in by the program.
class Form2 : public FormWindow<QWidget>
{
    Q_OBJECT
public:
    // The card of the examinee being examined, read when the result is recorded.
    using CardSource = std::function<ExamineeCard()>;

    Form2(TableCursor &registerCursor, TableCursor &questions, TableCursor &results, CardSource card,
          QWidget *parent = nullptr);
    ~Form2() override;
    void FormCreate();

    TableCursor *Table1 = nullptr; // the question cursor ("Vopros")
    TableCursor *Table2 = nullptr; // the result cursor ("Result")

    QPlainTextEdit *DBMemo1 = nullptr;   // the current question's text
    SpeedButton *SpeedButton1 = nullptr; // "Да"
    SpeedButton *SpeedButton2 = nullptr; // "Нет"

    // The examination in progress (its answer protocol goes into the result record).
    const Examination &examination() const { return m_session->examination(); }
    // Takes up an interrupted examination at its next unanswered question; the next showing of
    // the window continues it instead of starting a new one. Raises when its answers do not fit
    // the questions.
    void continueExamination(const JournalContents &journal);
    // Where the examination stands, handed to `report` after each change once the window has
    // shown what follows (for the group session's console): the examinee never waits for it.
    using ProgressReport = std::function<void(const SeatProgress &)>;
    void setProgressReport(ProgressReport report);

signals:
    // The last question was answered and the result recording tried.
    void examinationFinished();
    // Sent just before examinationFinished when the result is not in the result table: kept
    // to be stored later, or not saved at all.
    void examinationNotStored(const PendingResult &result, UnsavedResultPanel::Fate fate);
    // Sent just before examinationFinished when the result was stored and the result cursor has
    // just read the table again, standing on the new record.
    void examinationStoredAndRead();
    // Closed by the user before the end: the examination was abandoned.
    void closed();

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton1MouseMove();
    void SpeedButton2MouseMove();
    void FormMouseMove() override;
    void FormShow() override;
    void FormClose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void processAnswer();
    void showQuestion();
    void recordResult();

    // Where the examination on this window stands; a close means something only while it is
    // being answered, since the window manager's close message may come late.
    enum class Stage { None, Answering, Recording };

    TableCursor &m_registerCursor;
    CardSource m_card;
    std::unique_ptr<ExaminationSession> m_session;
    bool m_continuing = false;
    Stage m_stage = Stage::None;
    ProgressReport m_report;
    QTimer *m_progressTimer = nullptr; // the progress goes when the event loop is idle again
};
