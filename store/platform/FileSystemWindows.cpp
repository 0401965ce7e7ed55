#include "store/platform/FileSystem.h"
#include "store/platform/WindowsErrors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <windows.h>

namespace FileSystem {
namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// CON, NUL, COM1, LPT1.txt, ... name a device in every folder; \\.\ names a device or a pipe.
// Such a path is judged by its name alone, never opened.
std::optional<Kind> deviceByName(const QString &path)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    if (nativePath.startsWith(QLatin1String("\\\\.\\pipe\\"), Qt::CaseInsensitive))
        return Kind::Fifo;
    if (nativePath.startsWith(QLatin1String("\\\\.\\")) || nativePath.startsWith(QLatin1String("\\\\?\\GLOBALROOT")))
        return Kind::Device;
    const QString base = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList reserved{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (reserved.contains(base))
        return Kind::Device;
    if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))
        && base.at(3).isDigit())
        return Kind::Device;
    return std::nullopt;
}

Status statusOf(HANDLE handle)
{
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
        return {0, Kind::Device};
    case FILE_TYPE_PIPE:
        return {0, Kind::Fifo};
    case FILE_TYPE_DISK:
        break;
    default:
        return {0, Kind::Other};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information))
        return {errnoOf(GetLastError())};
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return {0, Kind::Folder};
    const qint64 size = (static_cast<qint64>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return {0, Kind::Regular, size};
}

HANDLE toHandle(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

// Opened for its attributes only (links followed, folders too with backup semantics).
Status status(const QString &path)
{
    if (const std::optional<Kind> device = deviceByName(path))
        return {0, *device};
    const HANDLE handle = CreateFileW(native(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {errnoOf(GetLastError())};
    const Status found = statusOf(handle);
    CloseHandle(handle);
    return found;
}

// Shared for writing and deleting too, so that a file another program holds open is still read.
ReadOnlyFile::ReadOnlyFile(const QString &path)
    : m_path(path)
{
    if (deviceByName(path))
        return; // never opened; status() says what it is
    const HANDLE handle = CreateFileW(native(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = errnoOf(GetLastError());
        return;
    }
    m_handle = reinterpret_cast<qintptr>(handle);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_handle != -1)
        CloseHandle(toHandle(m_handle));
}

Status ReadOnlyFile::status() const
{
    if (m_error != 0)
        return {m_error};
    if (m_handle == -1)
        return {0, deviceByName(m_path).value_or(Kind::Device)};
    return statusOf(toHandle(m_handle));
}

qint64 ReadOnlyFile::read(char *buffer, qint64 size, int &error)
{
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(qMin<qint64>(size, 1 << 30));
    if (!ReadFile(toHandle(m_handle), buffer, wanted, &got, nullptr)) {
        error = errnoOf(GetLastError());
        return -1;
    }
    return got;
}

// Windows' rename() refuses an existing target; MoveFileEx replaces it, written through to the disk.
int replaceFile(const QString &from, const QString &to)
{
    if (MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(GetLastError());
}

// A folder's handle, opened for writing with backup semantics, can be flushed like a file's.
void syncFolder(const QString &folder)
{
    const HANDLE handle = CreateFileW(native(folder).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    FlushFileBuffers(handle);
    CloseHandle(handle);
}

// Opened without FILE_SHARE_DELETE: while the handle is open the file can be neither deleted nor
// renamed, by this process or another.
HeldFile::HeldFile(const QString &path)
{
    const HANDLE handle = CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    m_handle = reinterpret_cast<qintptr>(handle);
    m_held = true;
}

HeldFile::~HeldFile()
{
    releaseForRenaming();
}

void HeldFile::releaseForRenaming()
{
    if (m_handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
}

LeftFile removeIfAbandoned(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(native(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LeftFile::Gone;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        return LeftFile::NotOwn;
    if (DeleteFileW(native(path).c_str()))
        return LeftFile::Removed;
    return GetLastError() == ERROR_FILE_NOT_FOUND ? LeftFile::Gone : LeftFile::InUse;
}

} // namespace FileSystem
