// A whole examination on the real windows with the tables on a real PostgreSQL server: every
// stored field checked by a query on the server; what a seat's results window shows; a server
// stopped during the examination loses nothing.
#include "app/Windows.h"
#include "EngineFolder.h"
#include "GuiHelpers.h"
#include "PostgresCluster.h"
#include "ProgramFixture.h"
#include "engine/OperatorPassword.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/controls/DataGrid.h"
#include "ui/lock/UnlockPrompt.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include <functional>

namespace {

void click(QAbstractButton *button)
{
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

void choosePerson(int row)
{
    Form4 *form = windows().form4;
    GuiHelpers::whileModal(form, [form, row] {
        form->DBGrid1->selectRow(row);
        QTest::keyClick(form->DBGrid1, Qt::Key_Escape);
    });
    click(windows().form1->SpeedButton1);
}

// Answers every question "Да" by clicking; `afterAnswer(n)` runs after the n-th click.
int answerAllYes(const std::function<void(int)> &afterAnswer)
{
    Form2 *questions = windows().form2;
    int clicks = 0;
    while (questions->isVisible() && clicks < 1000) {
        QTest::mouseClick(questions->SpeedButton1, Qt::LeftButton);
        afterAnswer(++clicks);
    }
    return clicks;
}

const QString StoredFields = QStringLiteral(
    R"(SELECT concat_ws('|', "F", "I", "O", "CH", "PRIM", "DAT", "LOG", "PR", "KP", "MN", "Leg4", "Leg4Sten", "Leg4Grup", )"
    R"("PRSten", "KPSten", "MNSten", length("Answers") > 0, length("Uuid"), "StoredBy") FROM "Result" WHERE "F" = 'Соколов')");

} // namespace

// What happens to the server during the examination, after the n-th answer.
using DuringExamination = std::function<void(PostgresCluster &, int answer)>;
Q_DECLARE_METATYPE(DuringExamination)

class ServerExaminationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_TEST_SERVER();
        EngineFolder first(EngineFolder::Postgres, EngineRows::server());
        QCOMPARE(EngineRows::server()->execute("postgres", "CREATE ROLE seat07 LOGIN IN ROLE ustoyan_seat"), QString());
    }
    void cleanupTestCase() { EngineRows::stopServer(); }

    void examinationIsStoredOnTheServer_data();
    void examinationIsStoredOnTheServer();
    void stoppedServerKeepsTheRegisterShut();
};

void ServerExaminationTest::examinationIsStoredOnTheServer_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<DuringExamination>("during");
    QTest::addColumn<int>("shownResults");
    QTest::addColumn<QStringList>("messages");
    const DuringExamination nothing = [](PostgresCluster &, int) {};
    QTest::newRow("operator") << PostgresCluster::superuser() << nothing << 2 << QStringList();
    QTest::newRow("seat") << "seat07" << nothing << 1 << QStringList();
    QTest::newRow("server stopped during the examination")
        << PostgresCluster::superuser() << DuringExamination([](PostgresCluster &server, int answer) {
               if (answer == 140)
                   QVERIFY(server.stop());
           })
        << 2
        << QStringList{"Ошибка сохоанениия результатов в БД",
                       "Результат обследования сохранён и будет записан в базу данных позже."};
}

void ServerExaminationTest::examinationIsStoredOnTheServer()
{
    QFETCH(QString, user);
    QFETCH(DuringExamination, during);
    QFETCH(int, shownResults);
    QFETCH(QStringList, messages);
    PostgresCluster &server = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &server, user);
    QCOMPARE(folder.exec(R"(INSERT INTO "FIO" ("F", "I", "O", "CH", "Prim") VALUES ('Соколов', 'Андрей', 'Петрович', '54321', 'рядовой'))"),
             QString());
    QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F", "StoredBy", "Uuid") VALUES ('Чужой', 'seat99', 'other-seat'))"), QString());

    MessageRecorder recorder;
    {
        ProgramWindows program(folder.path());
        Form1 *start = windows().form1;
        start->show();
        choosePerson(0);
        QCOMPARE(start->Edit1->text(), QStringLiteral("Соколов"));
        click(start->SpeedButton2);
        click(windows().form3->SpeedButton1);
        QCOMPARE(answerAllYes([&](int answer) { during(server, answer); }), 165);
        QStringList shown = recorder.texts();
        if (!messages.isEmpty()) {
            // The first box names the cause, in Russian, after the failure.
            QVERIFY2(shown.value(0).contains(QStringLiteral("\nПричина: ")) && shown.value(0).contains(QStringLiteral("сервер")),
                     qPrintable(shown.value(0)));
            shown[0] = shown[0].section(u'\n', 0, 0);
        }
        QCOMPARE(shown.mid(0, messages.size()), messages);
        if (!messages.isEmpty()) {
            // The results window re-reads its table when shown and says why it cannot.
            QCOMPARE(shown.size(), messages.size() + 1);
            QVERIFY2(shown.last().contains(QStringLiteral("нет связи с сервером базы данных")), qPrintable(shown.last()));
        } else {
            QCOMPARE(shown.size(), 0);
        }
        QVERIFY(windows().form5->isVisible());

        if (!messages.isEmpty()) { // kept on the seat; delivered once the server is back
            QVERIFY(server.start());
            QCOMPARE(ResultOutbox::standard().deliverTo(*windows().form2->Table2), 1);
            windows().form2->Table2->refresh();
        }
        QCOMPARE(windows().form2->Table2->recordCount(), shownResults);
        if (messages.isEmpty()) // the stored result is the current one
            QCOMPARE(windows().form2->Table2->fieldText("F"), QStringLiteral("Соколов"));
    }
    // The fields as the examination of the start of the road stores them, all "Да".
    const QString stored = QStringLiteral("Соколов|Андрей|Петрович|54321|рядовой|%1|0|73|21|18|112|1|3|1|3|3|t|36|%2")
                               .arg(QDate::currentDate().toString(Qt::ISODate), user);
    QCOMPARE(folder.scalar(StoredFields).toString(), stored);
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 2);
    QVERIFY(ResultOutbox::standard().pending().isEmpty());
}

// The psychologist's password is set and the seat's server stops: "Обследуемый" opens nothing,
// one box says why; with the server back the password is asked for and the register opens.
void ServerExaminationTest::stoppedServerKeepsTheRegisterShut()
{
    PostgresCluster &server = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &server);
    const QString password = QStringLiteral("кабинет 12");
    OperatorPassword(folder.path()).set(password);
    MessageRecorder recorder;
    {
        ProgramWindows program(folder.path());
        windows().form1->show();
        int registerOpened = 0;
        const auto openRegister = [&] {
            GuiHelpers::whileModal(windows().form4, [&] { registerOpened += windows().form4->isVisible() ? 1 : 0; });
            click(windows().form1->SpeedButton1);
            QCoreApplication::processEvents(); // the register's check runs even when it did not open
        };
        QVERIFY(server.stop());
        openRegister();
        QCOMPARE(registerOpened, 0);
        QVERIFY(recorder.passwordRequests.isEmpty());
        QCOMPARE(recorder.texts().size(), 1);
        QVERIFY2(recorder.texts()[0].startsWith(UnlockPrompt::unreadable(QString())), qPrintable(recorder.texts()[0]));

        QVERIFY(server.start());
        recorder.clear();
        recorder.passwords = QStringList{password};
        openRegister();
        QCOMPARE(recorder.passwordRequests.size(), 1);
        QCOMPARE(registerOpened, 1);
    }
    OperatorPassword(folder.path()).remove();
}

QTEST_MAIN(ServerExaminationTest)
#include "tst_serverexamination.moc"
