/*
 * Finds where a shared directory's path leads on Windows. ResolvePath opens the directory for a
 * moment through OpenShare, takes its final path from ResolvedPlace and lets the handle go. That
 * text is what a pin keeps and compares at each use.
 */
#include "os/sharedir_p.h"

#include "os/win32error.h"
#include "os/winfile.h"

#include <vector>

// Windows' file calls take whole paths: every use asks the system where the
// path leads now (its final path) and compares it with the first.
const bool HeldDirectoryServes = false;

namespace {

HANDLE Win(const SystemHandle &handle)
{
    return reinterpret_cast<HANDLE>(handle.Get());
}

// Links on the way followed; others may still rename and delete it.
HANDLE OpenDirectoryHandle(const QByteArray &nativeDir)
{
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
    return CreateFileW(WidePath(nativeDir).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IsDirectory(HANDLE handle, BY_HANDLE_FILE_INFORMATION *info)
{
    return GetFileInformationByHandle(handle, info) && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

int OpenShare(const QByteArray &nativeDir, SystemHandle *dir)
{
    const HANDLE handle = OpenDirectoryHandle(nativeDir);
    if (handle == INVALID_HANDLE_VALUE)
        return LastErrorAsErrno();
    dir->Reset(reinterpret_cast<qintptr>(handle));
    BY_HANDLE_FILE_INFORMATION info{};
    // The open succeeds on a plain file too, hence the check; dir then still holds the handle and
    // closes it.
    return IsDirectory(handle, &info) ? 0 : ENOTDIR;
}

QByteArray ResolvedPlace(const SystemHandle &dir, const QByteArray &)
{
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetFinalPathNameByHandleW(Win(dir), buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED);
    // When the buffer is too small, n is the size needed rather than the length written.
    if (n == 0 || n >= buffer.size())
        return {};
    // Lower case makes spellings that differ only in case compare equal: "C:\Data" and "c:\data"
    // are one place.
    return QString::fromWCharArray(buffer.data(), int(n)).toLower().toUtf8();
}

int ResolvePath(const QByteArray &nativeDir, QByteArray *place)
{
    SystemHandle dir;
    if (const int error = OpenShare(nativeDir, &dir))
        return error;
    *place = ResolvedPlace(dir, nativeDir);
    return place->isEmpty() ? EIO : 0;
}

bool LeadsToHeld(const QByteArray &nativeDir, const SystemHandle &held)
{
    SystemHandle now;
    if (OpenShare(nativeDir, &now) != 0)
        return false;
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    // The file index comes in two halves and identifies a file only within its volume; both
    // handles stay open while they are compared.
    return IsDirectory(Win(now), &a) && IsDirectory(Win(held), &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber
           && a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}
