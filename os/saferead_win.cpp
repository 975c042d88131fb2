/*
 * Does the same steps with a Windows handle, which DescriptorOf wraps in a C run-time descriptor.
 * Until then CloseOpened releases the handle; afterwards CloseDescriptor does, and never both.
 */
#include "os/saferead_p.h"

#include "os/win32error.h"
#include "os/winfile.h"

#include <fcntl.h>
#include <io.h>

// The path was looked at just now; the call goes by it.
ReadOutcome OpenForReading(const QByteArray &nativePath, const SystemHandle *, Links links, qintptr *file, int *error)
{
    const HANDLE handle = OpenEntry(WidePath(nativePath), GENERIC_READ, links == Links::Followed);
    if (handle == INVALID_HANDLE_VALUE) {
        // The code is fetched at once, since a later call could overwrite it.
        const DWORD code = GetLastError();
        *error = ErrnoFromWin32(code);
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ReadOutcome::Missing
               : code == ERROR_CANT_ACCESS_FILE                             ? ReadOutcome::NotRegular
                                                                            : ReadOutcome::Unreadable;
    }
    *file = reinterpret_cast<qintptr>(handle);
    return ReadOutcome::Ok;
}

ReadOutcome StatOpened(qintptr file, FileStamp *stamp, int *error)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsRegularHandle(reinterpret_cast<HANDLE>(file), &info)) {
        *error = 0;
        return ReadOutcome::NotRegular;
    }
    *stamp = StampFromInformation(info);
    return ReadOutcome::Ok;
}

// The handle kept as a C run-time descriptor, so that the reader's shape is
// the same on both systems.
ReadOutcome DescriptorOf(qintptr file, int *fd, int *error)
{
    *fd = _open_osfhandle(file, _O_RDONLY | _O_BINARY);
    // On failure the handle is not taken over, so the caller still has to close it with
    // CloseOpened.
    if (*fd < 0) {
        *error = EMFILE;
        return ReadOutcome::Unreadable;
    }
    return ReadOutcome::Ok;
}

void CloseOpened(qintptr file)
{
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

qint64 ReadAtMost(int fd, char *data, qint64 length, int *error)
{
    DWORD n = 0;
    // ReadFile takes a 32-bit count: a length of 4294967296 would turn into 0 and look like the
    // end of the file. The cap of 1 << 30 gives a short read instead, and RegularFileReader::Read
    // asks again for the rest.
    if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), data, DWORD(std::min<qint64>(length, 1 << 30)), &n,
                  nullptr)) {
        *error = LastErrorAsErrno();
        return -1;
    }
    return n;
}

void CloseDescriptor(int fd)
{
    // This closes the handle underneath too, so CloseHandle must not follow.
    _close(fd);
}
