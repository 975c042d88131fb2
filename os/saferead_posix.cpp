#include "os/saferead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NOFOLLOW makes a link at the last component fail with ELOOP; a FIFO
// opened with O_NONBLOCK returns at once instead of waiting for a writer.
int OpenRegular(const QByteArray &nativePath, Links links, ReadOutcome *outcome, int *error, FileStamp *stamp)
{
    const int follow = links == Links::Followed ? 0 : O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | follow | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = errno;
        *outcome = (errno == ENOENT || errno == ENOTDIR) ? ReadOutcome::Missing
                   : errno == ELOOP                      ? ReadOutcome::NotRegular
                                                         : ReadOutcome::Unreadable;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *error = errno;
        *outcome = ReadOutcome::Unreadable;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = 0;
        *outcome = ReadOutcome::NotRegular;
        ::close(fd);
        return -1;
    }
    *stamp = StampFromStat(st);
    // Reads of a regular file do not block; plain mode from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
        ::close(fd_);
}

QByteArray RegularFileReader::Read(qint64 maxBytes)
{
    QByteArray out;
    if (fd_ < 0 || !good_ || maxBytes <= 0)
        return out;
    out.resize(maxBytes);
    qint64 got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd_, out.data() + got, static_cast<size_t>(maxBytes - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = errno;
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
