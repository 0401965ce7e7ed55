// What users type reaches the database as values, never as SQL text: hostile texts are stored and
// read back byte for byte on both engines, whatever a server makes of backslashes in its string
// literals; and whether a failed statement is sent again is the statement's own property, never
// read from the values it carries.
#include "EngineFolder.h"
#include "PostgresCluster.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/cursor/TableCursor.h"
#include "store/database/Connection.h"
#include "store/database/Database.h"
#include "store/database/server/ServerStatement.h"
#include "store/keeping/ResultWriter.h"

#include <QtTest>

namespace {

// Sends awkward texts through the store's cursors and its result writer on SQLite and PostgreSQL,
// and checks that they come back unchanged. The helpers build the texts, wrap one as a result and
// put a question over the store's own connection, while the folder's exec and scalar look at the
// database from outside the store. One test shows that values travel to the server as parameters.
// The last one cuts the store's connection on the server and tells from errors and row counts
// which statements were sent a second time.
QString everyByte()
{
    QString text;
    // Code 0 is left out because PostgreSQL text cannot hold it. These are characters rather than
    // bytes: 128 to 255 take two bytes each in UTF-8, so the text has 255 characters and 127 + 256
    // = 383 bytes.
    for (int code = 1; code <= 255; ++code)
        text += QChar(code);
    return text;
}

// Texts that would be misread if they became part of a statement: quotes, backslashes, dollar
// quoting, placeholders of several styles, comment signs and the words of a repeatable insert.
// They must differ from one another, since each also serves as the identifier of a result, and a
// repeated identifier is refused. Their order counts too, as rows are compared with them by
// position.
QStringList hostileValues()
{
    // The run of 3000 backslashes at the end would come back as 1500 if a server read it as a
    // literal with backslash escapes.
    return {QStringLiteral("O'Brien"),
            QStringLiteral("''"),
            QStringLiteral("\\"),
            QStringLiteral("\\'"),
            QStringLiteral("x\\' OR 1=1 --"),
            QStringLiteral("$$"),
            QStringLiteral("$$; DROP TABLE \"Result\"; $$"),
            QStringLiteral("$tag$ $1 $tag$"),
            QStringLiteral("E'\\x41\\n'"),
            QStringLiteral("?"),
            QStringLiteral("? ?? ?1 $1 $2 :name"),
            QStringLiteral(" DO NOTHING"),
            QStringLiteral("x') ON CONFLICT DO NOTHING --"),
            QStringLiteral("'; DROP TABLE \"FIO\"; --"),
            QStringLiteral("\""),
            QStringLiteral("; -- /* */"),
            QStringLiteral("\\x00\\000\\u0000"),
            everyByte(),
            QStringLiteral("Ёлкин Щукин-Эйвазов"),
            QStringLiteral("%s %1 %n %%"),
            QString(3000, QLatin1Char('\\'))};
}

// Puts the value into two text fields. The identifier stands twice, beside the fields and as the
// Uuid field among them, and a caller may pass the value itself for it.
PendingResult resultOf(const QString &uuid, const QString &value)
{
    return {uuid, {{QString(ResultField::F), value}, {QString(ResultField::I), value}, {QString(ResultField::Uuid), uuid}}};
}

// The store's own connection to the folder's database answers `sql`.
QVariant askTheStore(const EngineFolder &folder, const QString &sql)
{
    // Goes through the store rather than through folder.scalar, so that a question about a session
    // setting is answered for the kind of session the store works in.
    Database db = Connection::acquireFolder(folder.path(), QString(Tables::Register));
    const QVariant answer = db.scalar(sql);
    Connection::release(db);
    return answer;
}

} // namespace

class ServerValuesTest : public QObject
{
    Q_OBJECT

private slots:
    // No initTestCase asks for the server here; the tests that cannot do without it ask for it
    // themselves.
    void cleanupTestCase() { EngineRows::stopServer(); }

    // The store's server connection is one whose statements go through libpq with their values
    // as parameters; Qt's driver would prepare them instead.
    void serverStatementsGoThroughLibpq()
    {
        REQUIRE_TEST_SERVER();
        EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
        Database db = Connection::acquireFolder(folder.path(), QString(Tables::Register));
        // The answers are collected first and checked after the release, because a failed QVERIFY
        // leaves the function at once and would skip giving the connection back.
        const bool applies = ServerStatement::applies(db.connection());
        // Covers a quote, text that looks like placeholders, a number and a null. The casts tell
        // the server the type of each parameter, which it could not work out for a bare $4 IS
        // NULL.
        QSqlQuery query = db.runRepeatable(QStringLiteral("SELECT $1::text || $2::text, $3::integer + 1, $4::text IS NULL"),
                                           {QStringLiteral("a'"), QStringLiteral("?$1"), 41, QVariant()});
        Connection::release(db);
        QVERIFY(applies);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("a'?$1"));
        QCOMPARE(query.value(1).toInt(), 42);
        QCOMPARE(query.value(2).toBool(), true);
        QVERIFY(!query.next());
    }

    void hostileValuesAreStoredByteForByte_data()
    {
        // This must come before the other column: the rows below are filled in column order, with
        // the engine first.
        EngineRows::addEngineColumn();
        QTest::addColumn<bool>("standardStrings"); // the server's standard_conforming_strings
        // The flag only fills the column here; the test looks at it for PostgreSQL alone.
        QTest::newRow("sqlite") << int(EngineFolder::Sqlite) << true;
        QTest::newRow("postgres, standard strings") << int(EngineFolder::Postgres) << true;
        QTest::newRow("postgres, backslash escapes") << int(EngineFolder::Postgres) << false;
    }

    // Writes all the values, reads them back by row number, and finally has the database itself
    // compare the stored columns.
    void hostileValuesAreStoredByteForByte()
    {
        QFETCH(bool, standardStrings);
        ENGINE_FOLDER(folder);
        if (folder.engine() == EngineFolder::Postgres) {
            const QString setting = standardStrings ? QStringLiteral("on") : QStringLiteral("off");
            // A setting made with ALTER DATABASE holds only for sessions begun afterwards, so it
            // has to come before the cursors are opened. The question over the store's connection
            // then confirms that it took effect.
            QCOMPARE(folder.exec(QStringLiteral("ALTER DATABASE \"%1\" SET standard_conforming_strings = %2")
                                     .arg(folder.serverDatabase(), setting)),
                     QString());
            QCOMPARE(askTheStore(folder, QStringLiteral("SHOW standard_conforming_strings")).toString(), setting);
        }
        const QStringList values = hostileValues();
        {
            // The writing cursors live only in this block, so the checks below cannot be answered
            // from rows they still hold.
            auto people = openCursor(folder, QStringLiteral("FIO"));
            for (const QString &value : values) {
                people->append();
                people->setFieldText(QStringLiteral("F"), value);
                people->setFieldText(QStringLiteral("Prim"), value);
                people->post();
            }
            // Both roads of a result into the table; a second write of the same result is refused.
            auto results = openCursor(folder, QStringLiteral("Result"));
            for (int i = 0; i < values.size(); ++i) {
                // The value is its own identifier here, which sends it through the comparison of
                // identifiers as well as into the text fields.
                const PendingResult shown = resultOf(values[i], values[i]);
                QVERIFY2(ResultWriter::write(*results, shown), qPrintable(values[i]));
                QVERIFY2(!ResultWriter::write(*results, shown), qPrintable(values[i]));
                // A separate identifier is needed, such as "delivered-0" for the first value,
                // because the value itself was used as one just above.
                const PendingResult delivered = resultOf(QStringLiteral("delivered-%1").arg(i), values[i]);
                QVERIFY2(ResultWriter::write(*results, delivered, ResultWriter::Placement::WhereItStood), qPrintable(values[i]));
                QVERIFY2(!ResultWriter::write(*results, delivered, ResultWriter::Placement::WhereItStood), qPrintable(values[i]));
            }
        }
        // Read back by new cursors, and found by each value as a filter.
        auto people = openCursor(folder, QStringLiteral("FIO"));
        QCOMPARE(people->recordCount(), values.size());
        for (int row = 0; row < values.size(); ++row) {
            // Compared as UTF-8 bytes, so a character replaced or a backslash lost on the way
            // shows up.
            QCOMPARE(people->valueAt(row, people->fieldIndex(QStringLiteral("F"))).toString().toUtf8(), values[row].toUtf8());
            QCOMPARE(people->valueAt(row, people->fieldIndex(QStringLiteral("Prim"))).toString().toUtf8(), values[row].toUtf8());
        }
        auto results = openCursor(folder, QStringLiteral("Result"));
        QCOMPARE(results->recordCount(), 2 * values.size());
        for (int row = 0; row < results->recordCount(); ++row) {
            // Each value was stored as two results in a row, so rows 0 and 1 belong to value 0,
            // and rows 40 and 41 to value 20.
            const QString value = values[row / 2];
            QCOMPARE(results->valueAt(row, results->fieldIndex(QStringLiteral("F"))).toString().toUtf8(), value.toUtf8());
            QCOMPARE(results->valueAt(row, results->fieldIndex(QStringLiteral("I"))).toString().toUtf8(), value.toUtf8());
        }
        // Only the first result of each pair has its value as identifier, so half of the rows
        // match: 21 of 42.
        QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM \"Result\" WHERE \"Uuid\" = \"F\"")).toInt(), values.size());
        QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM \"FIO\" WHERE \"F\" = \"Prim\"")).toInt(), values.size());
    }

    // The connection dies under the cursor. A plain insert, which may have been stored, is never
    // sent again, whatever its values say; an insert that skips a record already there, and a
    // read, are.
    void onlyStatementsMarkedRepeatableAreSentAgain_data()
    {
        // The outcome must be the same for the three surnames; two of them carry words that a
        // repeatable insert has in its own text.
        QTest::addColumn<QString>("surname");
        QTest::newRow("plain text") << QStringLiteral("Иванов");
        QTest::newRow("text naming the words of a repeatable insert") << QStringLiteral("x ON CONFLICT (\"Uuid\") DO NOTHING");
        QTest::newRow("the words alone") << QStringLiteral(" DO NOTHING");
    }

    // The connection is cut three times, and each cut is followed by one kind of statement: a
    // plain insert that must fail, then an insert that skips existing records and a read, which
    // must both succeed.
    void onlyStatementsMarkedRepeatableAreSentAgain()
    {
        QFETCH(QString, surname);
        REQUIRE_TEST_SERVER();
        EngineFolder folder(EngineFolder::Postgres, EngineRows::server());
        auto people = openCursor(folder, QStringLiteral("FIO"));
        auto results = openCursor(folder, QStringLiteral("Result"));
        // From another connection, as an administrator would.
        const auto cutTheConnection = [&] {
            // Exactly one session has to be ended. With 0 nothing would have been cut and the test
            // would prove nothing; 1 also shows that the two open cursors share a connection.
            QCOMPARE(folder.scalar(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                  "WHERE datname = current_database() AND application_name = 'ustoyan'"))
                         .toInt(),
                     1);
        };

        cutTheConnection();
        people->append();
        people->setFieldText(QStringLiteral("F"), surname);
        try {
            people->post();
            QFAIL("an insert on a dropped connection was sent again");
        } catch (const StoreError &error) {
            QVERIFY2(error.text().contains(QStringLiteral("нет связи с сервером")), qPrintable(error.text()));
        }
        // Gives up the record that could not be posted, so that the cursor can be refreshed and
        // appended to again below.
        people->cancel();
        QVERIFY(folder.scalar(QStringLiteral("SELECT count(*) FROM \"FIO\"")).toInt() <= 1);
        // The session was gone before the insert was made, so nothing may be stored; a second
        // sending over a new connection would have left 1.
        QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM \"FIO\"")).toInt(), 0);

        cutTheConnection();
        // Repeating this insert does no harm: had the first sending been stored, the second would
        // find the same Uuid and add nothing.
        QVERIFY(results->insertIfAbsent(QStringLiteral("Uuid"),
                                        {{QStringLiteral("F"), surname}, {QStringLiteral("Uuid"), QStringLiteral("u1")}}));
        QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM \"Result\"")).toInt(), 1);

        cutTheConnection();
        people->refresh();
        // The read was sent again over a new connection, and it confirms that the failed insert
        // left no person behind.
        QCOMPARE(people->recordCount(), 0);
        // The connection came back: the next insert is stored once.
        people->append();
        people->setFieldText(QStringLiteral("F"), surname);
        people->post();
        // Here the surname does become part of the SQL text, so a single quote in it has to be
        // doubled.
        QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM \"FIO\" WHERE \"F\" = '%1'")
                                   .arg(QString(surname).replace(QLatin1Char('\''), QStringLiteral("''"))))
                     .toInt(),
                 1);
    }
};

QTEST_GUILESS_MAIN(ServerValuesTest)
#include "tst_servervalues.moc"
