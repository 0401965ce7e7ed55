// A whole examination on the real windows with the tables on a real PostgreSQL server: every
// stored field checked by a query on the server; what a seat's results window shows; a server
// stopped during the examination loses nothing; from the last answer to the results window a seat
// sends few statements, counted in the server's own log.
#include "app/Windows.h"
#include "EngineFolder.h"
#include "GuiHelpers.h"
#include "PostgresCluster.h"
#include "ProgramFixture.h"
#include "engine/OperatorPassword.h"
#include "store/crypto/PasswordHash.h"
#include "store/crypto/PasswordText.h"
#include "store/cursor/TableCursor.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/controls/DataGrid.h"
#include "ui/lock/ClosingWindow.h"
#include "ui/lock/UnlockPrompt.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit4.h"
#include "ui/windows/Unit5.h"

#include <QAbstractButton>
#include <QFile>
#include <QThread>
#include <QLineEdit>
#include <QtTest>

#include <functional>

namespace {

using GuiHelpers::click;
using GuiHelpers::choosePerson;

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

// The server's log of every statement, read from where the last look ended: the statements of
// the program's own sessions (application_name "ustoyan").
class StatementLog
{
public:
    explicit StatementLog(QString path)
        : m_path(std::move(path))
    {
        skip();
    }
    void skip() { m_offset = QFile(m_path).size(); }
    QStringList take()
    {
        QFile file(m_path);
        QStringList statements;
        if (!file.open(QIODevice::ReadOnly))
            return statements;
        file.seek(m_offset);
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            const qsizetype at = line.indexOf("LOG:  ");
            if (line.startsWith("ustoyan|") && (line.contains("LOG:  statement: ") || line.contains("LOG:  execute ")))
                statements << QString::fromUtf8(line.mid(at + 6)).trimmed();
        }
        m_offset = file.pos();
        return statements;
    }

private:
    QString m_path;
    qint64 m_offset = 0;
};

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
    void lastAnswerToResultsWindowInFewStatements_data();
    void lastAnswerToResultsWindowInFewStatements();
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
        QVERIFY(server.stop(PostgresCluster::Stop::Fast));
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

void ServerExaminationTest::lastAnswerToResultsWindowInFewStatements_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("password"); // set: the closing window follows instead of the results
    QTest::newRow("seat") << "seat07" << false;
    QTest::newRow("operator") << PostgresCluster::superuser() << false;
    QTest::newRow("seat, password set") << "seat07" << true;
}

// The last answer stores the result and the results window (or, locked, the closing window)
// follows: the insert, the results window's reading, and the operator's lock reading the
// settings once.
void ServerExaminationTest::lastAnswerToResultsWindowInFewStatements()
{
    QFETCH(QString, user);
    QFETCH(bool, password);
    PostgresCluster &server = *EngineRows::server();
    for (const char *sql : {"ALTER SYSTEM SET log_statement = 'all'", "ALTER SYSTEM SET log_line_prefix = '%a|'",
                            "SELECT pg_reload_conf()"})
        QCOMPARE(server.execute(QStringLiteral("postgres"), QString::fromLatin1(sql)), QString());
    const auto quiet = qScopeGuard([&server] {
        server.execute(QStringLiteral("postgres"), QStringLiteral("ALTER SYSTEM RESET log_statement"));
        server.execute(QStringLiteral("postgres"), QStringLiteral("SELECT pg_reload_conf()"));
    });
    EngineFolder folder(EngineFolder::Postgres, &server, user);
    if (password) {
        QCOMPARE(folder.exec(QStringLiteral(R"(INSERT INTO "UstoyanSettings" ("Name", "Value") VALUES ('OperatorPasswordHash', '%1'))")
                                 .arg(PasswordHash::make(PasswordText::fromText(QStringLiteral("пароль"))))),
                 QString());
    }
    StatementLog log(server.socketDir() + QStringLiteral("/server.log"));

    MessageRecorder recorder;
    ProgramWindows program(folder.path());
    Form1 *start = windows().form1;
    start->show();
    start->Edit1->setText(QStringLiteral("Соколов"));
    start->Edit2->setText(QStringLiteral("Андрей"));
    start->Edit3->setText(QStringLiteral("Петрович"));
    start->Edit4->setText(QStringLiteral("54321"));
    click(start->SpeedButton2);
    click(windows().form3->SpeedButton1);
    QCOMPARE(answerAllYes([&](int answer) {
                 if (answer == 164) {
                     QThread::msleep(200); // the server writes its log as it goes
                     log.skip();
                 }
             }),
             165);
    QCOMPARE(windows().form5->isVisible(), !password);
    QCOMPARE(windows().closing.ifMade() && windows().closing->isVisible(), password);
    QThread::msleep(200);
    const QStringList statements = log.take();
    const QString shown = statements.join(u'\n');
    QVERIFY2(recorder.texts().isEmpty(), qPrintable(recorder.texts().join(u'|')));
    QVERIFY2(statements.size() <= 3, qPrintable(shown));
    QVERIFY2(statements.filter(QStringLiteral("UstoyanSettings")).size() == 1, qPrintable(shown));
    QVERIFY2(statements.filter(QStringLiteral("INSERT INTO \"Result\"")).size() == 1, qPrintable(shown));
}

QTEST_MAIN(ServerExaminationTest)
#include "tst_serverexamination.moc"
