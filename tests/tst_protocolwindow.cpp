// "Протокол обследования" on the real widgets: opened from the results grid's menu for the
// current result, its rows and summary, a result stored before times were kept, and the protocol
// saved to an A4 PDF with its text.
#include "ui/controls/DataGrid.h"
#include "DocumentReaders.h"
#include "ui/look/FileChooser.h"
#include "ProgramFixture.h"
#include "ui/views/ProtocolWindow.h"
#include "ui/windows/ResultsExportMenu.h"
#include "SqlHelpers.h"
#include "ui/windows/Unit5.h"
#include "app/Windows.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ProtocolEntry = QStringLiteral("Протокол обследования…");

// Иванов answered four questions with their times, resumed once, lie score 11; Петров was
// stored before the times were kept, lie score 10.
void addTimedResults(const QString &databaseFile)
{
    SqlHelpers::exec(databaseFile,
                     "INSERT INTO Result (F, I, O, CH, DAT, LOG, Answers, AnswerTimes, StartedAt, EndedAt, NetSeconds, Resumed) "
                     "VALUES ('Иванов', 'Иван', 'Иванович', '1234', '2026-12-15', 11, '1Д 2Н 3Н 4Н', '1500 4300 2100 12000', "
                     "'2026-12-15T10:00:00', '2026-12-15T10:05:30', 20, 1)");
    SqlHelpers::exec(databaseFile, "INSERT INTO Result (F, I, O, CH, DAT, LOG, Answers) "
                                   "VALUES ('Петров', 'Пётр', 'Петрович', '5678', '2026-03-02', 10, '1Н 2Д')");
}

// A right click on the results grid's row, then a click on the entry.
void chooseFromResultsMenu(int row, const QString &entry)
{
    DataGrid *grid = windows().form5->DBGrid1;
    grid->setCurrentIndex(grid->model()->index(row, 0));
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == entry) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    QFAIL(qPrintable("no entry " + entry));
}

QStringList column(const QTableWidget *table, int index)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, index)->text();
    return texts;
}

} // namespace

class ProtocolWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The thresholds are read from the user's settings: a folder of the test's own.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(CarelessnessThresholds::standardFile());
    }
    void showsTheCurrentResult_data();
    void showsTheCurrentResult();
    void createdWhenFirstAskedForAndReused();
    void noResultIsSaid();
    void savesAnA4PdfWithText();
    void everyAnswerIsPrinted_data();
    void everyAnswerIsPrinted();
};

void ProtocolWindowTest::showsTheCurrentResult_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("summary");
    QTest::newRow("answered with times") << 0 << QStringList{"1", "2", "3", "4"} << QStringList{"Да", "Нет", "Нет", "Нет"}
                                         << QStringList{"1,5", "4,3", "2,1", "12,0"}
                                         << QStringList{"Общее время: 5 мин 30 с", "Чистое время: 20 с",
                                                        "Медиана времени ответа: 3,2 с", "Быстрых ответов (< 2 с): 1",
                                                        "Самая длинная серия одинаковых ответов: 3 («Нет»)",
                                                        "Обследование возобновлено 1 раз",
                                                        "Уровень лжи: 11 из 13 — выше 10: результат считать не объективным"};
    QTest::newRow("stored before times were kept")
        << 1 << QStringList{"1", "2"} << QStringList{"Нет", "Да"} << QStringList{"—", "—"}
        << QStringList{"Общее время: не записано", "Чистое время: не записано", "Время ответов не записано",
                       "Самая длинная серия одинаковых ответов: 1 («Нет»)",
                       "Уровень лжи: 10 из 13 — не выше 10: результат можно учитывать"};
}

void ProtocolWindowTest::showsTheCurrentResult()
{
    QFETCH(int, row);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, times);
    QFETCH(QStringList, summary);
    ProgramFixture fixture(TempDataFolder::Full, addTimedResults);
    windows().form5->show();
    chooseFromResultsMenu(row, ProtocolEntry);

    ProtocolWindow *window = windows().protocol;
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Протокол обследования"));
    QCOMPARE(column(window->AnswersTable, 0), numbers);
    QCOMPARE(column(window->AnswersTable, 1), answers);
    QCOMPARE(column(window->AnswersTable, 2), times);
    QCOMPARE(window->SummaryLabel->text().split('\n'), summary);
    QCOMPARE(fixture.messages.texts(), QStringList());
    // Only the answer under 2 s is marked.
    if (row == 0) {
        QCOMPARE(window->AnswersTable->item(0, 2)->background().color(), QColor(0xFF, 0xE0, 0xB0));
        QCOMPARE(window->AnswersTable->item(1, 2)->background().style(), Qt::NoBrush);
    }
}

void ProtocolWindowTest::createdWhenFirstAskedForAndReused()
{
    ProgramFixture fixture(TempDataFolder::Full, addTimedResults);
    windows().form5->show();
    QVERIFY(!windows().protocol);
    chooseFromResultsMenu(0, ProtocolEntry);
    ProtocolWindow *first = windows().protocol;
    QVERIFY(first);
    QVERIFY(first->PersonLabel->text().contains("Иванов Иван Иванович"));
    chooseFromResultsMenu(1, ProtocolEntry);
    QCOMPARE(windows().protocol, first);
    QVERIFY(first->PersonLabel->text().contains("Петров Пётр Петрович"));
    QCOMPARE(first->AnswersTable->rowCount(), 2);
}

void ProtocolWindowTest::noResultIsSaid()
{
    ProgramFixture fixture(TempDataFolder::Full);
    windows().form5->show();
    emit windows().form5->ExportMenu->protocolAction()->triggered();
    QCOMPARE(fixture.messages.texts(), QStringList{"Нет результатов: протокол показать не для чего."});
    QVERIFY(!windows().protocol || !windows().protocol->isVisible());
}

void ProtocolWindowTest::savesAnA4PdfWithText()
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils is not installed");
    ProgramFixture fixture(TempDataFolder::Full, addTimedResults);
    windows().form5->show();
    chooseFromResultsMenu(0, ProtocolEntry);
    QTemporaryDir out;
    QList<FileChooser::SaveRequest> requests;
    FileChooser::setResponder([&](const FileChooser::SaveRequest &request) {
        requests << request;
        return std::optional(FileChooser::Choice{out.filePath("протокол"), 0});
    });
    QTest::mouseClick(windows().protocol->PdfButton, Qt::LeftButton);
    FileChooser::setResponder({});

    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].types, QStringList{"Документ PDF (*.pdf)"});
    const QString file = out.filePath("протокол.pdf");
    QCOMPARE(fixture.messages.texts(), QStringList{QStringLiteral("Протокол записан в файл «%1».").arg(file)});
    QCOMPARE(DocumentReaders::pdfPageCount(file), 1);
    const QString info = DocumentReaders::run("pdfinfo", {file});
    QVERIFY2(info.contains(QRegularExpression("Page size: +595(\\.276)? x (841\\.89|842) pts \\(A4\\)")), qPrintable(info));
    QVERIFY2(info.contains("Title:           Протокол обследования — Иванов Иван Иванович\n"), qPrintable(info));
    QVERIFY2(info.contains("Creator:         Устоянь 1.0\n"), qPrintable(info));
    const QString text = DocumentReaders::run("pdftotext", {"-layout", file, "-"});
    for (const char *expected : {"ПРОТОКОЛ ОБСЛЕДОВАНИЯ", "Иванов Иван Иванович", "Обследование возобновлено 1 раз",
                                    "Медиана времени ответа: 3,2 с", "12,0", "выше 10: результат считать не объективным"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " not in:\n" + text));
}

void ProtocolWindowTest::everyAnswerIsPrinted_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("pages");
    QTest::newRow("a whole questionnaire on one page") << 165 << 1;
    QTest::newRow("a longer question table goes on") << 300 << 2;
}

// Every answer's number and time is on the pages, the last one included.
void ProtocolWindowTest::everyAnswerIsPrinted()
{
    QFETCH(int, answers);
    QFETCH(int, pages);
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils is not installed");
    QStringList protocol, times;
    for (int n = 1; n <= answers; ++n) {
        protocol << QString::number(n) + (n % 3 ? QStringLiteral("Н") : QStringLiteral("Д"));
        times << QString::number(1000 + n * 10); // question n: 1,0 s + n hundredths
    }
    const ProtocolRecord record = ProtocolRecord::read(
        [&](QLatin1String field) -> QVariant {
            if (field == QLatin1String("Answers"))
                return protocol.join(' ');
            if (field == QLatin1String("AnswerTimes"))
                return times.join(' ');
            if (field == QLatin1String("F"))
                return QStringLiteral("Сидоров");
            return {};
        },
        {});
    QTemporaryDir out;
    const QString file = out.filePath("p.pdf");
    ProtocolPage::writePdf(file, record);
    QCOMPARE(DocumentReaders::pdfPageCount(file), pages);
    const QString text = DocumentReaders::run("pdftotext", {"-layout", file, "-"});
    const QString last = QStringLiteral("%1 %2 %3").arg(answers).arg(answers % 3 ? "Нет" : "Да")
                             .arg(ProtocolText::seconds(1000 + answers * 10));
    QVERIFY2(text.simplified().contains(QRegularExpression("\\s" + last + "(\\s|$)")), qPrintable(last + " not in:\n" + text));
    QVERIFY2(text.simplified().startsWith(QStringLiteral("ПРОТОКОЛ ОБСЛЕДОВАНИЯ Сидоров")), qPrintable(text));
    QVERIFY(text.simplified().contains(QRegularExpression("\\s1 Нет 1,0\\s")));
}

QTEST_MAIN(ProtocolWindowTest)
#include "tst_protocolwindow.moc"
