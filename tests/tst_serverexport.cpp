// Results leaving a data folder whose tables are on a real PostgreSQL server: the same files as
// from the SQLite file (CSV byte for byte, XLSX cell for cell), the same filters, chunks read in
// one snapshot, conclusions in one PDF, and the jobs on the SQLite file itself refusing clearly.
#include "DocumentReaders.h"
#include "EngineFolder.h"
#include "ExportFixture.h"
#include "PostgresCluster.h"
#include "report/export/ResultExport.h"
#include "store/base/StoreError.h"
#include "store/database/server/ServerSettings.h"
#include "store/transfer/ResultSource.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace TransferFixture;
using namespace ExportFixture;

namespace {

// Stores results on the folder's server with bound values, as another seat would; the error
// text, or empty.
QString addServerResults(const EngineFolder &folder, const QList<QVariantMap> &results)
{
    // The same connection name is needed to add and to remove the connection. Qt requires every
    // QSqlDatabase and QSqlQuery on it to be gone before removal, which is why the work sits in an
    // inner block that ends first.
    const QString name = QStringLiteral("fixture-writer");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        ServerSettings::read(folder.path())->configure(db);
        // A failed open is not returned at once: the loop below breaks on its first pass, so
        // control still reaches the removal of the connection.
        if (!db.open())
            failure = db.lastError().text();
        // The first failure ends the loop, so the text returned is that of the statement that
        // failed first and not of a later one. Results inserted before it are not taken back here.
        for (const QVariantMap &result : results) {
            if (!failure.isEmpty())
                break;
            // Field names are quoted because PostgreSQL folds unquoted names to lower case, and
            // "Result" has mixed-case columns.
            QStringList names;
            for (const QString &field : result.keys())
                names << '"' + field + '"';
            QSqlQuery insert(db);
            // QVariantMap gives keys() and values() in the same sorted order, so the n-th
            // placeholder belongs to the n-th name. A map with F and NN becomes INSERT INTO
            // "Result" ("F","NN") VALUES (?,?), with the value of F bound first.
            insert.prepare(QStringLiteral(R"(INSERT INTO "Result" (%1) VALUES (%2))")
                               .arg(names.join(','), QStringList(result.size(), QStringLiteral("?")).join(',')));
            for (const QVariant &value : result.values())
                insert.addBindValue(value);
            if (!insert.exec())
                failure = insert.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

// The server folder of a test with the fixture stored, and a SQLite folder with the same.
struct BothEngines
{
    // Both folders are members and are therefore ready before the constructor's body fills them.
    EngineFolder server{EngineFolder::Postgres, EngineRows::server()};
    TempDataFolder sqlite{TempDataFolder::DatabaseOnly};

    BothEngines()
    {
        // A failed fixture ends the whole program through qFatal. QVERIFY would at best leave this
        // constructor, and the test would go on to compare folders that do not hold the same
        // results.
        const QString failure = addServerResults(server, fixtureResults());
        if (!failure.isEmpty())
            qFatal("fixture on the server: %s", qPrintable(failure));
        addFixtureResults(sqlite.databaseFile());
    }
};

} // namespace

using Arguments = std::function<QStringList(const QString &serverFolder, const QString &sqliteFolder, const QString &out)>;
// The declarations let both types travel as columns of a _data table and be taken out with QFETCH.
Q_DECLARE_METATYPE(Arguments)
Q_DECLARE_METATYPE(ResultFilter)

class ServerExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_TEST_SERVER();
    }
    // Runs once after the last test, because the tests share the server that EngineRows::server()
    // hands out.
    void cleanupTestCase() { EngineRows::stopServer(); }

    void csvIsTheSameAsFromTheFile();
    void xlsxHoldsEveryCell();
    void savIsTheSameAsFromTheFile();
    // Qt Test pairs a slot ending in _data with the test of the same name: it fills the table
    // first, then the test runs once for each row.
    void filtersChooseTheSameResults_data();
    void filtersChooseTheSameResults();
    void chunksReadOneSnapshot();
    void serverOnlyColumnsStayThere();
    void serverStoppedMidwayLeavesNoFile();
    void conclusionsHaveAPagePerResult();
    void serverWithoutResultsIsOneLine_data();
    void serverWithoutResultsIsOneLine();
    void jobsOnTheFileRefuseAServerFolder_data();
    void jobsOnTheFileRefuseAServerFolder();
};

void ServerExportTest::csvIsTheSameAsFromTheFile()
{
    BothEngines folders;
    QTemporaryDir out;
    const QString fromServer = out.filePath("server.csv");
    const QString fromFile = out.filePath("file.csv");
    // Collects the total of every progress call. Three results give two calls, and the total of 3
    // is already known at the first.
    QList<qint64> totals;
    const ResultExport::Outcome outcome =
        ResultExport::write(folders.server.path(), fromServer, ResultExport::Format::Csv, ResultFilter{}, [&](qint64, qint64 total) {
            totals << total;
            return true;
        });
    QVERIFY(outcome.completed);
    QCOMPARE(outcome.written, qint64(3));
    QCOMPARE(totals, (QList<qint64>{3, 3}));
    QVERIFY(ResultExport::write(folders.sqlite.path(), fromFile, ResultExport::Format::Csv, ResultFilter{}).completed);

    // The server's file is compared with the fixed expected bytes as well as with the SQLite one:
    // agreement between the two alone would also hold if both were wrong in the same way.
    QCOMPARE(readAll(fromServer), expectedCsv());
    QCOMPARE(readAll(fromServer), readAll(fromFile));

    // The tool takes the same way.
    const QString byTool = out.filePath("tool.csv");
    const TestData::ToolRun run = TestData::runTool({"export", folders.server.path(), byTool});
    // The error output is compared before the exit code, so a failing run shows the tool's own
    // message and not just a number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Выгружено результатов: 3, файл %1\n").arg(byTool));
    QCOMPARE(readAll(byTool), expectedCsv());
}

// Reads the workbook back through openpyxl, a reader independent of the exporter, and is skipped
// where that module is missing.
void ServerExportTest::xlsxHoldsEveryCell()
{
    const QString python = DocumentReaders::pythonWithOpenpyxl();
    if (python.isEmpty())
        QSKIP("python3-openpyxl is not installed");
    BothEngines folders;
    QTemporaryDir out;
    const QString file = out.filePath("server.xlsx");
    QVERIFY(ResultExport::write(folders.server.path(), file, ResultExport::Format::Xlsx, ResultFilter{}).completed);
    const QJsonObject book = DocumentReaders::readWorkbook(python, file);
    const QJsonArray rows = book["rows"].toArray();
    // One header row and the three fixture results.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].toArray()[0], s("Фамилия"));
    // An empty text means that no cell differs; otherwise it describes the difference and becomes
    // the failure message.
    const QString difference = differenceFromExpectedRows(rows);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// The server measures the texts' widths as the file does (in bytes, not letters): the SPSS files
// agree byte for byte but for the moment each was written (the header's date and time).
void ServerExportTest::savIsTheSameAsFromTheFile()
{
    BothEngines folders;
    QTemporaryDir out;
    const QString fromServer = out.filePath("server.sav");
    const QString fromFile = out.filePath("file.sav");
    QVERIFY(ResultExport::write(folders.server.path(), fromServer, ResultExport::Format::Sav, ResultFilter{}, {}, ExportOptions{true})
                .completed);
    QVERIFY(ResultExport::write(folders.sqlite.path(), fromFile, ResultExport::Format::Sav, ResultFilter{}, {}, ExportOptions{true})
                .completed);
    // In the SPSS header the creation date takes nine bytes from offset 92 and the time the next
    // eight, 17 in all. They are overwritten with as many spaces, so every later byte keeps its
    // offset. The file is taken by value, so the caller's bytes stay as read.
    const auto withoutMoment = [](QByteArray file) { return file.replace(92, 17, QByteArray(17, ' ')); };
    const QByteArray server = readAll(fromServer);
    // These two checks show that a real file with the fixture's text was written; two empty files
    // would pass the comparison below.
    QVERIFY(server.startsWith("$FL2"));
    QVERIFY(server.contains("\xd0\x9f\xd1\x91\xd1\x82\xd1\x80")); // «Пётр» of the fixture, in UTF-8
    QCOMPARE(withoutMoment(server), withoutMoment(readAll(fromFile)));
}

void ServerExportTest::filtersChooseTheSameResults_data()
{
    QTest::addColumn<ResultFilter>("filter");
    QTest::addColumn<QList<qint64>>("expected");
    // Builds a filter that differs from the default one only in what the row sets, so each row
    // tests just the conditions it names.
    const auto on = [](std::function<void(ResultFilter &)> set) {
        ResultFilter filter;
        set(filter);
        return filter;
    };
    QTest::newRow("none") << ResultFilter{} << QList<qint64>{1, 2, 3};
    // Both date bounds are inclusive: result 2 is dated 15.03.2026 and is chosen by "from" and by
    // "to" with that very day.
    QTest::newRow("from") << on([](ResultFilter &f) { f.from = QDate(2026, 3, 15); }) << QList<qint64>{2, 3};
    QTest::newRow("to") << on([](ResultFilter &f) { f.to = QDate(2026, 3, 15); }) << QList<qint64>{1, 2};
    // The upper bound of 1 April leaves out result 3, dated 2 April, and the lower bound of 2
    // March leaves out result 1.
    QTest::newRow("from and to") << on([](ResultFilter &f) {
        f.from = QDate(2026, 3, 2);
        f.to = QDate(2026, 4, 1);
    }) << QList<qint64>{2};
    QTest::newRow("unit") << on([](ResultFilter &f) { f.unit = "+7"; }) << QList<qint64>{2};
    // The conditions must hold together. From 2 March on there are results 2 and 3, with units +7
    // and 5678, so unit 1234 chooses nothing.
    QTest::newRow("unit with date") << on([](ResultFilter &f) {
        f.unit = "1234";
        f.from = QDate(2026, 3, 2);
    }) << QList<qint64>{};
    QTest::newRow("record number") << on([](ResultFilter &f) { f.fieldEquals = ResultFilter::FieldEquals{"NN", "3"}; }) << QList<qint64>{3};
    // NN is numeric, and PostgreSQL would raise an error on comparing it with such a text. The
    // filter has to give no results instead of failing.
    QTest::newRow("not a number for NN") << on([](ResultFilter &f) { f.fieldEquals = ResultFilter::FieldEquals{"NN", "три"}; }) << QList<qint64>{};
    QTest::newRow("surname with quotes") << on([](ResultFilter &f) { f.fieldEquals = ResultFilter::FieldEquals{"F", "Петров \"Пётр\""}; })
                                         << QList<qint64>{2};
    // The value must be compared as plain text. Pasted into the SQL, its first quote would close
    // the literal and the rest would make the condition true for every result.
    QTest::newRow("quote that ends a literal") << on([](ResultFilter &f) { f.fieldEquals = ResultFilter::FieldEquals{"F", "' OR '1'='1"}; })
                                               << QList<qint64>{};
    QTest::newRow("formula note") << on([](ResultFilter &f) { f.fieldEquals = ResultFilter::FieldEquals{"PRIM", "=СУММ(A1:A2)"}; })
                                  << QList<qint64>{1};
    QTest::newRow("score") << on([](ResultFilter &f) { f.fieldEquals = ResultFilter::FieldEquals{"Leg4Grup", "1"}; }) << QList<qint64>{1, 3};
}

void ServerExportTest::filtersChooseTheSameResults()
{
    QFETCH(ResultFilter, filter);
    QFETCH(QList<qint64>, expected);
    // The folders are built anew for each row of the table, so no row depends on the one before
    // it.
    BothEngines folders;
    QCOMPARE(readNumbers(folders.server.path(), filter), expected);
    QCOMPARE(readNumbers(folders.sqlite.path(), filter), expected);
    // The count must come from the same filter as the rows, since progress is reported against it.
    QCOMPARE(ResultSource::open(folders.server.path(), {"NN"}, filter)->count(), qint64(expected.size()));
}

// 1201 results: three chunks. A result stored by another writer while the export runs waits
// for the next export, so the count and the rows agree.
void ServerExportTest::chunksReadOneSnapshot()
{
    EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
    // NN is left for the server to assign, and F carries the number n, so the test can later match
    // each row's name with its NN. The dates repeat every 300 results: n = 301 gets 2 January 2026
    // again, as n = 1 does.
    QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F", "DAT", "LOG") )"
                         R"(SELECT 'Номер ' || n, DATE '2026-01-01' + n % 300, n % 14 FROM generate_series(1, 1201) AS n)"),
             QString());
    const std::unique_ptr<ResultSource> reader = ResultSource::open(folder.path(), {"NN", "F"}, ResultFilter{});
    int hookCalls = 0;
    // Called in the pauses between chunks, where it stores one more result. It returns true only
    // if the insert succeeded, so a failed insert would stop the reading and show up in stopped()
    // below.
    reader->setBetweenChunks([&] {
        ++hookCalls;
        return folder.exec(R"(INSERT INTO "Result" ("F") VALUES ('Пришедший во время выгрузки'))").isEmpty();
    });
    QList<qint64> numbers;
    bool namesMatch = true;
    while (reader->next()) {
        // Values are addressed by their place in the column list given to open(): 0 is NN and 1 is
        // F.
        const qint64 nn = reader->value(0).integer;
        numbers << nn;
        namesMatch = namesMatch && QString::fromUtf8(reader->value(1).text) == QStringLiteral("Номер %1").arg(nn);
    }
    QVERIFY(!reader->stopped());
    // Three chunks have two pauses between them.
    QCOMPARE(hookCalls, 2);
    QCOMPARE(numbers.size(), 1201);
    QCOMPARE(numbers.first(), qint64(1));
    QCOMPARE(numbers.last(), qint64(1201));
    QVERIFY(std::is_sorted(numbers.begin(), numbers.end()));
    QVERIFY(namesMatch);
    // Asked after both late inserts, the reader still answers for its snapshot, while the table
    // itself now holds 1201 + 2 = 1203 results.
    QCOMPARE(reader->count(), qint64(1201));
    QCOMPARE(folder.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 1203);

    // A cancel at the first pause ends the reading after the first chunk.
    const std::unique_ptr<ResultSource> cancelled = ResultSource::open(folder.path(), {"NN"}, ResultFilter{});
    cancelled->setBetweenChunks([] { return false; });
    int read = 0;
    while (cancelled->next())
        ++read;
    // The rows of the chunk already read are all handed out before next() returns false; stopped()
    // then tells this end from an ordinary one.
    QCOMPARE(read, ResultSource::ChunkRows);
    QVERIFY(cancelled->stopped());
}

// Who stored a result and in which run stays on the server; the identifier and protocol leave it.
void ServerExportTest::serverOnlyColumnsStayThere()
{
    BothEngines folders;
    // Shows first that the server does record who stored the three results; without that, finding
    // no such name in the file would prove nothing.
    QCOMPARE(folders.server.scalar(R"(SELECT count(*) FROM "Result" WHERE "StoredBy" = 'postgres')").toInt(), 3);
    QTemporaryDir out;
    const QString file = out.filePath("server.csv");
    QVERIFY(ResultExport::write(folders.server.path(), file, ResultExport::Format::Csv, ResultFilter{}).completed);
    // The part before the first carriage return is the header line.
    const QByteArray header = readAll(file).split('\r').first();
    // The semicolons at both ends make the outer names match whole, and the unbroken run also
    // fixes the order of these columns.
    QVERIFY(header.contains(";Uuid;Answers;StartedAt;EndedAt;NetSeconds;Resumed;Q1;"));
    QVERIFY(!header.contains("StoredBy"));
    QVERIFY(!header.contains("SeatRun"));
    QVERIFY(!readAll(file).contains("postgres"));
}

// The server stops (as a crash would) between two chunks: one line naming it, no file, and an
// earlier file of that name kept.
void ServerExportTest::serverStoppedMidwayLeavesNoFile()
{
    PostgresCluster &cluster = *EngineRows::server();
    EngineFolder folder(EngineFolder::Postgres, &cluster);
    // Enough results for more than one chunk, so that something is still unread when the server
    // goes down.
    QCOMPARE(folder.exec(R"(INSERT INTO "Result" ("F") SELECT 'Номер ' || n FROM generate_series(1, 1200) AS n)"), QString());
    QTemporaryDir out;
    const QString file = out.filePath("results.csv");
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QString message;
    try {
        // The server is stopped only once some rows are written. The callback still returns true,
        // so the export ends through the lost connection and not through a cancel.
        ResultExport::write(folder.path(), file, ResultExport::Format::Csv, ResultFilter{}, [&](qint64 written, qint64) {
            if (written > 0)
                cluster.stop();
            return true;
        });
    } catch (const StoreError &error) {
        message = error.text();
    }
    // The server is started again before any other check, because a failed check leaves the
    // function and the later tests need the server. If nothing was thrown, the message is empty
    // and the next check fails.
    QVERIFY(cluster.start());
    QVERIFY2(message.startsWith(QStringLiteral("Ошибка при работе с таблицей «Result»: нет связи с сервером базы данных «%1»: связь с сервером прервалась "
                                   "(сервер остановлен или сеть недоступна); сообщение сервера: ")
                                    .arg(folder.location())),
             qPrintable(message));
    QVERIFY2(!message.contains('\n'), qPrintable(message));
    // The listing must hold the earlier file alone, so a partly written file under another name
    // would be noticed too.
    QCOMPARE(filesIn(out.path()), QStringList{"results.csv"});
    QCOMPARE(readAll(file), QByteArray("earlier"));
}

void ServerExportTest::conclusionsHaveAPagePerResult()
{
    // The tool names this command in its help only when it was built with page drawing, so the
    // help text decides whether the test can run.
    if (!TestData::runTool({"--help"}).out.contains("conclusions"))
        QSKIP("ustoyan-bd was built without the report's page drawing");
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils is not installed");
    BothEngines folders;
    QTemporaryDir out;
    const QString file = out.filePath("Заключения.pdf");
    // The start date leaves results 2 and 3 of the fixture, hence two conclusions and two pages.
    const TestData::ToolRun run = TestData::runTool({"conclusions", folders.server.path(), file, "--from", "02.03.2026"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Заключений: 2, файл %1\n").arg(file));
    QCOMPARE(DocumentReaders::pdfPageCount(file), 2);
    // Prints the text of page n alone to standard output. simplified() reduces the layout's runs
    // of spaces and line breaks to single spaces, so the expected texts can be written on one
    // line.
    const auto page = [&](int n) {
        return DocumentReaders::run("pdftotext", {"-layout", "-f", QString::number(n), "-l", QString::number(n), file, "-"})
            .simplified();
    };
    // The space at the end closes the number: a score of 110 would not pass for 11.
    const QString petrov = QStringLiteral("Петров \"Пётр\" Пётр;Павел В/Ч № +7 Дата обследования 15.03.2026 Уровень лжи - 11 ");
    const QString admin = QStringLiteral("@admin - Ёлкин В/Ч № 5678 Дата обследования 02.04.2026 Уровень лжи - 0 ");
    QVERIFY2(page(1).contains(petrov), qPrintable(page(1)));
    QVERIFY2(page(2).contains(admin), qPrintable(page(2)));
}

void ServerExportTest::serverWithoutResultsIsOneLine_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("create");
    // SOCKET and PORT are placeholders as well. All four are filled in by the test, because paths
    // and port are known only at run time. The replacement is case-sensitive, so the lower-case
    // "server" and "socket" in the server's own message stay.
    QTest::addColumn<QString>("expected"); // with FOLDER and SERVER named
    QTest::newRow("missing database") << "nosuchdatabase" << false
                                      << "Не удалось подключиться к серверу «SERVER»: на сервере нет базы данных «nosuchdatabase»; "
                                         "сообщение сервера: connection to server on socket \"SOCKET/.s.PGSQL.PORT\" failed: "
                                         "FATAL: database \"nosuchdatabase\" does not exist.";
    QTest::newRow("database without tables") << "emptydatabase" << true
                                             << "Папка «FOLDER» не является папкой данных: на сервере «SERVER» нет таблицы результатов «Result».";
}

void ServerExportTest::serverWithoutResultsIsOneLine()
{
    QFETCH(QString, database);
    QFETCH(bool, create);
    QFETCH(QString, expected);
    PostgresCluster &cluster = *EngineRows::server();
    if (create)
        QVERIFY(cluster.createDatabase(database));
    TempDataFolder folder(TempDataFolder::Empty);
    // The settings alone turn the empty folder into one that works with a server, here with the
    // database named by the row.
    cluster.writeSettings(folder.path(), database, PostgresCluster::superuser());
    const QString server = QStringLiteral("%1:%2/%3").arg(cluster.socketDir()).arg(cluster.port()).arg(database);
    QTemporaryDir out;
    // Both formats must fail alike, before either leaves a file.
    for (const QString &file : {out.filePath("results.csv"), out.filePath("results.xlsx")}) {
        const TestData::ToolRun run = TestData::runTool({"export", folder.path(), file});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        // replace() changes the string in place, so each pass works on a copy and the second
        // format finds the placeholders intact.
        QCOMPARE(run.err, "ustoyan-bd: " + QString(expected).replace("FOLDER", folder.path()).replace("SERVER", server).replace("SOCKET", cluster.socketDir()).replace("PORT", QString::number(cluster.port())) + "\n");
    }
    QCOMPARE(filesIn(out.path()), QStringList());
}

void ServerExportTest::jobsOnTheFileRefuseAServerFolder_data()
{
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<bool>("otherOnServer"); // the message names the second folder
    QTest::addColumn<QString>("why");
    // The lambda is wrapped in Arguments explicitly because a value streamed into a test row must
    // have exactly the type of its column.
    QTest::newRow("backup") << Arguments([](const QString &server, const QString &, const QString &out) {
        return QStringList{"backup", server, out + "/copy.sqlite"};
    }) << false << QStringLiteral("резервную копию базы на сервере делает pg_dump");
    QTest::newRow("check") << Arguments([](const QString &server, const QString &, const QString &) {
        return QStringList{"check", server};
    }) << false << QStringLiteral("базу на сервере проверяют средства самого сервера (pg_amcheck)");
    QTest::newRow("merge into the server folder") << Arguments([](const QString &server, const QString &sqlite, const QString &) {
        return QStringList{"merge", server, sqlite};
    }) << false << QStringLiteral("результаты другой папки переносит на сервер команда copy-to-server");
    // The server folder comes second here, so the flag is true and the refusal has to name the
    // source folder, not the target.
    QTest::newRow("merge from the server folder") << Arguments([](const QString &server, const QString &sqlite, const QString &) {
        return QStringList{"merge", sqlite, server};
    }) << true << QStringLiteral("эта команда работает только с базой данных в файле ustoyan.sqlite");
}

void ServerExportTest::jobsOnTheFileRefuseAServerFolder()
{
    QFETCH(Arguments, arguments);
    QFETCH(bool, otherOnServer);
    QFETCH(QString, why);
    BothEngines folders;
    // A stale database file in the server folder must not be taken for its data either.
    QVERIFY(QFile::copy(folders.sqlite.databaseFile(), folders.server.path() + "ustoyan.sqlite"));
    // Digests of both SQLite files are taken before the command, to show afterwards that the
    // refusal changed neither.
    const QByteArray staleBefore = digest(folders.server.path() + "ustoyan.sqlite");
    const QByteArray sqliteBefore = digest(folders.sqlite.databaseFile());
    QTemporaryDir out;

    const QStringList command = arguments(folders.server.path(), folders.sqlite.path(), out.path());
    const TestData::ToolRun run = TestData::runTool(command);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // Element 0 is the command itself, 1 the first folder and 2 the second.
    const QString named = otherOnServer ? command.at(2) : command.at(1);
    // Checks the table itself: a row whose flag does not match its arguments fails here and not in
    // the message comparison.
    QCOMPARE(named, folders.server.path());
    QCOMPARE(run.err, QStringLiteral("ustoyan-bd: Папка «%1» работает с сервером «%2»: %3.\n").arg(named, folders.server.location(), why));

    QCOMPARE(digest(folders.sqlite.databaseFile()), sqliteBefore);
    QCOMPARE(digest(folders.server.path() + "ustoyan.sqlite"), staleBefore);
    QCOMPARE(folders.server.scalar(R"(SELECT count(*) FROM "Result")").toInt(), 3);
    // An empty folder shows that the refused backup did not begin its copy.
    QCOMPARE(filesIn(out.path()), QStringList());
}

QTEST_GUILESS_MAIN(ServerExportTest)
#include "tst_serverexport.moc"
