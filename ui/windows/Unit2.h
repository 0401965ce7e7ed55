#pragma once

#include "engine/BackgroundStore.h"
#include "engine/ExaminationSession.h"
#include "ui/look/FormWindow.h"
#include "ui/windows/UnsavedResultPanel.h"
#include "engine/ResultRecorder.h"
#include "store/base/StoreError.h"

#include <QPlainTextEdit>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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
    // The error the first opening of the tables raised, if it raised one.
    const std::optional<StoreError> &openingError() const { return m_openingError; }
    // Opens the tables still closed; raises as the first opening does.
    void openTables();

    TableCursor *Table1 = nullptr; // the question cursor ("Vopros")
    TableCursor *Table2 = nullptr; // the result cursor ("Result")

    QPlainTextEdit *DBMemo1 = nullptr;   // the current question's text
    SpeedButton *SpeedButton1 = nullptr; // "Да"
    SpeedButton *SpeedButton2 = nullptr; // "Нет"

    // The examination in progress (its answer protocol goes into the result record).
    const Examination &examination() const { return m_session->examination(); }
    // A finished result is being stored off the event loop (another program held the database).
    bool storingInBackground() const;
    // How long that is tried before the result is kept to be stored later (tests shorten it).
    static void setBackgroundPatience(std::chrono::milliseconds patience);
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
    // Sent just before examinationFinished when another program holds the database: the result
    // is being stored off the event loop. One of the two below follows once that is over.
    void examinationBeingStored(const PendingResult &result);
    // The result being stored is in the table now, and the result cursor stands on it.
    void examinationStoredLater(const PendingResult &result);
    // It could not be stored after all: kept to be stored later, or not saved at all (told).
    void examinationNotStoredLater(const PendingResult &result, UnsavedResultPanel::Fate fate);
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
    void tellNotStored(const RecordingOutcome &outcome);
    void storedInBackground(bool stored, qint64 key, const QString &error);

    // Where the examination on this window stands; a close means something only while it is
    // being answered, since the window manager's close message may come late.
    enum class Stage { None, Answering, Recording };

    TableCursor &m_registerCursor;
    CardSource m_card;
    std::unique_ptr<ExaminationSession> m_session;
    BackgroundStore *m_background = nullptr;
    std::unique_ptr<ExamJournal> m_backgroundJournal; // the save points of the result stored off the loop
    bool m_continuing = false;
    std::optional<StoreError> m_openingError;
    Stage m_stage = Stage::None;
    ProgressReport m_report;
    QTimer *m_progressTimer = nullptr; // the progress goes when the event loop is idle again
};
