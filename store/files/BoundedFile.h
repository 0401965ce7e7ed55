#pragma once

#include <QByteArray>
#include <QString>

// Reading a file the user supplies (a document, a question file, a settings file) without
// letting it stall or flood the program: only a regular file is read (a FIFO, a device, a socket
// or a link to one is refused without being opened for long), and its size is checked against a
// cap before a byte is read. Every refusal is a StoreError in Russian naming the file and the
// reason.
namespace BoundedFile {

// The caps, stated in the README.
inline constexpr qint64 DocumentCap = 16 * 1024 * 1024;    // the two reference documents
inline constexpr qint64 QuestionFileCap = 1024 * 1024;     // a question file for import-questions
inline constexpr qint64 SettingsCap = 64 * 1024;           // server.ini

enum class Problem { None, Missing, NotRegular, TooLarge, Unreadable };

struct Check
{
    Problem problem = Problem::None;
    QString reason; // Russian, for the message; empty when all is well
};

// What stops `path` from being read within `cap` bytes, found without opening it.
Check check(const QString &path, qint64 cap);

// The whole content of `path`; raises StoreError ("Файл «…» не прочитан: …") when check() finds
// a problem or reading fails. A Qt resource path (":/…") is the program's own and is read as is.
QByteArray read(const QString &path, qint64 cap);

// Raises the same StoreError as read() when check() finds a problem; for readers that open the
// file themselves (QSettings).
void require(const QString &path, qint64 cap);

// The message for a refused or failed file.
QString refusal(const QString &path, const QString &reason);

// The system's reason for `error` (an errno value) in Russian; one place for every such text.
QString systemReason(int error);

} // namespace BoundedFile
