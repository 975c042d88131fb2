#include "os/saferead.h"

#include "os/win32error.h"
#include "os/winfile.h"

#include <fcntl.h>
#include <io.h>

namespace {

// The handle kept as a C run-time descriptor, so that the reader's shape is
// the same on both systems.
int OpenRegular(const QByteArray &nativePath, Links links, ReadOutcome *outcome, int *error, FileStamp *stamp)
{
    const HANDLE handle = OpenEntry(WidePath(nativePath), GENERIC_READ, links == Links::Followed);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        *error = ErrnoFromWin32(code);
        *outcome = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ReadOutcome::Missing
                   : code == ERROR_CANT_ACCESS_FILE                             ? ReadOutcome::NotRegular
                                                                                : ReadOutcome::Unreadable;
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsRegularHandle(handle, &info)) {
        *error = 0;
        *outcome = ReadOutcome::NotRegular;
        CloseHandle(handle);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        *error = EMFILE;
        *outcome = ReadOutcome::Unreadable;
        CloseHandle(handle);
        return -1;
    }
    *stamp = StampFromInformation(info);
    *outcome = ReadOutcome::Ok;
    *error = 0;
    return fd;
}

} // namespace

RegularFileReader::RegularFileReader(const QByteArray &nativePath, Links links)
{
    fd_ = OpenRegular(nativePath, links, &outcome_, &error_, &stamp_);
}

RegularFileReader::~RegularFileReader()
{
    if (fd_ >= 0)
        _close(fd_);
}

QByteArray RegularFileReader::Read(qint64 maxBytes)
{
    QByteArray out;
    if (fd_ < 0 || !good_ || maxBytes <= 0)
        return out;
    out.resize(maxBytes);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    qint64 got = 0;
    while (got < maxBytes) {
        const DWORD want = DWORD(std::min<qint64>(maxBytes - got, 1 << 30));
        DWORD n = 0;
        if (!ReadFile(handle, out.data() + got, want, &n, nullptr)) {
            error_ = LastErrorAsErrno();
            good_ = false;
            break;
        }
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return out;
}
