/*
 * Reads a path's access rights back from the system and compares them with the strictest set
 * expected. Q_OS_WIN picks one of two implementations: one walks the entries of the Windows access
 * list, the other compares POSIX mode bits. Both write to `why` only when the answer is false, so
 * it must point to a string.
 */
#include "OwnerOnly.h"

#include <QFileInfo>

#ifdef Q_OS_WIN
#include <aclapi.h>
#include <windows.h>

#include <QDir>
#include <vector>

namespace {

// Returns the whole TOKEN_USER block, not just the identifier. Its User.Sid points into the same
// block, so the vector must outlive any use of it. An empty vector means the user could not be
// determined.
std::vector<char> currentUserSid()
{
    HANDLE token = nullptr;
    std::vector<char> buffer;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return buffer;
    DWORD size = 0;
    // This call has no buffer and only reports the size needed; the second one fills the buffer.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        buffer.clear();
    CloseHandle(token);
    return buffer;
}

} // namespace

bool isOwnerOnly(const QString &path, QString *why)
{
    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                              nullptr, &descriptor)
        != ERROR_SUCCESS) {
        *why = QStringLiteral("no access list could be read");
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const std::vector<char> user = currentUserSid();
    BYTE systemSid[SECURITY_MAX_SID_SIZE];
    DWORD systemSize = sizeof systemSid;
    CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize);
    QStringList found;
    // A null list means that Windows grants everyone full access, so it counts as a failure, as
    // does an unknown user.
    bool onlyThem = list != nullptr && !user.empty();
    for (DWORD i = 0; onlyThem && i < list->AceCount; ++i) {
        ACCESS_ALLOWED_ACE *entry = nullptr;
        // Only plain "allow" entries are accepted. An entry of another kind, a "deny" included,
        // ends the check with false.
        if (!GetAce(list, i, reinterpret_cast<void **>(&entry)) || entry->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
            onlyThem = false;
            break;
        }
        // The identifier is stored inside the entry itself, beginning at SidStart, so the address
        // of that field is the SID.
        PSID sid = &entry->SidStart;
        const bool isUser = EqualSid(sid, reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid);
        onlyThem = isUser || EqualSid(sid, systemSid);
        found << (isUser ? QStringLiteral("user") : QStringLiteral("other"));
    }
    // Whether the list is marked protected is not asked: Wine does not keep the mark (Windows
    // does), and what gives access is the entries themselves.
    const bool protectedList = control & SE_DACL_PROTECTED;
    // The count matters because an empty list passes the loop untouched: with 0 entries onlyThem
    // is still true, and only this test turns the result to false.
    const bool result = onlyThem && list->AceCount == 2;
    LocalFree(descriptor);
    if (!result)
        *why = QStringLiteral("access list: %1 entries (%2), %3")
                   .arg(list ? list->AceCount : 0)
                   .arg(found.join(QLatin1Char(',')))
                   .arg(protectedList ? QStringLiteral("protected") : QStringLiteral("inherited"));
    return result;
}

#else
#include <sys/stat.h>

bool isOwnerOnly(const QString &path, QString *why)
{
    struct stat found {};
    if (::stat(QFile::encodeName(path).constData(), &found) != 0) {
        *why = QStringLiteral("not found");
        return false;
    }
    const mode_t wanted = S_ISDIR(found.st_mode) ? 0700 : 0600;
    // The mask keeps the setuid, setgid and sticky bits, so a folder with mode 02700 fails too. A
    // file with 0644 differs from 0600 and is reported as "mode 0644", in octal padded to four
    // digits.
    if ((found.st_mode & 07777) == wanted)
        return true;
    *why = QStringLiteral("mode %1").arg(found.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return false;
}
#endif
