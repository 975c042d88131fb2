#include "os/dirscan.h"

#include "os/dirscan_p.h"
#include "os/sharedir_p.h"

#include "os/win32error.h"
#include "os/nativepath.h"
#include "os/winfile.h"

bool ScanDirectory(const QByteArray &dir, std::vector<DirEntryStat> *out, int *error, EntryLook)
{
    out->clear();
    *error = 0;
    const ShareUse share = UsePinnedShare(dir, true);
    if (share.error) {
        *error = share.error;
        return false;
    }
    return ScanOpenDirectory(nullptr, dir, out, error);
}

bool StampDirectory(const QByteArray &dir, FileStamp *stamp, int *error)
{
    *stamp = FileStamp{};
    *error = UsePinnedShare(dir, true).error;
    return *error == 0;
}

// The calls take paths: dir's path, looked at just now.
bool ScanOpenDirectory(const SystemHandle *, const QByteArray &dir, std::vector<DirEntryStat> *out, int *error,
                       EntryLook)
{
    out->clear();
    *error = 0;
    const std::wstring pattern = ListingPattern(WidePath(dir));
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // A drive's root has no "." and "..": empty, it finds nothing.
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return true;
        *error = LastErrorAsErrno();
        return false;
    }
    do {
        const wchar_t *name = found.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
        const DWORD attributes = found.dwFileAttributes;
        const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        const bool regular = !link && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
        // The listing gives no file index; a replaced file has a new time.
        out->push_back(DirEntryStat{NativePath(QString::fromWCharArray(name)),
                                    FileTimeToNs(found.ftLastWriteTime),
                                    (qint64(found.nFileSizeHigh) << 32) | found.nFileSizeLow, 0, regular, link});
    } while (FindNextFileW(find, &found));
    if (GetLastError() != ERROR_NO_MORE_FILES)
        *error = LastErrorAsErrno();
    FindClose(find);
    return *error == 0;
}
