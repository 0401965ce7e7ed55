#pragma once

#include <QString>

// Laying out a new data folder and loading the question texts into it.
namespace DataFolderSetup {

inline constexpr int QuestionCount = 165;

// Creates the folder (if needed) and a new database with empty FIO and Result and the
// questions of `questionFile`. Raises StoreError, changing nothing, when a database exists.
void init(const QString &folder, const QString &questionFile);

// Creates the program's tables, roles and rights on the server named by the folder's
// "server.ini" and loads the questions, in one transaction. Raises StoreError, changing nothing,
// when the tables exist there already.
void initServer(const QString &folder, const QString &questionFile);

// Replaces every question text from `questionFile` in one transaction, in the folder's SQLite
// file or on its server; on any error nothing changes.
void importQuestions(const QString &folder, const QString &questionFile);

} // namespace DataFolderSetup
