// A mixed answer pattern given with the mouse on the real question window: the stored result
// carries the scores counted by hand from the printed key, not by the program's own key.
#include "app/Windows.h"
#include "GuiHelpers.h"
#include "ProgramFixture.h"
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"

#include <QAbstractButton>
#include <QtTest>

class QuestionWindowScoresTest : public QObject
{
    Q_OBJECT

private slots:
    void firstHalfYesThroughTheButtons();
};

void QuestionWindowScoresTest::firstHalfYesThroughTheButtons()
{
    ProgramFixture program;
    Form1 *start = windows().form1;
    Form2 *questions = windows().form2;
    start->show();
    GuiHelpers::fillCard({"Лебедев", "Олег", "Юрьевич", "30517", ""});
    QTest::mouseClick(start->SpeedButton2, Qt::LeftButton); // "Старт"
    QTest::mouseClick(windows().form3->SpeedButton1, Qt::LeftButton); // "Начать тест"
    QVERIFY(questions->isVisible());

    // "Да" to questions 1 to 82, "Нет" to 83 to 165, each by a click on the shown question.
    int clicks = 0;
    while (questions->isVisible() && clicks < 200) {
        const int number = questions->examination().position() + 1;
        QVERIFY(questions->DBMemo1->toPlainText().startsWith(QStringLiteral("Вопрос %1.").arg(number)));
        QTest::mouseClick(number <= 82 ? questions->SpeedButton1 : questions->SpeedButton2, Qt::LeftButton);
        ++clicks;
    }
    QCOMPARE(clicks, 165);
    QVERIFY(windows().form5->isVisible());

    // Counted by hand from the printed key:
    //   LOG "Нет" 92 101 116 128 138 148                                              =  6
    //   PR  "Да"  4 6 7 8 11 12 15 16 17 18 20 21 28 29 30 37 39 40 41 47 57 60 63 65 67 68
    //             70 71 73 75 80 82                                                   = 32
    //   PR  "Нет" 87 105 127 132 134 140                                              =  6  PR 38
    //   KP  "Да"  9 24 27 33 43 46 61 64 81                                           =  9
    //   KP  "Нет" 85 107 130 144 147 159                                              =  6  KP 15
    //   MN  "Да"  14 22 36 42 50 56 59 72 77 79                                       = 10
    //   MN  "Нет" 97 100 160 163                                                      =  4  MN 14
    //   Leg4 38 + 15 + 14 = 67; stens PR 33-42 -> 4, KP 13-15 -> 6, MN 13-14 -> 5,
    //   Leg4 60-72 -> 4; group of sten 4 -> 2.
    const QVariantList expected{"Лебедев", 6, 38, 15, 14, 67, 4, 2, 4, 6, 5};
    const QVariantList stored = SqlHelpers::rows(program.folder.databaseFile(),
                                                 "SELECT F, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, "
                                                 "KPSten, MNSten FROM Result")
                                    .value(0);
    QCOMPARE(stored.size(), expected.size());
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(stored[c].toString(), expected[c].toString());
    QVERIFY(program.messages.requests.isEmpty());
}

QTEST_MAIN(QuestionWindowScoresTest)
#include "tst_questionwindowscores.moc"
