/*
 * Takes a file's stamp through a handle that is open only for the look. The share is checked
 * first, then the whole path is opened, and the stamp is filled only when the outcome is Ok.
 */
#include "os/filestamp.h"

#include "os/sharedir_p.h"

#include "os/winfile.h"

#include <sys/stat.h>

FileStamp StampFromStat(const struct stat &st)
{
    FileStamp stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    // st_mtime holds whole seconds, so the result is a multiple of 1000000000.
    stamp.mtimeNs = qint64(st.st_mtime) * 1000000000;
    return stamp;
}

StampOutcome StampOf(const QByteArray &nativePath, FileStamp *stamp)
{
    if (UsePinnedShare(NativeDirectoryOf(nativePath), false).error)
        return StampOutcome::Failed;
    // No access asked: the attributes can be read even of a file another
    // program holds open for itself.
    const HANDLE handle = OpenEntry(WidePath(nativePath), 0, false);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read at once, before another system call can overwrite it.
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? StampOutcome::Missing
                                                                               : StampOutcome::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    StampOutcome outcome = StampOutcome::Other;
    if (IsRegularHandle(handle, &info)) {
        *stamp = StampFromInformation(info);
        outcome = StampOutcome::Ok;
    } else if (GetFileType(handle) == FILE_TYPE_DISK && !GetFileInformationByHandle(handle, &info)) {
        // A disk entry whose information cannot be read is not known to be irregular, so it does
        // not count as Other.
        outcome = StampOutcome::Failed;
    }
    CloseHandle(handle);
    return outcome;
}
