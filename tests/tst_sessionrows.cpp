// What the group session's console makes of the seats' lines, without a server: the marks
// (idle, no connection, fast answers, long run) by the settings, the states in words, the
// durations, the order by state, the settings file, and the marks a seat counts as it answers.
#include "engine/SeatProgress.h"
#include "engine/SessionRows.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A seat answering question `question` (so question - 1 answered).
SeatRow answering(int question)
{
    // The baseline of the marks tests: asked after 1 s, heard from 1 s ago, started 10 minutes
    // ago, it earns no mark under the default settings. The data rows change a field or two of it,
    // so an expected letter can be traced to that change.
    SeatRow row;
    row.seat = QStringLiteral("seat01");
    row.state = SeatState::Answering;
    row.question = question;
    row.sinceStartMs = 600'000;
    row.sinceAnswerMs = 1'000;
    row.sinceUpdateMs = 1'000;
    return row;
}

SeatRow inState(SeatState state, int question = 0)
{
    // Only the state differs from answering(): the 1 s ages stay, so a row that needs a seat
    // without answers must reset them itself.
    SeatRow row = answering(question);
    row.state = state;
    return row;
}

using Change = std::function<void(SeatRow &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class SessionRowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs its namesake once for each row added
    // there.
    void marks_data();
    void marks();
    void clock_data();
    void clock();
    void statesInWords();
    void orderByState();
    void settingsFile();
    void marksCountedAtTheSeat();
};

// «aged» is the time passed since the row was read; it is added to the ages the row holds. The
// expected letters must stand in the order i, s, f, r, because marks() builds its string in that
// order.
void SessionRowsTest::marks_data()
{
    QTest::addColumn<SeatRow>("row");
    QTest::addColumn<qint64>("aged");
    QTest::addColumn<QString>("marks"); // idle, silent, fast, run as letters i s f r
    // The row comes in by value, so a change touches a copy and cannot leak into another data row.
    const auto with = [](SeatRow row, const Change &change) {
        change(row);
        return row;
    };
    // Defaults: idle after 2 minutes, «нет связи» after 60 s, fast below 2 s, run of 15.
    QTest::newRow("answering, all well") << answering(41) << qint64(0) << "";
    QTest::newRow("last answer 119 s ago") << with(answering(41), [](SeatRow &r) { r.sinceAnswerMs = 119'000; }) << qint64(0) << "";
    // 119 000 ms in the row plus 2 000 ms of ageing make 121 000 ms, past the 120 000 ms limit.
    // The time since the last update grows to only 3 s, so there is no «s».
    QTest::newRow("... and 2 s since the reading") << with(answering(41), [](SeatRow &r) { r.sinceAnswerMs = 119'000; })
                                                   << qint64(2'000) << "i";
    // Without an answer the idle time runs from the start, so the start is what must exceed two
    // minutes here.
    QTest::newRow("no answer yet, started 121 s ago")
        << with(answering(1), [](SeatRow &r) { r.sinceAnswerMs.reset(); r.sinceStartMs = 121'000; }) << qint64(0) << "i";
    QTest::newRow("heard 59 s ago") << with(answering(41), [](SeatRow &r) { r.sinceUpdateMs = 59'000; }) << qint64(0) << "";
    QTest::newRow("heard 61 s ago") << with(answering(41), [](SeatRow &r) { r.sinceUpdateMs = 59'000; }) << qint64(2'000) << "s";
    // With neither an answer nor a start there is nothing to count idle time from: a seat at the
    // instruction can be silent but not idle.
    QTest::newRow("instruction, not heard for long")
        << with(inState(SeatState::Instruction), [](SeatRow &r) { r.sinceUpdateMs = 300'000; r.sinceAnswerMs.reset(); r.sinceStartMs.reset(); })
        << qint64(0) << "s";
    // A stored result ends the watch: an hour without an answer or an update gives neither «i» nor
    // «s». The next row asks the same of a seat that has not begun.
    QTest::newRow("stored long ago: no mark")
        << with(inState(SeatState::Stored, 165), [](SeatRow &r) { r.sinceUpdateMs = 3'600'000; r.sinceAnswerMs = 3'600'000; })
        << qint64(0) << "";
    QTest::newRow("ready long ago: no mark") << with(inState(SeatState::Ready), [](SeatRow &r) { r.sinceUpdateMs = 3'600'000; })
                                             << qint64(0) << "";
    // The mark needs more than half of the answers to be fast. Question 41 means 40 answered: 20
    // is exactly half and passes, 21 is marked.
    QTest::newRow("20 fast of 40") << with(answering(41), [](SeatRow &r) { r.fastAnswers = 20; }) << qint64(0) << "";
    QTest::newRow("21 fast of 40") << with(answering(41), [](SeatRow &r) { r.fastAnswers = 21; }) << qint64(0) << "f";
    // All 9 answers are fast, yet the share is not judged; the next row shows that 10 answers are
    // enough.
    QTest::newRow("9 fast of 9: too few answers yet") << with(answering(10), [](SeatRow &r) { r.fastAnswers = 9; }) << qint64(0) << "";
    QTest::newRow("6 fast of 10") << with(answering(11), [](SeatRow &r) { r.fastAnswers = 6; }) << qint64(0) << "f";
    QTest::newRow("5 fast of 10") << with(answering(11), [](SeatRow &r) { r.fastAnswers = 5; }) << qint64(0) << "";
    // For a finished seat 165 is the number answered, with no one taken off. Twice 83 is 166, more
    // than 165; twice 82 is 164, which is less.
    QTest::newRow("finished, 83 fast of 165") << with(inState(SeatState::Finished, 165), [](SeatRow &r) { r.fastAnswers = 83; })
                                              << qint64(0) << "f";
    QTest::newRow("finished, 82 fast of 165") << with(inState(SeatState::Finished, 165), [](SeatRow &r) { r.fastAnswers = 82; })
                                              << qint64(0) << "";
    QTest::newRow("run of 14") << with(answering(41), [](SeatRow &r) { r.longestRun = 14; }) << qint64(0) << "";
    // The limit itself counts: 15 is marked, 14 is not.
    QTest::newRow("run of 15") << with(answering(41), [](SeatRow &r) { r.longestRun = 15; }) << qint64(0) << "r";
    // Without a state even ten minutes of silence give no «s», while the run is judged whatever
    // the state.
    QTest::newRow("unknown state: only the run")
        << with(answering(41), [](SeatRow &r) { r.state.reset(); r.sinceUpdateMs = 600'000; r.longestRun = 20; }) << qint64(0) << "r";
}

void SessionRowsTest::marks()
{
    QFETCH(SeatRow, row);
    QFETCH(qint64, aged);
    QFETCH(QString, marks);
    // Settings and thresholds are default-constructed, so the expectations in marks_data() depend
    // on the built-in defaults and must change with them.
    const SeatMarks got = SeatMarks::of(row, aged, SessionSettings{}, CarelessnessThresholds{});
    // Comparing one string catches a missing mark and an unwanted one alike.
    QString letters;
    if (got.idle)
        letters += u'i';
    if (got.silent)
        letters += u's';
    if (got.fast)
        letters += u'f';
    if (got.longRun)
        letters += u'r';
    QCOMPARE(letters, marks);
}

void SessionRowsTest::clock_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << "0:00";
    // Negative durations are shown as zero.
    QTest::newRow("below zero") << qint64(-5) << "0:00";
    QTest::newRow("a minute and 5 s") << qint64(65'000) << "1:05";
    // Parts of a second are cut off, not rounded: 599 999 ms is 599 s, hence 9:59 and not 10:00.
    QTest::newRow("just below 10 minutes") << qint64(599'999) << "9:59";
    // 3725 s is 3600 + 120 + 5. The hour appears only when there is one, and then the minutes take
    // two digits.
    QTest::newRow("an hour 2 min 5 s") << qint64(3'725'000) << "1:02:05";
}

void SessionRowsTest::clock()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(SessionRows::clock(milliseconds), text);
}

void SessionRowsTest::statesInWords()
{
    const QList<std::pair<SeatState, QString>> states{
        {SeatState::Ready, "ready"},   {SeatState::Instruction, "instruction"}, {SeatState::Answering, "question"},
        {SeatState::Finished, "finished"}, {SeatState::Stored, "stored"},     {SeatState::KeptAtSeat, "kept"},
        {SeatState::Abandoned, "abandoned"}};
    // Each code is checked both ways, so a state written as text comes back as the same state.
    for (const auto &[state, code] : states) {
        QCOMPARE(SeatStates::code(state), code);
        QCOMPARE(SeatStates::fromCode(code), std::optional<SeatState>(state));
    }
    // An unknown code gives no state at all rather than some default one.
    QCOMPARE(SeatStates::fromCode(QStringLiteral("paused")), std::nullopt);
    QCOMPARE(SessionRows::stateText(answering(40)), QStringLiteral("вопрос 40 из 165"));
    QCOMPARE(SessionRows::stateText(inState(SeatState::KeptAtSeat)), QStringLiteral("результат сохранён на месте"));
    SeatRow unknown = answering(3);
    unknown.state.reset();
    QCOMPARE(SessionRows::stateText(unknown), QStringLiteral("—"));
    // 90 s without an update is over 60 s, 185 s without an answer is 3:05, and 17 is over the run
    // limit of 15. The text must list them in this order, with the resumption last.
    SeatRow silent = answering(41);
    silent.sinceUpdateMs = 90'000;
    silent.sinceAnswerMs = 185'000;
    silent.longestRun = 17;
    silent.resumed = 1;
    QCOMPARE(SessionRows::marksText(silent, SeatMarks::of(silent, 0, {}, {}), 0),
             QStringLiteral("нет связи, нет ответа 3:05, серия 17, возобновлено"));
}

void SessionRowsTest::orderByState()
{
    // Seats «b» and «d» share a state, so the list also fixes which comes first among equals.
    QList<SeatRow> rows;
    const QList<std::pair<QString, SeatState>> seats{{"a", SeatState::Stored},   {"b", SeatState::Answering},
                                                    {"c", SeatState::Ready},    {"d", SeatState::Answering},
                                                    {"e", SeatState::Abandoned}, {"f", SeatState::Instruction}};
    for (const auto &[seat, state] : seats) {
        SeatRow row = inState(state);
        row.seat = seat;
        rows << row;
    }
    SessionRows::sort(rows, SessionRows::Order::ByState);
    QStringList order;
    for (const SeatRow &row : rows)
        order << row.seat;
    QCOMPARE(order, (QStringList{"b", "d", "f", "c", "e", "a"}));
    // The list is in state order by now, so sorting by seat starts from a shuffled one.
    SessionRows::sort(rows, SessionRows::Order::BySeat);
    QCOMPARE(rows.first().seat, QStringLiteral("a"));
    QCOMPARE(rows.last().seat, QStringLiteral("f"));
}

void SessionRowsTest::settingsFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ustoyan.ini"));
    // The file does not exist yet: reading it must give the defaults and not fail.
    QCOMPARE(SessionSettings::read(file).idleMinutes, 2.0);
    QCOMPARE(SessionSettings::read(file).silenceSeconds, 60);
    {
        // The block ends the life of the QSettings object, whose destructor writes the file;
        // without it the reads below could find the old content.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("session/idle_minutes"), QStringLiteral("0.5"));
        ini.setValue(QStringLiteral("session/silence_seconds"), 10);
    }
    QCOMPARE(SessionSettings::read(file).idleMinutes, 0.5);
    QCOMPARE(SessionSettings::read(file).silenceSeconds, 10);
    {
        QSettings ini(file, QSettings::IniFormat);
        // Text that is no number and a negative number each fall back to the built-in default, not
        // to the 0.5 and 10 stored before.
        ini.setValue(QStringLiteral("session/idle_minutes"), QStringLiteral("долго"));
        ini.setValue(QStringLiteral("session/silence_seconds"), -1);
    }
    QCOMPARE(SessionSettings::read(file).idleMinutes, 2.0);
    QCOMPARE(SessionSettings::read(file).silenceSeconds, 60);
}

// The seat counts by the protocol's rules: faster than the threshold, and the longest run.
void SessionRowsTest::marksCountedAtTheSeat()
{
    SeatProgress progress;
    progress.answers = *AnswerProtocol::fromText(QStringLiteral("1Д 2Д 3Н 4Н 5Н 6Д"));
    // Milliseconds, one per answer. Below the default 2 s are 1500, 1999 and 400, which makes 3;
    // exactly 2000 is not fast. The longest run is the three equal answers 3 to 5.
    progress.answerTimes = {1500, 2500, 1999, 2000, 400, 3000};
    const ProgressMarks marks = ProgressMarks::of(progress, CarelessnessThresholds{});
    QCOMPARE(marks.fastAnswers, 3);
    QCOMPARE(marks.longestRun, 3);
    CarelessnessThresholds strict;
    // With 3.5 s even the slowest answer, 3000 ms, counts as fast, so all six do.
    strict.fastAnswerSeconds = 3.5;
    QCOMPARE(ProgressMarks::of(progress, strict).fastAnswers, 6);
    QCOMPARE(ProgressMarks::of(SeatProgress{}, CarelessnessThresholds{}).longestRun, 0);
}

// The test class is declared in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(SessionRowsTest)
#include "tst_sessionrows.moc"
