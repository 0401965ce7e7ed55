#pragma once

#include <QString>
#include <QStringList>

// Laying out a new data folder and loading the question texts into it.
namespace DataFolderSetup {

inline constexpr int QuestionCount = 165;

// Creates the folder (if needed; a folder made here and the database are private to the user)
// with a new database with empty FIO and Result and the questions of `questionFile`, and a copy
// of each of `documents` under its own file name (a document already there is kept). The
// database appears last, when the folder is complete. Raises StoreError, changing nothing, when
// a database exists.
void init(const QString &folder, const QString &questionFile, const QStringList &documents = {});

// Creates the program's tables, roles and rights on the server named by the folder's
// "server.ini" and loads the questions, in one transaction. Raises StoreError, changing nothing,
// when the tables exist there already.
void initServer(const QString &folder, const QString &questionFile);

// Replaces every question text from `questionFile` in one transaction, in the folder's SQLite
// file or on its server; on any error nothing changes.
void importQuestions(const QString &folder, const QString &questionFile);

} // namespace DataFolderSetup
