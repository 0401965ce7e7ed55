/*
 * Creates the database file of a data folder from a question file, and replaces the questions in
 * an existing one. Both routes parse the question file before touching a database, then write the
 * questions in one transaction, so a failure part-way leaves no half-replaced list. Creation works
 * on a temporary file that is renamed at the end; import works on the live file through the shared
 * connection.
 */
#include "DataFolderSetup.h"

#include "Connection.h"
#include "DataFolder.h"
#include "QuestionFile.h"
#include "Schema.h"
#include "StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace DataFolderSetup {
namespace {

std::map<int, QString> readQuestions(const QString &questionFile)
{
    QFile file(questionFile);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(questionFile, file.errorString()));
    return QuestionFile::parse(file.readAll(), questionFile, QuestionCount);
}

// Replaces the whole table, so it has to run inside inTransaction: a failed insert after the
// DELETE then brings the old questions back.
void writeQuestions(QSqlDatabase &db, const std::map<int, QString> &questions)
{
    QSqlQuery clear(db);
    if (!clear.exec(QStringLiteral("DELETE FROM Vopros")))
        throw StoreError(QStringLiteral("Ошибка базы данных: %1").arg(clear.lastError().text()));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Vopros (NumVopros, Vopros) VALUES (?, ?)"));
    for (const auto &[number, text] : questions) {
        insert.addBindValue(number);
        insert.addBindValue(text);
        if (!insert.exec())
            throw StoreError(QStringLiteral("Ошибка базы данных: %1").arg(insert.lastError().text()));
    }
}

// Rolls back on any exception from the work and passes it on unchanged.
template <typename Work>
void inTransaction(QSqlDatabase &db, Work &&work)
{
    if (!db.transaction())
        throw StoreError(QStringLiteral("Ошибка базы данных: %1").arg(db.lastError().text()));
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw StoreError(QStringLiteral("Ошибка базы данных: %1").arg(db.lastError().text()));
}

} // namespace

void init(const QString &folder, const QString &questionFile)
{
    const QString path = DataFolder::databaseFile(folder);
    if (QFileInfo::exists(path))
        throw StoreError(QStringLiteral("База данных «%1» уже существует; она оставлена без изменений.").arg(path));
    const std::map<int, QString> questions = readQuestions(questionFile);
    if (!QDir().mkpath(folder))
        throw StoreError(QStringLiteral("Не удалось создать папку «%1».").arg(folder));
    const QString temporary = path + QStringLiteral(".new");
    // A file left by an interrupted run would otherwise be opened with its tables already in it.
    QFile::remove(temporary);
    {
        QSqlDatabase db = Connection::openForCreation(temporary);
        try {
            Schema::create(db);
            inTransaction(db, [&] { writeQuestions(db, questions); });
        } catch (...) {
            db.close();
            // Qt wants no handle left on a connection that is being removed, so the local one is
            // emptied first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("ustoyan-create:") + temporary);
            QFile::remove(temporary);
            throw;
        }
        db.close();
    }
    // Outside the block, because db has to be destroyed before its connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("ustoyan-create:") + temporary);
    // The finished file appears under its real name only when complete.
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw StoreError(QStringLiteral("Не удалось создать базу данных «%1».").arg(path));
    }
}

void importQuestions(const QString &folder, const QString &questionFile)
{
    const std::map<int, QString> questions = readQuestions(questionFile);
    const QString path = DataFolder::databaseFile(folder);
    QSqlDatabase db = Connection::acquire(path, QStringLiteral("Vopros"));
    try {
        inTransaction(db, [&] { writeQuestions(db, questions); });
    } catch (...) {
        // The handle is let go before release, which may close the connection when no one else
        // holds it.
        db = QSqlDatabase();
        Connection::release(path);
        throw;
    }
    db = QSqlDatabase();
    Connection::release(path);
}

} // namespace DataFolderSetup
