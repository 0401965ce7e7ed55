// The follow-up on the real windows: the start window's line with the counts (read on a thread of
// its own) leading to the lists, the lists with why, the talk's form recording through its own
// controls and refusing a further examination without its date, and the summary window's page for
// the commander without a name.
#include "app/Windows.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "report/views/ViewPage.h"
#include "ui/views/FollowUpDialog.h"
#include "ui/views/FollowUpMenu.h"
#include "ui/views/FollowUpWindow.h"
#include "ui/views/SummaryWindow.h"
#include "ui/views/ViewPageWidget.h"
#include "ui/windows/ResultsExportMenu.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// F, CH, DAT, LOG, Leg4Grup, LongestRun, MeanAnswerMs, Uuid. Waiting: 3 (group 3), 2 (lie 11);
// result 1 is just short of every mark.
void fill(const QString &databaseFile)
{
    SqlHelpers::exec(databaseFile,
                     "INSERT INTO Result (F, I, O, CH, DAT, LOG, Leg4Grup, LongestRun, MeanAnswerMs, Uuid, PRSten, KPSten, "
                     "MNSten, Leg4Sten) VALUES "
                     "('Алексеев', 'Андрей', 'Петрович', '101', '2026-11-01', 10, 2, 14, 2000, 'u1', 5, 5, 5, 5), "
                     "('Борисов', 'Борис', 'Иванович', '101', '2026-11-02', 11, 2, 14, 2000, 'u2', 5, 5, 5, 5), "
                     "('Васильев', 'Василий', 'Сергеевич', '101', '2026-11-03', 3, 3, 14, 2000, 'u3', 2, 2, 2, 2)");
}

QStringList column(const QTableWidget *table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, column)->text();
    return cells;
}

// Answers the next modal dialog of type Dialog with `answer` once it shows.
template <typename Dialog>
void whenShown(const std::function<void(Dialog *)> &answer)
{
    QTimer::singleShot(50, [answer] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible()) {
                answer(dialog);
                return;
            }
        whenShown<Dialog>(answer);
    });
}

} // namespace

class FollowUpWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void startWindowLineLeadsToTheLists();
    void talkRecordedThroughTheForm();
    void commanderPageInTheSummaryWindow();
};

void FollowUpWindowsTest::startWindowLineLeadsToTheLists()
{
    ProgramFixture fixture(TempDataFolder::Full, fill);
    Form1 *start = windows().form1;
    const int plainHeight = start->height();
    start->show();
    QTRY_VERIFY(start->AttentionLine && start->AttentionLine->isVisible());
    QCOMPARE(start->AttentionLine->text().contains("Ждут беседы с психологом: 2 результата. Пора на повторное обследование: 0 человек."),
             true);
    QCOMPARE(start->height(), plainHeight + start->AttentionLine->height());
    // Nothing the window's layout fixes moved.
    QCOMPARE(start->SpeedButton2->geometry(), QRect(484, 264, 153, 29));
    emit start->AttentionLine->linkActivated("lists");
    auto *lists = windows().form5->findChild<FollowUpWindow *>();
    QVERIFY(lists && lists->isVisible());
    QCOMPARE(lists->tabs()->currentIndex(), int(FollowUpWindow::Attention));
    QCOMPARE(column(lists->attentionTable(), 0), (QStringList{"3", "2"}));
    QCOMPARE(column(lists->attentionTable(), 4), (QStringList{"3 группа", "уровень лжи 11"}));
    QCOMPARE(lists->attentionCount()->text(), QStringLiteral("Результатов без записи о беседе: 2"));
    // The results grid's menu has both lists, with their keys.
    auto *menu = windows().form5->ExportMenu->menu()->findChild<FollowUpMenu *>();
    QVERIFY(menu && menu->attentionAction()->isVisible() && !menu->attentionAction()->shortcut().isEmpty());
}

void FollowUpWindowsTest::talkRecordedThroughTheForm()
{
    ProgramFixture fixture(TempDataFolder::Full, fill);
    auto *menu = windows().form5->ExportMenu->menu()->findChild<FollowUpMenu *>();
    QVERIFY(menu);
    menu->dueAction()->trigger();
    FollowUpWindow *lists = menu->window();
    QVERIFY(lists && lists->isVisible());
    QCOMPARE(lists->tabs()->currentIndex(), int(FollowUpWindow::Due));
    QCOMPARE(lists->dueTable()->rowCount(), 0);
    lists->tabs()->setCurrentIndex(FollowUpWindow::Attention);
    lists->attentionTable()->selectRow(0); // result 3
    // First a further examination without a date it could take: the due date is left as it was
    // offered, but set before the talk — refused with the reason; then a date in the past.
    bool refused = false;
    whenShown<FollowUpDialog>([&](FollowUpDialog *form) {
        form->decisionBox()->setCurrentIndex(form->decisionBox()->findText("повторное обследование"));
        QVERIFY(form->dueDateBox()->isEnabled());
        form->talkDateBox()->setDate(QDate::currentDate().addDays(-10));
        form->dueDateBox()->setDate(QDate::currentDate().addDays(-11));
        form->recordButton()->click();
        refused = form->isVisible() && !fixture.messages.texts().isEmpty();
        form->dueDateBox()->setDate(QDate::currentDate().addDays(-2));
        form->noteBox()->insertPlainText("Беседа проведена"); // QTest types no Cyrillic keys
        form->recordButton()->click();
    });
    lists->talkButton()->click();
    QVERIFY(refused);
    QVERIFY(fixture.messages.texts().last().contains("раньше даты беседы"));
    const auto rows = SqlHelpers::rows(fixture.folder.databaseFile(),
                                       "SELECT ResultUuid, Decision, DueDate, Note FROM FollowUp");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0], (QVariantList{"u3", 4, QDate::currentDate().addDays(-2).toString(Qt::ISODate), "Беседа проведена"}));
    // The lists read anew: result 3 left the first and is overdue in the second.
    QCOMPARE(column(lists->attentionTable(), 0), (QStringList{"2"}));
    QCOMPARE(column(lists->dueTable(), 0), (QStringList{"3"}));
    QCOMPARE(lists->dueTable()->item(0, 2)->text(), QStringLiteral("2 дня"));
    // The form of the same result shows the record made before.
    lists->tabs()->setCurrentIndex(FollowUpWindow::Due);
    lists->dueTable()->selectRow(0);
    QString history;
    whenShown<FollowUpDialog>([&](FollowUpDialog *form) {
        history = form->historyLabel()->text();
        form->reject();
    });
    lists->talkButton()->click();
    QVERIFY2(history.contains("повторное обследование к " + QDate::currentDate().addDays(-2).toString("dd.MM.yyyy")
                              + ": Беседа проведена"),
             qPrintable(history));
}

void FollowUpWindowsTest::commanderPageInTheSummaryWindow()
{
    ProgramFixture fixture(TempDataFolder::Full, fill);
    windows().form5->ExportMenu->summaryAction()->trigger();
    auto *summary = windows().form5->findChild<SummaryWindow *>();
    QVERIFY(summary && summary->isVisible());
    const auto texts = [&] {
        QStringList shown;
        for (const ViewPage &page : summary->page()->document().pages)
            for (const PageText &text : page.texts)
                shown << text.text;
        return shown.join('\n');
    };
    QVERIFY(texts().contains("Васильев"));
    summary->commanderBox()->click();
    const QString page = texts();
    QVERIFY2(page.contains("СВОДКА ДЛЯ КОМАНДИРА") && page.contains("Обследовано: менее 5"), qPrintable(page));
    for (const char *name : {"Алексеев", "Борисов", "Васильев"})
        QVERIFY2(!page.contains(QString::fromUtf8(name)), name);
}

QTEST_MAIN(FollowUpWindowsTest)
#include "tst_followupwindows.moc"
