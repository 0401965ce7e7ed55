// The profile, the history and the unit's summary: the numbers the database aggregates on either
// engine against a fixture worked out by hand, a seat's own results on the server, the charts'
// bars where their values say, the lie score's mark, and the printed pages (A4, text as text,
// no two words over each other), from the windows and from the tool.
#include "app/Windows.h"
#include "DocumentReaders.h"
#include "EngineFolder.h"
#include "PostgresCluster.h"
#include "ProgramFixture.h"
#include "report/views/ProfilePage.h"
#include "report/views/SummaryPage.h"
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "store/views/ResultViews.h"
#include "ui/controls/DataGrid.h"
#include "ui/look/FileChooser.h"
#include "ui/views/ProfileWindow.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/views/ResultViewWindows.h"
#include "ui/views/SummaryWindow.h"
#include "ui/windows/Unit5.h"
#include "ui/views/ViewPageWidget.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using DocumentReaders::run;

// Checks results end to end: rows with known answers go into a database, production code
// aggregates or draws them, and the outcome is compared with values worked out beforehand. Most
// slots make a fresh EngineFolder, insert the rows, open it through HeldDatabase and ask
// ResultViews for cards, histories or a UnitSummary; ProfilePage and SummaryPage turn those into
// pages, which are inspected directly, as pixels, or as a PDF read back by the poppler tools. The
// drawing checks need no database and start from cards built in memory. Results are addressed by
// number, so the rows must be inserted in the order listed. The metatype declaration lets a
// ResultFilter travel as a column of test data.
Q_DECLARE_METATYPE(ResultFilter)

namespace {

// The fixture: seven results. F, I, O, CH, DAT, LOG, PRSten, KPSten, MNSten, Leg4Sten, Leg4Grup.
//  1 Иванов Иван Иванович   101 2026-01-10  3   6 7  5 6  1
//  2 Иванов Иван Иванович   101 2026-02-15 11   4 5  6 4  2
//  3 Иванов Иван Иванович   202 2026-02-20  2   2 3  3 2  3   (a namesake in another unit)
//  4 Петров Пётр Петрович   101 2026-03-01 10   1 2  2 1  3
//  5 Сидоров Семён (null)   101 2026-03-05 13   9 8 10 9  1
//  6 Иванов Иван Иванович   101 2026-03-20  5   8 6  7 7  1
//  7 Сидоров Семён ('')     101 2026-04-01  0   5 5  5 5  2
//
// Unit 101, all dates: results 1, 2, 4, 5, 6, 7, so 6 examined.
//   Groups: 1 -> {1, 5, 6} = 3 (50,0 %); 2 -> {2, 7} = 2 (33,3 %); 3 -> {4} = 1 (16,7 %).
//   PRSten 6 4 1 9 8 5: sum 33, squares 223; mean 5,50; var (223 - 33²/6) / 5 = 8,3, sd 2,88.
//   KPSten 7 5 2 8 6 5: sum 33, squares 203; mean 5,50; var 21,5 / 5 = 4,3, sd 2,07.
//   MNSten 5 6 2 10 7 5: sum 35, squares 239; mean 5,83; var (239 - 204,17) / 5 = 6,97, sd 2,64.
//   Leg4Sten 6 4 1 9 7 5: sum 32, squares 208; mean 5,33; var (208 - 170,67) / 5 = 7,47, sd 2,73.
//   Leg4Sten spread: one each at 1, 4, 5, 6, 7, 9.
//   Lie above 10: results 2 (11) and 5 (13); 4 has exactly 10 and is not among them.
// Unit 101, 15.02.2026 to 05.03.2026 (both ends included): results 2, 4, 5, so 3 examined.
//   Groups 1 / 1 / 1. PRSten 4 1 9: mean 4,67, var (98 - 81 / 3... ) = (98 - 65,33) / 2 = 16,33, sd 4,04.
//   KPSten 5 2 8: mean 5,00, var (93 - 75) / 2 = 9, sd 3,00. MNSten 6 2 10: mean 6,00, sd 4,00.
//   Leg4Sten 4 1 9: mean 4,67, sd 4,04.
// All units: 7 examined; groups 3 / 2 / 2; Leg4Sten 6 4 2 1 9 7 5: sum 34, squares 212;
//   mean 4,86, var (212 - 165,14) / 6 = 7,81, sd 2,79.
const char *const Rows[] = {
    "'Иванов', 'Иван', 'Иванович', '101', '2026-01-10', 3, 6, 7, 5, 6, 1",
    "'Иванов', 'Иван', 'Иванович', '101', '2026-02-15', 11, 4, 5, 6, 4, 2",
    "'Иванов', 'Иван', 'Иванович', '202', '2026-02-20', 2, 2, 3, 3, 2, 3",
    "'Петров', 'Пётр', 'Петрович', '101', '2026-03-01', 10, 1, 2, 2, 1, 3",
    "'Сидоров', 'Семён', NULL, '101', '2026-03-05', 13, 9, 8, 10, 9, 1",
    "'Иванов', 'Иван', 'Иванович', '101', '2026-03-20', 5, 8, 6, 7, 7, 1",
    "'Сидоров', 'Семён', '', '101', '2026-04-01', 0, 5, 5, 5, 5, 2",
};

// Builds one INSERT from a ready list of SQL literals. The extra texts are glued straight behind
// the last column and the last value, so each must bring its own leading comma, such as `,
// "StoredBy"` with `, 'another_seat'`. Both must name the same number of items.
QString insertRow(const char *values, const QString &extraColumns = {}, const QString &extraValues = {})
{
    return QStringLiteral("INSERT INTO \"Result\" (\"F\", \"I\", \"O\", \"CH\", \"DAT\", \"LOG\", \"PRSten\", \"KPSten\", "
                          "\"MNSten\", \"Leg4Sten\", \"Leg4Grup\"%1) VALUES (%2%3)")
        .arg(extraColumns, QString::fromUtf8(values), extraValues);
}

// Inserts the seven rows in their listed order, which gives Иванов's examinations in unit 101 the
// numbers 1, 2 and 6 that later tests ask for. exec answers with an error text, and an empty one
// means success. QCOMPARE leaves only this helper when it fails, and the failure is still recorded
// against the running test.
void fillFixture(const EngineFolder &folder, const QString &extraColumns = {}, const QString &extraValues = {})
{
    for (const char *row : Rows)
        QCOMPARE(folder.exec(insertRow(row, extraColumns, extraValues)), QString());
}

// The same rows for a caller that has a database file and no EngineFolder, as the program fixture
// of the window test does.
void fillFixture(const QString &databaseFile)
{
    for (const char *row : Rows)
        SqlHelpers::exec(databaseFile, insertRow(row));
}

// An empty argument leaves its field unset, which means no limit on that side: filter({}) takes in
// all units and all dates. Dates are given in ISO form, year first.
ResultFilter filter(const QString &unit, const QString &from = {}, const QString &to = {})
{
    ResultFilter chosen;
    if (!unit.isEmpty())
        chosen.unit = unit;
    if (!from.isEmpty())
        chosen.from = QDate::fromString(from, Qt::ISODate);
    if (!to.isEmpty())
        chosen.to = QDate::fromString(to, Qt::ISODate);
    return chosen;
}

// The date is added because a surname alone does not tell one examination from another: Иванов has
// four of them. The order of the cards is kept, so comparing two lists checks the order as well as
// the content.
QStringList surnamesOf(const QList<ResultCard> &cards)
{
    QStringList names;
    for (const ResultCard &card : cards)
        names << card.surname + QLatin1Char(' ') + card.date.toString(Qt::ISODate);
    return names;
}

// Every word of every page with its box, as poppler reads the PDF.
struct Word
{
    // Counted from 0, while the poppler tools count pages from 1 in their options.
    int page;
    // In PDF points, with y growing downwards from the top of the page.
    QRectF box;
    QString text;
};

QList<Word> wordsOf(const QString &pdf)
{
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    QList<Word> words;
    // Starts before the first page, so that the first page tag makes it 0.
    int page = -1;
    // One expression finds both page tags and words, so the matches come in document order and
    // each word falls under the page tag last seen. For a page tag the five groups stay empty.
    static const QRegularExpression token(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto match = token.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QRectF box(QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()),
                         QPointF(found.captured(3).toDouble(), found.captured(4).toDouble()));
        words << Word{page, box, found.captured(5)};
    }
    return words;
}

// Two words whose boxes overlap by more than a hair, or an empty text when none do.
QString overprinted(const QList<Word> &words)
{
    // The inner loop starts behind the outer index, so each pair is looked at once and no word is
    // compared with itself.
    for (qsizetype a = 0; a < words.size(); ++a)
        for (qsizetype b = a + 1; b < words.size(); ++b) {
            // Boxes are measured from the corner of their own page, so words at the same place on
            // different pages do not collide.
            if (words[a].page != words[b].page)
                continue;
            const QRectF common = words[a].box.intersected(words[b].box);
            // Both directions must exceed 0.3 points. Neighbours in a line or lines set closely
            // may share a thin strip: a common area 20 wide and 0.2 high passes, one 2 wide and 2
            // high is reported.
            if (common.width() > 0.3 && common.height() > 0.3)
                return words[a].text + QStringLiteral(" / ") + words[b].text;
        }
    return {};
}

// The text of the whole PDF with its runs of blanks made single.
QString pdfText(const QString &pdf)
{
    // The layout option keeps what stands side by side on the page in one line of text. Once the
    // blanks are single, a table row can be looked for as one string, its cells separated by one
    // space.
    return run("pdftotext", {"-layout", pdf, "-"}).simplified();
}

// Checks the number of pages, the paper size of each, and that at least one font is present.
void checkA4(const QString &pdf, int pages)
{
    QCOMPARE(DocumentReaders::pdfPageCount(pdf), pages);
    // Given a page range, pdfinfo prints a size line for each page in it, so the count of A4 marks
    // must equal the number of pages.
    const QString info = run("pdfinfo", {"-f", "1", "-l", QString::number(pages), pdf});
    QCOMPARE(info.count(QStringLiteral("(A4)")), pages);
    QCOMPARE(run("pdffonts", {pdf}).count(QStringLiteral("TrueType")) + run("pdffonts", {pdf}).count(QStringLiteral("Type 1"))
                 + run("pdffonts", {pdf}).count(QStringLiteral("CID")) > 0,
             true); // the text is set in fonts: it is text, not a picture
}

// A card for the drawing tests, made without a database. The stens come in the order of the
// fixture's columns: behaviour, communication, morality, overall.
ResultCard card(int lie, std::array<int, 4> stens)
{
    ResultCard made;
    made.number = 1;
    made.surname = QStringLiteral("Иванов");
    made.name = QStringLiteral("Иван");
    made.unit = QStringLiteral("101");
    made.date = QDate(2026, 1, 10);
    made.lie = lie;
    made.behaviour = stens[0];
    made.communication = stens[1];
    made.morality = stens[2];
    made.overall = stens[3];
    // The group follows from the overall sten: 1 and 2 give group 3, 3 to 5 give group 2, 6 and
    // above give group 1. The fixture's rows keep the same rule, for example 4 with group 2 and 9
    // with group 1.
    made.group = stens[3] <= 2 ? 3 : stens[3] <= 5 ? 2 : 1;
    return made;
}

bool popplerInstalled()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() && !QStandardPaths::findExecutable("pdffonts").isEmpty();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot with a partner ending in _data is
// run once for each row that partner adds, so column names and types there must match the QFETCH
// lines in the test.
class ResultViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, including those that would not
        // read a PDF.
        if (!popplerInstalled())
            QSKIP("poppler-utils is not installed");
    }
    void cleanupTestCase() { EngineRows::stopServer(); }

    void summaryIsAggregatedByTheDatabase_data();
    void summaryIsAggregatedByTheDatabase();
    void historyIsThePersonsOwn_data();
    void historyIsThePersonsOwn();
    void seatSummarisesOnlyItsOwnResults();
    void barsStandAtTheirSten_data();
    void barsStandAtTheirSten();
    void longHistoryKeepsTheShownResult_data();
    void longHistoryKeepsTheShownResult();
    void lieScoreAboveTenIsMarked_data();
    void lieScoreAboveTenIsMarked();
    void printedPagesAreA4TextWithoutOverprint_data();
    void printedPagesAreA4TextWithoutOverprint();
    void windowsOpenFromTheResultsGrid();
    void toolWritesTheSameSummary();
    void conclusionsMayBeFollowedByTheProfile();
};

void ResultViewsTest::summaryIsAggregatedByTheDatabase_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<ResultFilter>("chosen");
    QTest::addColumn<qint64>("examined");
    QTest::addColumn<QList<qint64>>("groups");
    QTest::addColumn<QList<double>>("means"); // PR, KP, MN, Leg4
    QTest::addColumn<QList<double>>("deviations");
    QTest::addColumn<QList<qint64>>("overallSpread"); // Leg4Sten 1..10
    QTest::addColumn<QStringList>("groupThree");
    QTest::addColumn<QStringList>("untrusted");
    // Both engines get the same three cases with the same expected numbers, so a difference in how
    // one of them averages, rounds or compares dates shows up as a failure of its rows alone.
    for (const auto &[name, engine] : {std::pair{"sqlite", int(EngineFolder::Sqlite)}, {"postgres", int(EngineFolder::Postgres)}}) {
        QTest::addRow("%s: unit 101", name)
            << engine << filter("101") << qint64(6) << QList<qint64>{3, 2, 1} << QList<double>{5.5, 5.5, 5.8333, 5.3333}
            << QList<double>{2.8810, 2.0736, 2.6394, 2.7325} << QList<qint64>{1, 0, 0, 1, 1, 1, 1, 0, 1, 0}
            << QStringList{"Петров 2026-03-01"} << QStringList{"Иванов 2026-02-15", "Сидоров 2026-03-05"};
        // The limits fall exactly on the dates of results 2 and 5. Were either end left out, fewer
        // than three would be examined.
        QTest::addRow("%s: unit 101 from 15.02 to 05.03", name)
            << engine << filter("101", "2026-02-15", "2026-03-05") << qint64(3) << QList<qint64>{1, 1, 1}
            << QList<double>{4.6667, 5.0, 6.0, 4.6667} << QList<double>{4.0415, 3.0, 4.0, 4.0415}
            << QList<qint64>{1, 0, 0, 1, 0, 0, 0, 0, 1, 0} << QStringList{"Петров 2026-03-01"}
            << QStringList{"Иванов 2026-02-15", "Сидоров 2026-03-05"};
        // Result 3 joins the six of unit 101. PRSten then has sum 35 and squares 227: mean 35 / 7
        // = 5, variance (227 - 175) / 6 = 8,67, deviation 2,9439. KPSten has sum 36, mean 5,1429,
        // and MNSten sum 38, mean 5,4286.
        QTest::addRow("%s: all units", name)
            << engine << filter({}) << qint64(7) << QList<qint64>{3, 2, 2} << QList<double>{5.0, 5.1429, 5.4286, 4.8571}
            << QList<double>{2.9439, 2.1157, 2.6367, 2.7946} << QList<qint64>{1, 1, 0, 1, 1, 1, 1, 0, 1, 0}
            << QStringList{"Иванов 2026-02-20", "Петров 2026-03-01"} << QStringList{"Иванов 2026-02-15", "Сидоров 2026-03-05"};
    }
}

void ResultViewsTest::summaryIsAggregatedByTheDatabase()
{
    QFETCH(int, engine);
    if (!EngineRows::ready(engine, __FILE__, __LINE__))
        return;
    EngineFolder folder(EngineFolder::Engine(engine), EngineRows::server());
    fillFixture(folder);
    QFETCH(ResultFilter, chosen);
    QFETCH(qint64, examined);
    QFETCH(QList<qint64>, groups);
    QFETCH(QList<double>, means);
    QFETCH(QList<double>, deviations);
    QFETCH(QList<qint64>, overallSpread);
    QFETCH(QStringList, groupThree);
    QFETCH(QStringList, untrusted);

    HeldDatabase db(folder.path());
    const UnitSummary summary = ResultViews::summary(*db, chosen);
    QCOMPARE(summary.examined, examined);
    QCOMPARE((QList<qint64>{summary.groups[0], summary.groups[1], summary.groups[2]}), groups);
    for (int scale = 0; scale < 4; ++scale) {
        // The expected values are rounded to four places, which puts them off by at most 0.00005;
        // the tolerance is ten times that and still tells 5.8333 from 5.83.
        QVERIFY2(std::abs(summary.scales[scale].mean - means[scale]) < 0.0005, qPrintable(QString::number(scale)));
        // This is the sample deviation, divided by n - 1. Dividing by n would give 2.63 for PRSten
        // of unit 101 instead of 2.8810.
        QVERIFY2(std::abs(summary.scales[scale].deviation - deviations[scale]) < 0.0005, qPrintable(QString::number(scale)));
        // No sten in the fixture is NULL, so each scale is scored for everyone examined.
        QCOMPARE(summary.scales[scale].scored, examined);
    }
    // Scale 3 is the overall one, Leg4Sten. Its counts begin with sten 1 at index 0, so index 8
    // holds the one person with sten 9.
    QCOMPARE(QList<qint64>(summary.scales[3].counts.begin(), summary.scales[3].counts.end()), overallSpread);
    QCOMPARE(surnamesOf(summary.groupThree), groupThree);
    QCOMPARE(surnamesOf(summary.untrusted), untrusted);
    // The count is a field of its own beside the list, and here the two must agree.
    QCOMPARE(summary.untrustedCount, qint64(untrusted.size()));
}

void ResultViewsTest::historyIsThePersonsOwn_data()
{
    EngineRows::addEngineColumn();
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QStringList>("history");
    for (const auto &[name, engine] : {std::pair{"sqlite", int(EngineFolder::Sqlite)}, {"postgres", int(EngineFolder::Postgres)}}) {
        // The namesake in unit 202 (result 3) is another person.
        QTest::addRow("%s: Иванов of 101", name)
            << engine << qint64(6) << QStringList{"Иванов 2026-01-10", "Иванов 2026-02-15", "Иванов 2026-03-20"};
        // Same surname, name and patronymic as in the case above; the unit alone separates the two
        // people.
        QTest::addRow("%s: Иванов of 202", name) << engine << qint64(3) << QStringList{"Иванов 2026-02-20"};
        // No patronymic stored and an empty one are the same person.
        QTest::addRow("%s: Сидоров without patronymic", name)
            << engine << qint64(5) << QStringList{"Сидоров 2026-03-05", "Сидоров 2026-04-01"};
    }
}

void ResultViewsTest::historyIsThePersonsOwn()
{
    ENGINE_FOLDER(folder);
    fillFixture(folder);
    QFETCH(qint64, number);
    QFETCH(QStringList, history);
    HeldDatabase db(folder.path());
    // The history is asked for with a card, not a number, because the person is recognised by what
    // the card says. The card is therefore read first and checked before it is dereferenced.
    const std::optional<ResultCard> card = ResultViews::result(*db, number);
    QVERIFY(card);
    QCOMPARE(surnamesOf(ResultViews::history(*db, *card)), history);
    // The fixture ends at number 7, so 99 must come back as an empty optional.
    QVERIFY(!ResultViews::result(*db, 99));
}

void ResultViewsTest::seatSummarisesOnlyItsOwnResults()
{
    REQUIRE_TEST_SERVER();
    EngineFolder first(EngineFolder::Postgres, EngineRows::server());
    // PostgreSQL refuses IN ROLE for a role that does not exist, so ustoyan_seat has to be there
    // before this statement, and views_seat has to exist before the next folder uses it.
    EngineRows::server()->execute("postgres", "CREATE ROLE views_seat LOGIN IN ROLE ustoyan_seat");
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server(), "views_seat");
    // The fixture as another seat's, and one result of this seat from an earlier run.
    fillFixture(folder, QStringLiteral(", \"StoredBy\""), QStringLiteral(", 'another_seat'"));
    QCOMPARE(folder.exec(insertRow(Rows[0], ", \"StoredBy\", \"SeatRun\"", ", 'views_seat', 'earlier'")), QString());
    // The next two rows go in through this same held database, and their INSERTs name neither
    // StoredBy nor SeatRun, unlike the rows above. The summary is then read over the same
    // connection holder.
    HeldDatabase db(folder.path());
    // Two results stored by this seat in this run: groups 3 and 1.
    (*db).run(insertRow(Rows[3]));
    (*db).run(insertRow(Rows[4]));
    // An empty filter sets no unit and no dates, so whatever is left out of the summary is left
    // out because of the seat and its run.
    const UnitSummary summary = ResultViews::summary(*db, {});
    QCOMPARE(summary.examined, qint64(2));
    QCOMPARE((std::array<qint64, 3>{summary.groups}), (std::array<qint64, 3>{1, 0, 1}));
    QCOMPARE(surnamesOf(summary.groupThree), QStringList{"Петров 2026-03-01"});
    // Unit 202 occurs only in a row of the other seat and so must not be offered here.
    QCOMPARE(ResultViews::units(*db), QStringList{"101"});
    // Seven rows of the other seat, one of the earlier run and two of this run. All ten are in the
    // table, which shows that the summary above passed over eight existing rows.
    QCOMPARE(folder.scalar("SELECT count(*) FROM \"Result\"").toInt(), 10);
}

void ResultViewsTest::barsStandAtTheirSten_data()
{
    // The cases include both ends of the scale, 1 and 10.
    QTest::addColumn<QList<int>>("stens");
    QTest::newRow("6 4 1 9") << QList<int>{6, 4, 1, 9};
    QTest::newRow("10 7 3 2") << QList<int>{10, 7, 3, 2};
}

void ResultViewsTest::barsStandAtTheirSten()
{
    QFETCH(QList<int>, stens);
    const ViewPage page = ProfilePage::page(card(3, {stens[0], stens[1], stens[2], stens[3]}));
    QCOMPARE(page.bars.size(), 1);
    const BarChart &chart = page.bars.first();
    // The sten axis: ten cells of equal width across the plot; the band covers cells 4 to 6, the
    // average of the conclusion's note («Средний бал 4-6 балов»).
    const double cell = chart.plot.width() / 10;
    QVERIFY(chart.band);
    QCOMPARE(chart.band->left(), chart.plot.left() + 3 * cell);
    QCOMPARE(chart.band->right(), chart.plot.left() + 6 * cell);

    // Drawn at 8 pixels a millimetre: inside each bar's row, the middle of its sten's cell is the
    // bar's colour and the middle of the next cell is not.
    constexpr double Scale = 8;
    QImage image(int(ViewDrawing::PageWidth * Scale), int(ViewDrawing::PageHeight * Scale), QImage::Format_RGB32);
    // The page is measured in millimetres and Qt wants dots per metre, hence the factor of 1000.
    // The resolution has to agree with Scale, or the pixel positions computed below would miss the
    // bars.
    image.setDotsPerMeterX(int(Scale * 1000));
    image.setDotsPerMeterY(int(Scale * 1000));
    // A new QImage has undefined content, so it must be filled before drawing on it.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before any pixel is read.
        QPainter painter(&image);
        ViewDrawing::draw(painter, page);
    }
    // The colour of the first bar is expected of all four.
    const QRgb barColour = chart.bars.first().colour.rgb();
    for (int scale = 0; scale < 4; ++scale) {
        const ChartBar &bar = chart.bars[scale];
        QCOMPARE(bar.value, double(stens[scale]));
        QCOMPARE(bar.rect.left(), chart.plot.left());
        QCOMPARE(bar.rect.right(), chart.plot.left() + stens[scale] * cell);
        const int y = int(bar.rect.center().y() * Scale);
        // Takes a distance in cells from the plot's left edge and reads the pixel there at the
        // height of the bar's middle. For sten 6 it is asked at 5.5, inside the bar, and at 6.5,
        // just past its end.
        const auto pixel = [&](double cells) { return image.pixel(int((chart.plot.left() + cells * cell) * Scale), y); };
        QCOMPARE(pixel(stens[scale] - 0.5), barColour);
        // Behind sten 10 there is no further cell in the plot to look at.
        if (stens[scale] < 10)
            QVERIFY(pixel(stens[scale] + 0.5) != barColour);
    }
}

// Fourteen examinations, one a month from January 2025: the table lists eleven and the chart draws
// six, and the result shown is always among them.
void ResultViewsTest::longHistoryKeepsTheShownResult_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("firstListed");
    // The oldest lies outside the latest eleven, so it must be brought in, and it then heads the
    // list.
    QTest::newRow("the oldest") << 0 << "01.01.2025";
    QTest::newRow("the fifth") << 4 << "01.04.2025"; // the latest eleven start with the fourth
    QTest::newRow("the newest") << 13 << "01.04.2025";
}

void ResultViewsTest::longHistoryKeepsTheShownResult()
{
    QFETCH(int, shown);
    QFETCH(QString, firstListed);
    QList<ResultCard> history;
    for (int month = 0; month < 14; ++month) {
        // The remainder keeps the lie score between 0 and 12; the fourteenth examination starts
        // again at 0.
        ResultCard made = card(month % 13, {5, 5, 5, 5});
        made.number = month + 1;
        made.date = QDate(2025, 1, 1).addMonths(month);
        history << made;
    }
    const ViewPage page = ProfilePage::page(history[shown], history);
    const QString date = history[shown].date.toString("dd.MM.yyyy");
    QStringList dates;
    // Only a text that is a date and nothing else parses, so the cells of the date column are
    // collected and a heading with a date inside a sentence is not.
    for (const PageText &text : page.texts)
        if (QDate::fromString(text.text, "dd.MM.yyyy").isValid())
            dates << text.text;
    QCOMPARE(dates.size(), ProfilePage::HistoryRows);
    QCOMPARE(dates.first(), firstListed);
    QVERIFY(dates.contains(date));
    const LinesChart &chart = page.lines.first();
    QCOMPARE(chart.lines.size(), ProfilePage::HistoryLines);
    // The chart holds fewer examinations than the table, so being listed does not prove being
    // drawn. The dates are a month apart, which makes a date enough to identify a line.
    QVERIFY(std::any_of(chart.lines.begin(), chart.lines.end(),
                        [&](const ProfileLine &line) { return line.date == history[shown].date; }));
}

void ResultViewsTest::lieScoreAboveTenIsMarked_data()
{
    QTest::addColumn<int>("lie");
    QTest::addColumn<bool>("marked");
    // Ten is the last score without a mark; the limit itself does not count as above.
    QTest::newRow("10") << 10 << false;
    QTest::newRow("11") << 11 << true;
    QTest::newRow("13") << 13 << true;
}

void ResultViewsTest::lieScoreAboveTenIsMarked()
{
    QFETCH(int, lie);
    QFETCH(bool, marked);
    const ViewPage page = ProfilePage::page(card(lie, {5, 5, 5, 5}));
    // Two separate findings: the score must be printed whatever its value, while the warning
    // counts only when it is set in the red given below.
    bool warned = false;
    bool shown = false;
    for (const PageText &text : page.texts) {
        if (text.text.startsWith(QStringLiteral("Уровень лжи: %1 (максимум 13)").arg(lie)))
            shown = true;
        if (text.text.contains(QStringLiteral("не объективным")))
            warned = text.colour == QColor(0xB0, 0x10, 0x10);
    }
    QVERIFY(shown);
    QCOMPARE(warned, marked);
}

void ResultViewsTest::printedPagesAreA4TextWithoutOverprint_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("texts");
    // Table rows are expected as one run of text. For Петров that is name, unit, date, overall
    // sten 1, group 3, lie score 10.
    QTest::newRow("summary of 101")
        << "summary" << 1
        << QStringList{"СВОДКА ПО ПОДРАЗДЕЛЕНИЮ", "В/Ч № 101, за всё время", "Обследовано: 6", "3 (50,0 %)", "2 (33,3 %)",
                       "1 (16,7 %)", "Среднее 5,50; стандартное отклонение 2,88; n = 6",
                       "Среднее 5,50; стандартное отклонение 2,07; n = 6",
                       "Среднее 5,83; стандартное отклонение 2,64; n = 6",
                       "Среднее 5,33; стандартное отклонение 2,73; n = 6", "Лица в 3 группе (низкая адаптированность): 1", "стены от 4 до 6",
                       "Петров Пётр Петрович 101 01.03.2026 1 3 — низкая 10",
                       "Уровень лжи свыше 10 баллов — результат считать не объективным: 2",
                       "Сидоров Семён 101 05.03.2026 9 1 — высокая 13"};
    // The page is for result 2, but the history rows of results 1 and 6 must be on it too. Each
    // reads date, overall sten, group, lie score.
    QTest::newRow("profile with history")
        << "profile" << 1
        << QStringList{"ПРОФИЛЬ РЕЗУЛЬТАТА ОБСЛЕДОВАНИЯ", "Иванов Иван Иванович, В/Ч № 101, дата обследования 15.02.2026",
                       "Поведенческая регуляция 4", "Группа адаптации: 2 группа",
                       "Уровень лжи: 11 (максимум 13) — свыше 10 баллов: результат считать не объективным",
                       "Обследования этого лица: 3", "10.01.2026 6 1 — высокая 3", "15.02.2026 4 2 — удовлетворительная 11",
                       "20.03.2026 7 1 — высокая 5", "стены от 4 до 6"};
}

void ResultViewsTest::printedPagesAreA4TextWithoutOverprint()
{
    QFETCH(QString, what);
    QFETCH(int, pages);
    QFETCH(QStringList, texts);
    EngineFolder folder(EngineFolder::Sqlite, nullptr);
    fillFixture(folder);
    QTemporaryDir out;
    const QString pdf = out.filePath("view.pdf");
    {
        HeldDatabase db(folder.path());
        if (what == "summary") {
            ViewDrawing::writePdf(SummaryPage::document(ResultViews::summary(*db, filter("101"))), pdf);
        } else {
            // Dereferenced without a check because the fixture always contains result 2.
            const ResultCard shown = *ResultViews::result(*db, 2);
            ViewDrawing::writePdf(ProfilePage::document(shown, ResultViews::history(*db, shown)), pdf);
        }
    }
    checkA4(pdf, pages);
    const QString text = pdfText(pdf);
    for (const QString &expected : texts)
        QVERIFY2(text.contains(expected), qPrintable(expected + "\n--- in ---\n" + text));
    const QList<Word> words = wordsOf(pdf);
    // Guards the check that follows: with no words read from the PDF, there would be no overlap to
    // find and it would pass for nothing.
    QVERIFY(words.size() > 50);
    QCOMPARE(overprinted(words), QString());
}

void ResultViewsTest::windowsOpenFromTheResultsGrid()
{
    // The fixture passes the path of its database file to the callback, which fills it before the
    // grid is used.
    ProgramFixture fixture(TempDataFolder::Full, [](const QString &databaseFile) { fillFixture(databaseFile); });
    Form5 *results = windows().form5;
    results->show();
    // Nothing of the views is made at start-up.
    QVERIFY(!results->findChild<ProfileWindow *>());
    QVERIFY(!results->findChild<SummaryWindow *>());

    // The profile follows the grid's current record.
    results->DBGrid1->selectRow(1);
    results->ExportMenu->profileAction()->trigger();
    auto *profile = results->findChild<ProfileWindow *>();
    QVERIFY(profile && profile->isVisible());
    QCOMPARE(profile->shownResult()->number, qint64(2));
    QCOMPARE(profile->page()->document().pages.first().lines.first().lines.size(), 3); // results 1, 2, 6
    // The profile window is not opened again here: moving the current record must be enough to
    // change what it shows.
    results->DBGrid1->selectRow(3);
    QCOMPARE(profile->shownResult()->number, qint64(4));
    QCOMPARE(profile->shownResult()->surname, QStringLiteral("Петров"));

    // The summary: unit 101 chosen, the numbers shown; then saved to PDF.
    results->ExportMenu->summaryAction()->trigger();
    auto *summary = results->findChild<SummaryWindow *>();
    QVERIFY(summary && summary->isVisible());
    QCOMPARE(summary->unitBox()->count(), 3); // все, 101, 202
    // The figures are read only after the show button is clicked; choosing the unit is just the
    // first half of the step.
    summary->unitBox()->setCurrentIndex(summary->unitBox()->findText("101"));
    summary->showButton()->click();
    QStringList shown;
    for (const PageText &text : summary->page()->document().pages.first().texts)
        shown << text.text;
    QVERIFY(shown.contains(QStringLiteral("Обследовано: 6")));
    // The first bar chart of the page is the one of the groups, with group 1 at index 0 and group
    // 3 at index 2.
    const BarChart &groups = summary->page()->document().pages.first().bars.first();
    QCOMPARE(groups.bars[0].text, QStringLiteral("3 (50,0 %)"));
    QCOMPARE(groups.bars[2].text, QStringLiteral("1 (16,7 %)"));

    QTemporaryDir out;
    const QString pdf = out.filePath("сводка.pdf");
    // Answers the request for a file name in place of a user, so that the test can run unattended.
    FileChooser::setResponder([&](const FileChooser::SaveRequest &) { return FileChooser::Choice{pdf, 0}; });
    summary->pdfButton()->click();
    // The responder refers to the local pdf by reference, so it is taken away before that variable
    // goes out of scope.
    FileChooser::setResponder({});
    QVERIFY(QFileInfo::exists(pdf));
    QVERIFY(pdfText(pdf).contains("Среднее 5,33; стандартное отклонение 2,73; n = 6"));
    // The user is told where the file went, with the path in the platform's own separators.
    QVERIFY(fixture.messages.texts().join('\n').contains(QDir::toNativeSeparators(pdf)));
}

void ResultViewsTest::toolWritesTheSameSummary()
{
    EngineFolder folder(EngineFolder::Sqlite, nullptr);
    fillFixture(folder);
    QTemporaryDir out;
    const QString pdf = out.filePath("summary.pdf");
    // The two limits are written in different forms on purpose of coverage: day first for one, ISO
    // for the other, and the tool must read both.
    const TestData::ToolRun summary =
        TestData::runTool({"summary", folder.path(), pdf, "--unit", "101", "--from", "15.02.2026", "--to", "2026-03-05"});
    QCOMPARE(summary.exitCode, 0);
    QCOMPARE(summary.out.trimmed(), QStringLiteral("Сводка: обследовано 3, группы 1/2/3: 1/1/1, файл %1").arg(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("В/Ч № 101, с 15.02.2026 по 05.03.2026 Обследовано: 3"), qPrintable(text));
    QVERIFY(text.contains("Среднее 4,67; стандартное отклонение 4,04; n = 3"));
    QVERIFY(text.contains("Среднее 5,00; стандартное отклонение 3,00; n = 3"));
    QVERIFY(text.contains("Среднее 6,00; стандартное отклонение 4,00; n = 3"));

    const QString profilePdf = out.filePath("profile.pdf");
    QCOMPARE(TestData::runTool({"profile", folder.path(), "6", profilePdf}).exitCode, 0);
    QVERIFY(pdfText(profilePdf).contains("Иванов Иван Иванович, В/Ч № 101, дата обследования 20.03.2026"));
    // An unknown number has to end with exit code 1 and leave no file behind. The path differs
    // from the one above, so the PDF already written cannot be mistaken for it.
    const TestData::ToolRun missing = TestData::runTool({"profile", folder.path(), "99", profilePdf + "x.pdf"});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(!QFileInfo::exists(profilePdf + "x.pdf"));
}

// Each conclusion is followed by its profile; the conclusion's page is word for word, box for box
// the page written without profiles.
void ResultViewsTest::conclusionsMayBeFollowedByTheProfile()
{
    EngineFolder folder(EngineFolder::Sqlite, nullptr);
    fillFixture(folder);
    QTemporaryDir out;
    const QString plain = out.filePath("plain.pdf");
    const QString withProfiles = out.filePath("profiles.pdf");
    // Unit 202 has a single result, which makes one conclusion of one page and, with its profile,
    // two pages in all.
    const QStringList unit{"--unit", "202"};
    QCOMPARE(TestData::runTool(QStringList{"conclusions", folder.path(), plain} + unit).exitCode, 0);
    QCOMPARE(TestData::runTool(QStringList{"conclusions", folder.path(), withProfiles, "--profile"} + unit).exitCode, 0);
    checkA4(withProfiles, 2);
    // Picks the words of one page and drops the page number, leaving text and box. Comparing two
    // such lists demands the same words in the same order at the same places.
    const auto page = [](const QList<Word> &words, int number) {
        QList<std::pair<QString, QRectF>> on;
        for (const Word &word : words)
            if (word.page == number)
                on << std::pair{word.text, word.box};
        return on;
    };
    const QList<Word> conclusionOnly = wordsOf(plain);
    const QList<Word> both = wordsOf(withProfiles);
    // Two empty lists would also be equal, so the page must first be shown to have words.
    QVERIFY(!page(conclusionOnly, 0).isEmpty());
    QCOMPARE(page(both, 0), page(conclusionOnly, 0));
    // Page 2 for pdftotext is the page numbered 1 in Word: the profile behind the conclusion.
    QVERIFY(run("pdftotext", {"-f", "2", "-l", "2", withProfiles, "-"}).simplified().contains(
        "Иванов Иван Иванович, В/Ч № 202, дата обследования 20.02.2026"));
}

// Supplies main with the application object that the window test needs. The moc output is included
// below because the class with Q_OBJECT is defined in this source and not in a header, and it must
// follow the class.
QTEST_MAIN(ResultViewsTest)
#include "tst_resultviews.moc"
