#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace FileSystem {
class HeldFile;
}

// A file that appears under its name only when complete: it is written under a temporary name
// in the same folder (".NAME.<12 hex digits>.part") and renamed over the target by commit();
// without a commit (a failure, a cancel, a request to end the program) the temporary file is
// removed, so no partial file is left and an existing file of that name stays as it was. The
// temporary file is held while it is written; one a killed program left (this user's, held by no
// process) is removed when the next file of that name is made, and any other is named.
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

    // Unfinished files of the target's name found beside it that were left alone (another user's,
    // or not a regular file): one line each, in Russian, for the user.
    const QStringList &leftAlone() const { return m_leftAlone; }

    // The one-line message for a file that cannot be written.
    static QString cannotWrite(const QString &path, const QString &reason);
    // The reason of the last failed system call (errno), in Russian where a user can act on it.
    static QString systemReason();

private:
    void removeLeftovers();
    void create(Sharing sharing);

    QString m_path;
    QString m_temporary;
    std::unique_ptr<FileSystem::HeldFile> m_hold;
    QStringList m_leftAlone;
    bool m_committed = false;
};
