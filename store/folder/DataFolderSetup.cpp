/*
 * Builds a new data folder, or the tables on a server, and loads the question texts into them. The
 * public functions read the whole question file before they change a database, so a bad file stops
 * them early. They share writeQuestions, which replaces the table's content and relies on its
 * caller for the transaction. init works on a temporary database file and renames it last, so the
 * real file name is also the sign that the folder is complete.
 */
#include "store/folder/DataFolderSetup.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Connection.h"
#include "store/database/Dialect.h"
#include "store/database/Schema.h"
#include "store/database/server/ServerConnection.h"
#include "store/database/server/ServerSchema.h"
#include "store/database/Transaction.h"
#include "store/files/DatabaseFile.h"
#include "store/files/PrivateFiles.h"
#include "store/files/QuestionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace DataFolderSetup {
namespace {

// Passes the same QuestionCount for its three callers, so a new folder, a server and an import ask
// the reader for the same number of questions.
std::map<int, QString> readQuestions(const QString &questionFile)
{
    return QuestionFile::read(questionFile, QuestionCount);
}

// Clears the table and fills it again; outside a transaction a failing insert would leave the
// questions missing or incomplete. An empty map leaves an empty table.
void writeQuestions(QSqlDatabase &db, const std::map<int, QString> &questions)
{
    QSqlQuery clear(db);
    if (!clear.exec(QStringLiteral("DELETE FROM ") + Dialect::quoted(Tables::Questions)))
        throw StoreError::database(clear.lastError().text());
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                       .arg(Dialect::quoted(Tables::Questions), Dialect::quoted(QuestionField::NumVopros),
                            Dialect::quoted(QuestionField::Vopros), Dialect::of(db).placeholders(1, 2)));
    for (const auto &[number, text] : questions) {
        insert.addBindValue(number);
        insert.addBindValue(text);
        if (!insert.exec())
            throw StoreError::database(insert.lastError().text());
    }
}

// The documents are not personal data, but a data folder is its user's alone, as a first start's
// copy of the template is.
void copyDocuments(const QString &folder, const QStringList &documents)
{
    for (const QString &document : documents) {
        QFile source(document);
        if (!source.open(QIODevice::ReadOnly))
            throw StoreError(QStringLiteral("Не удалось прочитать документ «%1»: %2").arg(document, source.errorString()));
        const QString target = QDir(folder).filePath(QFileInfo(document).fileName());
        // A failed write is an error only when no file stands at the target, which lets a document
        // already there pass. Two sources such as a/x.pdf and b/x.pdf share the target x.pdf.
        if (!PrivateFiles::writeNewFile(target, source.readAll()) && !QFileInfo::exists(target))
            throw StoreError(QStringLiteral("Не удалось записать документ «%1».").arg(QDir::toNativeSeparators(target)));
    }
}

} // namespace

void init(const QString &folder, const QString &questionFile, const QStringList &documents)
{
    const QString path = DatabaseFile::in(folder);
    if (QFileInfo::exists(path))
        throw StoreError(QStringLiteral("База данных «%1» уже существует; она оставлена без изменений.").arg(path));
    const std::map<int, QString> questions = readQuestions(questionFile);
    if (!PrivateFiles::makeFolder(folder))
        throw StoreError(QStringLiteral("Не удалось создать папку «%1».").arg(folder));
    // The database is built under a temporary name and appears under its real one only when complete.
    const QString temporary = path + QStringLiteral(".new");
    // A leftover of an interrupted run would otherwise be opened as if it were the new database.
    QFile::remove(temporary);
    try {
        // Both handles live inside this block, so they are gone before closeCreated runs, and the
        // file is closed before it is removed or renamed.
        QSqlDatabase db = Connection::openForCreation(temporary);
        Database database(db, temporary);
        inTransaction(db, [&] {
            Schema::create(database);
            writeQuestions(db, questions);
        });
    } catch (...) {
        Connection::closeCreated(temporary);
        QFile::remove(temporary);
        throw;
    }
    Connection::closeCreated(temporary);
    try {
        copyDocuments(folder, documents);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // QFile::rename does not replace an existing file, so a database that appeared meanwhile is
    // kept and this run fails.
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw StoreError(QStringLiteral("Не удалось создать базу данных «%1».").arg(path));
    }
}

void importQuestions(const QString &folder, const QString &questionFile)
{
    const std::map<int, QString> questions = readQuestions(questionFile);
    // Acquired outside the try block: if this raises there is nothing to release, and after it
    // both ways out release the database once.
    Database database = Connection::acquireFolder(folder, Tables::Questions);
    try {
        inTransaction(database.connection(), [&] { writeQuestions(database.connection(), questions); });
    } catch (...) {
        Connection::release(database);
        throw;
    }
    Connection::release(database);
}

void initServer(const QString &folder, const QString &questionFile)
{
    ServerConnection server(folder, QStringLiteral("ustoyan-init-server"));
    const std::map<int, QString> questions = readQuestions(questionFile);
    QSqlDatabase &db = server.database();
    ServerSchema::create(db, server.settings().displayName(), [&] { writeQuestions(db, questions); });
}

} // namespace DataFolderSetup
