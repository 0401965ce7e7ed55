#pragma once

#include <QString>

// A file that appears under its name only when complete: it is written under a temporary name
// in the same folder and renamed over the target by commit(); without a commit (a failure, a
// cancel) the temporary file is removed, so no partial file is ever left and an existing file
// of that name stays as it was.
class TargetFile
{
public:
    // Who may read the file: an export follows the user's umask (the user chose where to share
    // it); a file holding the whole database is its user's alone from its first byte.
    enum class Sharing { UserUmask, Private };

    // Creates the empty temporary file; raises StoreError when the folder cannot take it.
    explicit TargetFile(const QString &path, Sharing sharing = Sharing::UserUmask);
    ~TargetFile();
    TargetFile(const TargetFile &) = delete;
    TargetFile &operator=(const TargetFile &) = delete;

    const QString &temporaryPath() const { return m_temporary; }
    const QString &path() const { return m_path; }

    void commit();

    // The one-line message for a file that cannot be written.
    static QString cannotWrite(const QString &path, const QString &reason);
    // The reason of the last failed system call (errno), in Russian where a user can act on it.
    static QString systemReason();

private:
    QString m_path;
    QString m_temporary;
    bool m_committed = false;
};
