// The data tool's server commands on a real PostgreSQL server: init-server, import-questions on
// the server, copy-to-server.
#include "EngineFolder.h"
#include "PostgresCluster.h"
#include "SqlHelpers.h"
#include "store/database/Schema.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the data tool with real command lines and judges each run by its exit code, its output or
// error text, and the rows left in the database afterwards. The tests share one PostgreSQL server,
// started for the run and stopped at the end, while each test sets up its own folders and
// receiving database. The usual course is to plant a few rows on the receiving side, run a
// command, and compare counts that come out differently for added, skipped and lost records. The
// functions ending in _data supply rows, and Qt Test runs the matching test once for each row.
class ServerToolTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase once before the tests, and a skip or failure here keeps all
        // of them from running, so the tests below need no check of their own.
        REQUIRE_TEST_SERVER();
    }
    // Called once after the last test, also when tests have failed, so the server does not outlive
    // the run.
    void cleanupTestCase() { EngineRows::stopServer(); }

    void initServerCreatesOnceAndRefusesAfter();
    void importQuestionsReachesTheServer();
    void copyToServerTakesWhatIsNotThere();
    void bothRoadsTakeTheSameRecords_data();
    void bothRoadsTakeTheSameRecords();
    void copyToServerChangesNothingWhenItFails_data();
    void copyToServerChangesNothingWhenItFails();
};

// Three runs of init-server: on a database without tables, on the same database again, and on a
// folder with no settings. Between the first two a person is added, because the question count
// alone would be 165 both for tables left alone and for tables created anew.
void ServerToolTest::initServerCreatesOnceAndRefusesAfter()
{
    PostgresCluster &server = *EngineRows::server();
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Bd";
    QDir().mkpath(folder);
    // The folder and database are set up by hand here: an EngineFolder, as the other tests use,
    // comes with the program's tables already in place, and the first run has to meet a database
    // that has none.
    QVERIFY(server.createDatabase("toolinit"));
    server.writeSettings(folder, "toolinit", PostgresCluster::superuser());

    const TestData::ToolRun first = TestData::runTool({"init-server", folder});
    QCOMPARE(first.err, QString());
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out, QStringLiteral("На сервере, указанном в папке %1, созданы таблицы программы\n").arg(folder));
    QCOMPARE(server.scalar("toolinit", R"(SELECT count(*) FROM "Vopros")").toInt(), 165);
    QCOMPARE(server.scalar("toolinit", R"(SELECT "Vopros" FROM "Vopros" WHERE "NumVopros" = 7)").toString(),
             QStringLiteral("Вопрос 7. Текст вопроса поставляется вместе с методикой."));
    // Checks that rows in order of Id are also in order of question number. Both strings are built
    // from the same joined rows, one sorted by Id and one by number; if question 2 had been stored
    // before question 1, the left one would begin "2,1" and the right one "1,2".
    QCOMPARE(server.scalar("toolinit", R"(SELECT string_agg("NumVopros"::text, ',' ORDER BY "Id") = string_agg(n::text, ',' ORDER BY n) )"
                                       R"(FROM "Vopros" JOIN generate_series(1, 165) AS n ON n = "NumVopros")").toBool(), true);
    QCOMPARE(server.scalar("toolinit", R"(SELECT "Version" FROM "UstoyanSchema")").toInt(), Schema::Version);
    QCOMPARE(server.scalar("toolinit", R"(SELECT count(*) FROM "FIO")").toInt(), 0);

    // A marker for the second run: it is there afterwards only if the tables were not emptied or
    // made again.
    QCOMPARE(server.execute("toolinit", R"(INSERT INTO "FIO" ("F") VALUES ('Оставить'))"), QString());
    const TestData::ToolRun second = TestData::runTool({"init-server", folder});
    QCOMPARE(second.exitCode, 1);
    // The server is named as host:port/database, and the host is the socket directory, since that
    // is how this test server is reached.
    QCOMPARE(second.err, QStringLiteral("ustoyan-bd: На сервере «%1:%2/toolinit» таблицы программы уже есть: ничего не изменено.\n")
                             .arg(server.socketDir())
                             .arg(server.port()));
    QCOMPARE(server.scalar("toolinit", R"(SELECT count(*) FROM "FIO")").toInt(), 1);
    QCOMPARE(server.scalar("toolinit", R"(SELECT count(*) FROM "Vopros")").toInt(), 165);

    // The parent of the folder used above: server.ini was written into Bd only, so the tool finds
    // none here.
    const TestData::ToolRun noSettings = TestData::runTool({"init-server", dir.path()});
    QCOMPARE(noSettings.exitCode, 1);
    QCOMPARE(noSettings.err, QStringLiteral("ustoyan-bd: В папке «%1» нет файла настроек сервера «server.ini».\n").arg(dir.path()));
}

// The count of 165 after the import shows that the new texts took the place of the old ones:
// adding them beside the old would give 330.
void ServerToolTest::importQuestionsReachesTheServer()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    QTemporaryDir dir;
    QFile file(dir.filePath("q.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One line for each question, number and text parted by a tab: question 12 is "12", a tab,
    // "Новый текст 12".
    for (int n = 1; n <= 165; ++n)
        file.write(QByteArray::number(n) + "\tНовый текст " + QByteArray::number(n) + "\n");
    // Closing writes out what QFile still buffers; without it the tool could read a file cut
    // short.
    file.close();
    const TestData::ToolRun run = TestData::runTool({"import-questions", folder.path(), file.fileName()});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(folder.scalar(R"(SELECT "Vopros" FROM "Vopros" WHERE "NumVopros" = 12)").toString(), QStringLiteral("Новый текст 12"));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Vopros")").toInt(), 165);
    // The number of rows is also kept in a table of its own, and it has to agree with the real
    // count after the questions are replaced.
    QCOMPARE(folder.scalar(R"(SELECT "Rows" FROM "UstoyanRowCount" WHERE "TableName" = 'Vopros')").toInt(), 165);
}

// The server already holds one of the two people and one of the three results, so the first run
// must report 1 added and 1 skipped, then 2 added and 1 skipped. The second run must skip
// everything.
void ServerToolTest::copyToServerTakesWhatIsNotThere()
{
    EngineFolder server(EngineFolder::Postgres, EngineRows::server());
    TempDataFolder seat(TempDataFolder::DatabaseOnly);
    const QString file = seat.databaseFile();
    // The first person's note is missing on the server, yet he counts as already there, so the
    // note takes no part in the match. The second has NULL for a patronymic, to see that it
    // arrives as NULL.
    SqlHelpers::exec(file, "INSERT INTO FIO (F, I, O, CH, Prim) VALUES ('Иванов', 'Иван', 'Иванович', '1', 'есть'), "
                           "('Петров', 'Пётр', NULL, '2', 'новый')");
    // One result whose identifier is already on the server, one with a new identifier, and one
    // with none at all.
    SqlHelpers::exec(file, "INSERT INTO Result (F, I, CH, DAT, LOG, PR, Answers, Uuid) VALUES "
                           "('Иванов', 'Иван', '1', '2026-12-01', 3, 40, '1Д 2Н', 'aaaaaaaa-0000-4000-8000-000000000001'), "
                           "('Петров', 'Пётр', '2', '2026-12-02', 5, 41, '1Н', 'aaaaaaaa-0000-4000-8000-000000000002'), "
                           "('Сидоров', NULL, '3', '2026-12-03', 2, 42, NULL, NULL)");
    QCOMPARE(server.exec(R"(INSERT INTO "FIO" ("F", "I", "O", "CH") VALUES ('Иванов', 'Иван', 'Иванович', '1'))"), QString());
    // Only the surname and the identifier are filled in, so the date and the scores differ from
    // the seat's row, and the identifier alone must make the two the same result.
    QCOMPARE(server.exec(R"(INSERT INTO "Result" ("F", "Uuid") VALUES ('Иванов', 'aaaaaaaa-0000-4000-8000-000000000001'))"), QString());

    const TestData::ToolRun run = TestData::runTool({"copy-to-server", seat.path(), server.path()});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Обследуемые: добавлено 1, пропущено (уже есть) 1.\n"
                                     "Результаты: добавлено 2, пропущено (уже есть) 1.\n"));
    QCOMPARE(server.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 2);
    QCOMPARE(server.scalar(R"(SELECT "Prim" FROM "FIO" WHERE "F" = 'Петров' AND "O" IS NULL)").toString(), QStringLiteral("новый"));
    // In SQL, joining with || gives NULL as soon as one part is NULL, so this single comparison
    // also fails if any of the five fields was not copied.
    QCOMPARE(server.scalar(R"(SELECT "F" || '|' || "DAT" || '|' || "LOG" || '|' || "PR" || '|' || "Answers" FROM "Result" )"
                           R"(WHERE "Uuid" = 'aaaaaaaa-0000-4000-8000-000000000002')").toString(),
             QStringLiteral("Петров|2026-12-02|5|41|1Н"));
    // The result that came without an identifier was given one on the way: 36 characters is the
    // usual written form, 32 digits and 4 hyphens without braces.
    QCOMPARE(server.scalar(R"(SELECT count(*) FROM "Result" WHERE "F" = 'Сидоров' AND length("Uuid") = 36)").toInt(), 1);
    // One result was there and two were added, so the kept count must have followed the copy to 3.
    QCOMPARE(server.scalar(R"(SELECT "Rows" FROM "UstoyanRowCount" WHERE "TableName" = 'Result')").toInt(), 3);

    // Again: everything is there, the result without an identifier recognised by its fields.
    const TestData::ToolRun again = TestData::runTool({"copy-to-server", seat.path(), server.path()});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QStringLiteral("Обследуемые: добавлено 0, пропущено (уже есть) 2.\n"
                                       "Результаты: добавлено 0, пропущено (уже есть) 3.\n"));
    // A fourth row would mean that the result without an identifier had been taken for a new one.
    QCOMPARE(server.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 3);
}

// The engine travels as an int because the column is declared so; the test turns it back into the
// enum when it creates the receiving folder.
void ServerToolTest::bothRoadsTakeTheSameRecords_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("command");
    QTest::newRow("merge into a folder") << int(EngineFolder::Sqlite) << QStringLiteral("merge");
    QTest::newRow("copy to the server") << int(EngineFolder::Postgres) << QStringLiteral("copy-to-server");
}

// The same seat's folder gives the same records whichever database receives it: two equal results
// without an identifier are two examinations and both come; a result equal to one there before
// does not; a person matches with an empty patronymic stored as nothing or as an empty text.
void ServerToolTest::bothRoadsTakeTheSameRecords()
{
    QFETCH(int, engine);
    QFETCH(QString, command);
    EngineFolder target(EngineFolder::Engine(engine), EngineRows::server());
    TempDataFolder seat(TempDataFolder::DatabaseOnly);
    const QString file = seat.databaseFile();
    // The first two rows are one person, as NULL and an empty patronymic match, so only the first
    // is added and its note stays. With the third person already in the target this makes 1 added
    // and 2 skipped.
    SqlHelpers::exec(file, "INSERT INTO FIO (F, I, O, CH, Prim) VALUES ('Петров', 'Пётр', NULL, '5678', 'первый'), "
                           "('Петров', 'Пётр', '', '5678', 'второй'), ('Новиков', 'Олег', 'Ильич', '9', NULL)");
    // The first result equals one in the target field by field, empty answers included, and is
    // skipped. The two alike and the one with an identifier are new, which makes 3 added.
    SqlHelpers::exec(file, "INSERT INTO Result (F, I, CH, DAT, LOG, PR, Answers, Uuid) VALUES "
                           "('Старый', 'Сергей', '1', '2020-01-01', 5, 30, NULL, NULL), "
                           "('Сидоров', 'Семён', '3', '2026-12-03', 2, 42, '1Д', NULL), "
                           "('Сидоров', 'Семён', '3', '2026-12-03', 2, 42, '1Д', NULL), "
                           "('Петров', 'Пётр', '5678', '2026-12-02', 4, 41, '1Н', 'aaaaaaaa-0000-4000-8000-000000000002')");
    QCOMPARE(target.exec(R"(INSERT INTO "FIO" ("F", "I", "O", "CH") VALUES ('Новиков', 'Олег', 'Ильич', '9'))"), QString());
    QCOMPARE(target.exec(R"(INSERT INTO "Result" ("F", "I", "CH", "DAT", "LOG", "PR") )"
                         R"(VALUES ('Старый', 'Сергей', '1', '2020-01-01', 5, 30))"), QString());

    // merge names the receiving folder first, copy-to-server the seat's.
    const QStringList arguments = command == "merge" ? QStringList{command, target.path(), seat.path()}
                                                     : QStringList{command, seat.path(), target.path()};
    const TestData::ToolRun first = TestData::runTool(arguments);
    QCOMPARE(first.err, QString());
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out, QStringLiteral("Обследуемые: добавлено 1, пропущено (уже есть) 2.\n"
                                       "Результаты: добавлено 3, пропущено (уже есть) 1.\n"));
    QCOMPARE(target.scalar(R"(SELECT count(*) FROM "Result" WHERE "F" = 'Сидоров')").toInt(), 2);
    // DISTINCT would give 1 if the two equal results had been given the same identifier.
    QCOMPARE(target.scalar(R"(SELECT count(DISTINCT "Uuid") FROM "Result" WHERE "F" = 'Сидоров' AND length("Uuid") = 36)").toInt(), 2);
    QCOMPARE(target.scalar(R"(SELECT count(*) FROM "Result" WHERE "F" = 'Старый')").toInt(), 1);
    QCOMPARE(target.scalar(R"(SELECT "Prim" FROM "FIO" WHERE "F" = 'Петров')").toString(), QStringLiteral("первый"));

    // Now the equal pair is skipped as well: each of the two finds its own match in the target.
    // The totals stay at 1 + 3 = 4 results and 1 + 1 = 2 people.
    const TestData::ToolRun again = TestData::runTool(arguments);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QStringLiteral("Обследуемые: добавлено 0, пропущено (уже есть) 3.\n"
                                       "Результаты: добавлено 0, пропущено (уже есть) 4.\n"));
    QCOMPARE(target.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 4);
    QCOMPARE(target.scalar(R"(SELECT count(*) FROM "FIO")").toInt(), 2);
}

// Each row spoils one side, the server or the seat's folder, and leaves the other text empty,
// which the test takes as no change. The message is a fragment to look for, not the whole error.
void ServerToolTest::copyToServerChangesNothingWhenItFails_data()
{
    QTest::addColumn<QString>("serverChange");
    QTest::addColumn<QString>("seatChange");
    QTest::addColumn<QString>("message");
    // The server refuses the third result, after the register and two results went in.
    QTest::newRow("refused half way")
        << R"(CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN )"
           R"(IF NEW."F" = 'Сидоров' THEN RAISE EXCEPTION 'отказано'; END IF; RETURN NEW; END $$; )"
           R"(CREATE TRIGGER refuse BEFORE INSERT ON "Result" FOR EACH ROW EXECUTE FUNCTION refuse())"
        << QString() << "отказано";
    // A column this program does not know marks the folder as written by a newer one.
    QTest::newRow("seat of a newer program") << QString() << "ALTER TABLE Result ADD COLUMN Extra TEXT"
                                             << "записана более новой версией программы";
    QTest::newRow("seat that check faults") << QString() << "ALTER TABLE Result DROP COLUMN LOG"
                                            << "не принята для слияния: В таблице «Result» нет поля «LOG».";
}

// After the failed run the server must look as it did before: the planted person, no results, and
// a kept count to match.
void ServerToolTest::copyToServerChangesNothingWhenItFails()
{
    QFETCH(QString, serverChange);
    QFETCH(QString, seatChange);
    QFETCH(QString, message);
    EngineFolder server(EngineFolder::Postgres, EngineRows::server());
    TempDataFolder seat(TempDataFolder::DatabaseOnly);
    const QString file = seat.databaseFile();
    SqlHelpers::exec(file, "INSERT INTO FIO (F, I, CH) VALUES ('Петров', 'Пётр', '2'), ('Сидоров', 'Семён', '3')");
    // The order matters for the row where the server refuses: the refused surname comes last, so
    // two results have gone in by the time the error is raised.
    SqlHelpers::exec(file, "INSERT INTO Result (F, CH, DAT, LOG, Uuid) VALUES ('Петров', '2', '2026-12-02', 5, NULL), "
                           "('Петров', '2', '2026-12-03', 4, 'aaaaaaaa-0000-4000-8000-000000000009'), "
                           "('Сидоров', '3', '2026-12-04', 2, NULL)");
    // The seat is altered only after its rows are in, because the insert above names LOG, which
    // one of the changes drops.
    if (!seatChange.isEmpty())
        SqlHelpers::exec(file, seatChange);
    // With one person there beforehand, a register left alone can be told from one that was
    // emptied.
    QCOMPARE(server.exec(R"(INSERT INTO "FIO" ("F") VALUES ('Был'))"), QString());
    if (!serverChange.isEmpty())
        QCOMPARE(server.exec(serverChange), QString());

    const TestData::ToolRun run = TestData::runTool({"copy-to-server", seat.path(), server.path()});
    QCOMPARE(run.exitCode, 1);
    // A single newline means the tool reports the failure as one line, even when the cause comes
    // from the server.
    QVERIFY2(run.err.contains(message) && run.err.count('\n') == 1, qPrintable(run.err));
    // A person left over from the failed copy would show here as a second name after a comma.
    QCOMPARE(server.scalar(R"(SELECT string_agg("F", ',') FROM "FIO")").toString(), QStringLiteral("Был"));
    QCOMPARE(server.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 0);
    // The kept count must be undone together with the rows; 3 here would mean that the two copied
    // people were still counted.
    QCOMPARE(server.scalar(R"(SELECT "Rows" FROM "UstoyanRowCount" WHERE "TableName" = 'FIO')").toInt(), 1);
}

// Gives the program a main() with no GUI application. The moc output is included below because the
// class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(ServerToolTest)
#include "tst_servertool.moc"
