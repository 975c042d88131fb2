/*
 * Lists a directory or looks up chosen names in it with the FindFirstFileExW family, which brings
 * each entry's attributes along with its name, so no file is opened. The calls that take just a
 * path ask UsePinnedShare first, but use only its error: the work itself goes by path. EntryOf
 * turns a found record into a DirEntryStat for both kinds of lookup. Failures are handed back as
 * errno values in *error.
 */
#include "os/dirscan.h"

#include "os/dirscan_p.h"
#include "os/sharedir_p.h"

#include "os/win32error.h"
#include "os/nativepath.h"
#include "os/winfile.h"

namespace {

// The size comes in two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301. Any
// reparse point counts as a link and so is never regular.
DirEntryStat EntryOf(const WIN32_FIND_DATAW &found)
{
    const DWORD attributes = found.dwFileAttributes;
    const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    const bool regular = !link && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    // The listing gives no file index; a replaced file has a new time.
    return DirEntryStat{NativePath(QString::fromWCharArray(found.cFileName)), FileTimeToNs(found.ftLastWriteTime),
                        (qint64(found.nFileSizeHigh) << 32) | found.nFileSizeLow, 0, regular, link};
}

// A name FindFirstFileExW takes for itself alone: no pattern, no path.
bool NamesAnEntry(const QString &name)
{
    // The wildcards matter most: "a*.txt" would find whichever match comes first and pass it off
    // as the name asked for. Separators would lead into another directory.
    static const QString notInAName = QStringLiteral("\\/:*?\"<>|");
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 32 || notInAName.contains(c))
            return false;
    }
    return true;
}

} // namespace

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
    // The stamp keeps its default value even on success; only the share's error decides the
    // answer.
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
        out->push_back(EntryOf(found));
    } while (FindNextFileW(find, &found));
    // FindNextFileW returns false at the end and on failure alike, so the error code decides. It
    // is read before FindClose, which could replace it.
    if (GetLastError() != ERROR_NO_MORE_FILES)
        *error = LastErrorAsErrno();
    FindClose(find);
    return *error == 0;
}

bool ScanDirectoryNames(const QByteArray &dir, const std::vector<QByteArray> &names, std::vector<DirEntryStat> *out,
                        int *error)
{
    out->clear();
    *error = 0;
    const ShareUse share = UsePinnedShare(dir, true);
    if (share.error) {
        *error = share.error;
        return false;
    }
    std::wstring prefix = WidePath(dir);
    // Joined by hand: "C:\dir" needs the separator, while a root such as "C:\" already ends in
    // one.
    if (!prefix.empty() && prefix.back() != L'\\')
        prefix += L'\\';
    for (const QByteArray &native : names) {
        const QString name = PathFromNative(native);
        if (!NamesAnEntry(name))
            continue;
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileExW((prefix + name.toStdWString()).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
        if (find != INVALID_HANDLE_VALUE) {
            // The entry carries the name found, not the one asked for: "A.TXT" asked for a file
            // listed as "a.txt" gives "a.txt".
            out->push_back(EntryOf(found));
            FindClose(find);
            continue;
        }
        // A missing name is skipped only if the directory is still there. If it is not, or on any
        // other error, the whole call fails, and entries found before stay in *out.
        const DWORD why = GetLastError();
        if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) {
            // Gone, or the directory itself went: that one is not a name's.
            if (GetFileAttributesW(WidePath(dir).c_str()) == INVALID_FILE_ATTRIBUTES) {
                *error = LastErrorAsErrno();
                return false;
            }
            continue;
        }
        *error = LastErrorAsErrno();
        return false;
    }
    return true;
}
