/*
 * Creates folders and files open to the current user and the system alone, and fills and moves
 * files, with Win32 errors returned as errno values. makeFolder and createFile build an OwnerOnly
 * and pass its descriptor at creation, so the path never exists with a wider list, then set the
 * same list again by name through setOwnerOnly. restrict does only that second step, for a file
 * already there. Without a valid OwnerOnly these three return EACCES before they touch the path.
 */
#include "store/platform/OwnFiles.h"
#include "store/platform/WindowsErrors.h"

#include <QDir>

#include <aclapi.h>
#include <sddl.h>
#include <string>

namespace OwnFiles {
namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

std::wstring currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // This call has no buffer and is meant to fail: it only puts into `size` the bytes needed for
    // the TOKEN_USER and the SID it points to.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    std::wstring sid;
    LPWSTR text = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size)
        && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
        // Copied first, because the system allocated `text` and LocalFree ends it.
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

// An access list that gives the user and the system everything and nobody else anything, and
// takes nothing from the folder's own list (protected); a folder's entries pass to what is made in it.
class OwnerOnly
{
public:
    // When the SID cannot be read or the text cannot be converted, m_descriptor stays null and
    // valid() is false; callers check that before using attributes() or list().
    explicit OwnerOnly(bool folder)
    {
        static const std::wstring user = currentUserSid();
        if (user.empty())
            return;
        // For a folder each entry reads (A;OICI;FA;;;SID), passing to the files and folders made
        // inside; for a file the flags stay empty, as in (A;;FA;;;SID).
        const std::wstring inherit = folder ? L"OICI" : L"";
        const std::wstring sddl = L"D:P(A;" + inherit + L";FA;;;" + user + L")(A;" + inherit + L";FA;;;SY)";
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &m_descriptor, nullptr)) {
            m_attributes.nLength = sizeof m_attributes;
            m_attributes.lpSecurityDescriptor = m_descriptor;
        }
    }
    // LocalFree does nothing on null, so an invalid object is destroyed the same way.
    ~OwnerOnly() { LocalFree(m_descriptor); }
    // A copy would free the same descriptor twice.
    OwnerOnly(const OwnerOnly &) = delete;
    OwnerOnly &operator=(const OwnerOnly &) = delete;

    bool valid() const { return m_descriptor != nullptr; }
    SECURITY_ATTRIBUTES *attributes() { return &m_attributes; }
    // The list lies inside m_descriptor and is valid only as long as this object.
    PACL list() const
    {
        BOOL present = FALSE, defaulted = FALSE;
        PACL found = nullptr;
        GetSecurityDescriptorDacl(m_descriptor, &present, &found, &defaulted);
        return found;
    }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

// A file system without access lists (FAT on a USB stick) has nothing to restrict.
bool withoutAccessLists(DWORD code)
{
    return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION;
}

// Sets `owner`'s list on what is at `path` and marks it protected, which not every system keeps
// from the list given at creation.
int setOwnerOnly(const QString &path, const OwnerOnly &owner)
{
    std::wstring name = native(path);
    const DWORD code = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                             nullptr, nullptr, owner.list(), nullptr);
    return code == ERROR_SUCCESS || withoutAccessLists(code) ? 0 : errnoOf(code);
}

} // namespace

int makeFolder(const QString &path)
{
    OwnerOnly owner(true);
    if (!owner.valid())
        return EACCES;
    if (!CreateDirectoryW(native(path).c_str(), owner.attributes()))
        return errnoOf(GetLastError());
    return setOwnerOnly(path, owner);
}

int createFile(const QString &path)
{
    OwnerOnly owner(false);
    if (!owner.valid())
        return EACCES;
    const HANDLE handle = CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, owner.attributes(), CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return errnoOf(GetLastError());
    CloseHandle(handle);
    const int error = setOwnerOnly(path, owner);
    // The new file is removed when its list could not be set, so a failed call does not leave one
    // with an unsure list behind.
    if (error != 0)
        DeleteFileW(native(path).c_str());
    return error;
}

int restrict(const QString &path)
{
    OwnerOnly owner(false);
    return owner.valid() ? setOwnerOnly(path, owner) : EACCES;
}

int writeDurably(const QString &path, const QByteArray &content)
{
    // Share mode 0: nobody else can open the file until the content is written and flushed.
    const HANDLE handle = CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return errnoOf(GetLastError());
    int error = 0;
    for (qsizetype written = 0; written < content.size() && error == 0;) {
        DWORD count = 0;
        // WriteFile counts in a DWORD, narrower than a 64-bit size, so content goes in pieces of
        // at most 1 GiB: 2.5 GiB takes at least three calls, of 1, 1 and 0.5.
        const DWORD wanted = DWORD(qMin<qsizetype>(content.size() - written, 1 << 30));
        if (!WriteFile(handle, content.constData() + written, wanted, &count, nullptr) || count == 0)
            error = errnoOf(GetLastError());
        written += count;
    }
    // Flushed only after a complete write, so the error of a failed write is the one returned.
    if (error == 0 && !FlushFileBuffers(handle))
        error = errnoOf(GetLastError());
    CloseHandle(handle);
    return error;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails on a name that is taken.
int moveToFreeName(const QString &from, const QString &to)
{
    // MOVEFILE_COPY_ALLOWED is not given either, so a move to another volume fails instead of
    // becoming a copy.
    if (MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(GetLastError());
}

} // namespace OwnFiles
