/*
 * Helpers around Windows' wide file calls: paths are converted for them, entries opened, and what
 * a handle reports is turned into a FileStamp or a yes or no on its kind.
 */
#include "os/winfile.h"

#include "os/nativepath.h"

#include <QDir>

std::wstring WidePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

std::wstring WidePath(const QByteArray &nativePath)
{
    return WidePath(PathFromNative(nativePath));
}

std::wstring ListingPattern(const std::wstring &dir)
{
    std::wstring pattern = dir;
    // "C:\dir" gives "C:\dir\*" and "C:\" gives "C:\*", without a doubled separator; an empty dir
    // gives "*".
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    return pattern + L'*';
}

qint64 FileTimeToNs(const FILETIME &time)
{
    // 100 ns steps since 1601.
    constexpr qint64 EpochDifference = 116444736000000000LL;
    const qint64 ticks = (qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Counts from 1970 in nanoseconds: one tick past the difference gives 100, and earlier times
    // come out negative.
    return (ticks - EpochDifference) * 100;
}

FileStamp StampFromInformation(const BY_HANDLE_FILE_INFORMATION &info)
{
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.mtimeNs = FileTimeToNs(info.ftLastWriteTime);
    return stamp;
}

HANDLE OpenEntry(const std::wstring &path, DWORD access, bool follow)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW opens no directory.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Others may read, replace and delete the file while we hold it, as on
    // the other PCs.
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

bool IsRegularHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION *info)
{
    // Pipes and consoles are turned away first; info is left untouched for them.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    if (!GetFileInformationByHandle(handle, info))
        return false;
    // info is filled by now even when the answer is false, so a caller can still see the
    // attributes.
    return !(info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}
