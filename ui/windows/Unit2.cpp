#include "ui/windows/Unit2.h"

#include "engine/ResultRecorder.h"
#include "engine/ScoreState.h"
#include "store/base/Fields.h"
#include "store/cursor/TableCursor.h"
#include "store/folder/DataFolder.h"
#include "store/keeping/ExamJournal.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/rtf/TextLimits.h"
#include "ui/controls/SpeedButton.h"
#include "ui/look/WindowLook.h"

#include <QDate>
#include <QDir>
#include <QScopeGuard>
#include <QTimer>

namespace {

constexpr int ClientWidth = 531;
constexpr int ClientHeight = 155;

// Far more than any question needs; a longer text is cut so that it cannot hold up the window.
constexpr qsizetype QuestionShownLimit = 20'000;

const QString StoringFailed = QStringLiteral("Ошибка сохоанениия результатов в БД");
const QString ResultKept = QStringLiteral("Результат обследования сохранён и будет записан в базу данных позже.");

// A result neither stored nor kept: said plainly, with the cause and the file that holds the answers.
QString notSavedText(const RecordingOutcome &outcome)
{
    const QString text = QStringLiteral("Результат обследования НЕ сохранён: его не удалось ни записать в базу данных, "
                                        "ни отложить для записи позже.\nПричина: %1\n")
                             .arg(outcome.error.trimmed());
    if (outcome.lastResortFile.isEmpty())
        return text + QStringLiteral("Ответы не удалось записать и в текстовый файл; перепишите заключение вручную.");
    return text + QStringLiteral("Ответы и оценки записаны в текстовый файл «%1».")
                      .arg(QDir::toNativeSeparators(outcome.lastResortFile));
}

const QColor AnswerColour(Qt::blue);
const QColor AnswerHoverColour(Qt::red);
// The system colour of an active window border, behind the question text.
const QColor QuestionBackground(0xb4, 0xb4, 0xb4);

void setCaptionColour(QWidget *button, const QColor &colour)
{
    QPalette palette = button->palette();
    if (palette.color(QPalette::ButtonText) == colour)
        return;
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    button->setPalette(palette);
}

SpeedButton *answerButton(const QString &caption, const char *name, int x, QWidget *parent)
{
    auto *button = new SpeedButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, 120, 120, 29);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(WindowLook::font(13, true));
    setCaptionColour(button, AnswerColour);
    button->setMouseTracking(true);
    return button;
}

} // namespace

Form2::Form2(TableCursor &registerCursor, TableCursor &questions, TableCursor &results, CardSource card,
             QWidget *parent)
    : FormWindow<QWidget>(parent)
    , Table1(&questions)
    , Table2(&results)
    , m_registerCursor(registerCursor)
    , m_card(std::move(card))
{
    WindowLook::setUp(this, QStringLiteral("Выберите наиболее подходящий вам ответ"));
    setFixedSize(ClientWidth, ClientHeight);
    setMouseTracking(true);

    m_session = std::make_unique<ExaminationSession>(*Table1, Scores);
    m_background = new BackgroundStore(this);
    connect(m_background, &BackgroundStore::finished, this, [this](bool stored, qint64 key, const QString &error) {
        Guard::guarded([&] { storedInBackground(stored, key, error); });
    });

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setGeometry(12, 12, 505, 93);
    DBMemo1->setReadOnly(true);
    DBMemo1->setFrameShape(QFrame::NoFrame);
    DBMemo1->setContextMenuPolicy(Qt::NoContextMenu);
    QFont questionFont(QStringLiteral("Courier New"));
    questionFont.setPixelSize(19);
    questionFont.setBold(true);
    DBMemo1->setFont(questionFont);
    QPalette questionPalette = DBMemo1->palette();
    questionPalette.setColor(QPalette::Base, QuestionBackground);
    questionPalette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    DBMemo1->setPalette(questionPalette);

    SpeedButton1 = answerButton(QStringLiteral("Да"), "SpeedButton1", 264, this);
    SpeedButton2 = answerButton(QStringLiteral("Нет"), "SpeedButton2", 400, this);
    SpeedButton1->installEventFilter(this);
    SpeedButton2->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, &Form2::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Form2::SpeedButton2Click);

    WindowLook::centreOnScreen(this);
}

// A change not yet handed on goes now.
Form2::~Form2()
{
    if (m_progressTimer && m_progressTimer->isActive() && m_report)
        m_report(m_session->progress());
}

void Form2::setProgressReport(ProgressReport report)
{
    m_report = std::move(report);
    if (!m_progressTimer) {
        m_progressTimer = new QTimer(this);
        m_progressTimer->setSingleShot(true);
        m_progressTimer->setInterval(0);
        connect(m_progressTimer, &QTimer::timeout, this, [this] {
            Guard::guarded([this] {
                if (m_report)
                    m_report(m_session->progress());
            });
        });
    }
    m_session->setProgressObserver([timer = m_progressTimer] {
        if (!timer->isActive())
            timer->start();
    });
}

// Opens the three tables of the data folder in their fixed order; the first failure stops the
// sequence and is reported by the caller.
void Form2::FormCreate()
{
    m_openingError.reset();
    try {
        openTables();
    } catch (const StoreError &error) {
        m_openingError = error;
        throw;
    }
}

// Opens the tables not open yet (all of them at start-up; those a lock or a lost server kept
// closed, later) and stores the results kept for this database meanwhile.
void Form2::openTables()
{
    const QString folder = DataFolder::path();
    const QList<TableCursor *> tables{&m_registerCursor, Table1, Table2};
    for (TableCursor *table : tables)
        table->setLocation(folder);
    TableCursor::openTogether(tables);
    QStringList notices; // results kept for this database when they could not be stored
    ResultOutbox::standard().deliverTo(*Table2, &notices);
    for (const QString &notice : notices)
        MessageBoxes::showPlain(notice);
}

// ---------------------------------------------------------------- events

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == SpeedButton1)
            SpeedButton1MouseMove();
        else if (watched == SpeedButton2)
            SpeedButton2MouseMove();
    }
    return FormWindow<QWidget>::eventFilter(watched, event);
}

void Form2::continueExamination(const JournalContents &journal)
{
    m_continuing = false;
    m_session->resume(journal);
    m_continuing = true;
}

// Every showing starts a fresh examination (the scores reset, the questions read, the first one
// shown), or continues the interrupted one it was given at its next unanswered question.
void Form2::FormShow()
{
    DBMemo1->clear();
    m_stage = Stage::Answering;
    if (std::exchange(m_continuing, false)) {
        showQuestion();
        if (m_session->examination().isFinished())
            recordResult(); // the interruption came after the last answer
        return;
    }
    QString warning;
    try {
        warning = m_session->begin(m_card(), DatabaseRef::current());
    } catch (...) {
        showQuestion();
        throw;
    }
    showQuestion();
    if (!warning.isEmpty())
        MessageBoxes::showPlain(warning);
}

void Form2::showQuestion()
{
    DBMemo1->setPlainText(Rtf::displayablePlainText(m_session->examination().questionText(), QuestionShownLimit));
}

// Closed by the user while answering: before the last answer the examination is abandoned
// (nothing stored, its save points gone) and the start window shows again; after it, the complete
// examination is recorded and leads on to the results. A close that arrives while the result is
// being recorded, or after that (the window manager's message may come late, behind a slow save),
// changes nothing: the recording leads on.
void Form2::FormClose()
{
    if (m_stage != Stage::Answering)
        return;
    if (m_session->examination().isFinished()) {
        recordResult();
        return;
    }
    m_session->abandon();
    m_stage = Stage::None;
    emit closed();
}

void Form2::SpeedButton1Click()
{
    Guard::guarded([&] {
        AnswerFlag = ScoringKey::Answer::Yes;
        processAnswer();
    });
}

void Form2::SpeedButton2Click()
{
    Guard::guarded([&] {
        AnswerFlag = ScoringKey::Answer::No;
        processAnswer();
    });
}

// The answer is on disk and counted before the next question is shown; when that fails, the
// same question stays.
void Form2::processAnswer()
{
    const Examination::Step step = m_session->answer(AnswerFlag);
    showQuestion();
    if (step == Examination::Step::Finished)
        recordResult();
}

namespace {

// Whether the cursor stands on the result with this identifier: it read the table again when it
// stored it. A result found stored already (an examination continued after a crash) leaves it
// where it stood.
bool standsOn(const TableCursor &results, const QString &uuid)
{
    return results.isOpen() && results.state() == TableCursor::State::Browse && results.fieldIndex(ResultField::Uuid) >= 0
           && !results.eof() && results.fieldText(ResultField::Uuid) == uuid;
}

} // namespace

// How long a result is tried off the event loop while another program holds the database, before
// it is kept to be stored later.
std::chrono::milliseconds BackgroundPatience{30'000};

void Form2::setBackgroundPatience(std::chrono::milliseconds patience)
{
    BackgroundPatience = patience;
}

// The finished examination is stored with the card; whatever happens, the program then leads
// on to the results. Its save points go once the result is stored or kept. A database another
// program holds is not waited for here: the result is stored off the event loop meanwhile.
void Form2::recordResult()
{
    m_stage = Stage::Recording;
    const auto recorded = qScopeGuard([this] { m_stage = Stage::None; });
    // One store off the loop at a time: another result finished meanwhile waits as it always did.
    const bool alreadyStoring = storingInBackground();
    const RecordingOutcome outcome = alreadyStoring ? ResultRecorder::record(*Table2, ResultOutbox::standard(), m_session->result())
                                                    : ResultRecorder::recordWithoutWaiting(*Table2, ResultOutbox::standard(),
                                                                                           m_session->result());
    if (outcome.held) {
        m_background->start(Table2->sqliteFile(), outcome.result, BackgroundPatience);
        m_backgroundJournal = m_session->handOver();
        // Meanwhile the windows' reads do not wait for the lock either.
        Table2->setLockWait(std::chrono::milliseconds(0));
        emit examinationBeingStored(outcome.result);
        emit examinationFinished();
        return;
    }
    m_session->recorded(outcome);
    tellNotStored(outcome);
    if (!outcome.stored)
        emit examinationNotStored(outcome.result, outcome.kept ? UnsavedResultPanel::Fate::KeptForLater
                                                              : UnsavedResultPanel::Fate::NotSaved);
    else if (standsOn(*Table2, outcome.result.uuid))
        emit examinationStoredAndRead();
    emit examinationFinished();
}

// The boxes of a result that was not stored: kept for later, or not saved at all.
void Form2::tellNotStored(const RecordingOutcome &outcome)
{
    for (const QString &notice : outcome.notices)
        MessageBoxes::showPlain(notice);
    if (!outcome.stored && outcome.kept) {
        MessageBoxes::showPlain(StoringFailed + QStringLiteral("\nПричина: ") + outcome.error.trimmed());
        MessageBoxes::showPlain(ResultKept);
    } else if (!outcome.stored) {
        MessageBoxes::showStop(notSavedText(outcome));
    }
}

bool Form2::storingInBackground() const
{
    return m_background->running();
}

// The store off the event loop is over: stored (the grid shows the record, current), or kept.
void Form2::storedInBackground(bool stored, qint64 key, const QString &error)
{
    const PendingResult result = m_background->result();
    if (stored) {
        if (m_backgroundJournal)
            m_backgroundJournal->discard();
        m_backgroundJournal.reset();
        try {
            Table2->setLockWait(std::chrono::milliseconds(0));
            if (key >= 0)
                Table2->refreshAt(key);
            else
                Table2->refresh();
        } catch (const std::exception &) {
            // Held again: the grid shows the record at the window's next showing.
        }
        try {
            Table2->setLockWait(Database::UsualLockWait);
        } catch (const std::exception &) {
        }
        emit examinationStoredLater(result);
        return;
    }
    try {
        Table2->setLockWait(Database::UsualLockWait);
    } catch (const std::exception &) {
    }
    const RecordingOutcome outcome = ResultRecorder::keepUnstored(*Table2, ResultOutbox::standard(), result, error);
    if (outcome.kept) { // neither stored nor kept: the journal stays, for the next start to store it
        if (m_backgroundJournal)
            m_backgroundJournal->discard();
        m_backgroundJournal.reset();
    }
    tellNotStored(outcome);
    emit examinationNotStoredLater(result, outcome.kept ? UnsavedResultPanel::Fate::KeptForLater
                                                       : UnsavedResultPanel::Fate::NotSaved);
}

void Form2::SpeedButton1MouseMove()
{
    Guard::guarded([&] {
        setCaptionColour(SpeedButton1, AnswerHoverColour);
        setCaptionColour(SpeedButton2, AnswerColour);
    });
}

void Form2::SpeedButton2MouseMove()
{
    Guard::guarded([&] {
        setCaptionColour(SpeedButton2, AnswerHoverColour);
        setCaptionColour(SpeedButton1, AnswerColour);
    });
}

void Form2::FormMouseMove()
{
    setCaptionColour(SpeedButton1, AnswerColour);
    setCaptionColour(SpeedButton2, AnswerColour);
}
