/*
 * Opens, checks and reads a file through one POSIX descriptor, which is the same number as qintptr
 * and as int. It is opened non-blocking so that the type can be checked before anything could
 * wait, and DescriptorOf then sets it back to blocking.
 */
#include "os/saferead_p.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_NOFOLLOW makes a link at the last component fail with ELOOP; a FIFO
// opened with O_NONBLOCK returns at once instead of waiting for a writer.
ReadOutcome OpenForReading(const QByteArray &nativePath, const SystemHandle *held, Links links, qintptr *file,
                           int *error)
{
    const int follow = links == Links::Followed ? 0 : O_NOFOLLOW;
    const int dir = held ? static_cast<int>(held->Get()) : AT_FDCWD;
    // In a held directory only the last name counts: "/srv/share/a.txt" becomes "a.txt". Without a
    // slash lastIndexOf gives -1, and the whole name is kept.
    const QByteArray path = held ? nativePath.mid(nativePath.lastIndexOf('/') + 1) : nativePath;
    int fd;
    do {
        fd = ::openat(dir, path.constData(), O_RDONLY | O_NONBLOCK | follow | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = errno;
        // ELOOP can also come with Followed, from links that lead round in a circle.
        return (errno == ENOENT || errno == ENOTDIR) ? ReadOutcome::Missing
               : errno == ELOOP                      ? ReadOutcome::NotRegular
                                                     : ReadOutcome::Unreadable;
    }
    *file = fd;
    return ReadOutcome::Ok;
}

ReadOutcome StatOpened(qintptr file, FileStamp *stamp, int *error)
{
    struct stat st {};
    if (::fstat(static_cast<int>(file), &st) != 0) {
        *error = errno;
        return ReadOutcome::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = 0;
        return ReadOutcome::NotRegular;
    }
    *stamp = StampFromStat(st);
    return ReadOutcome::Ok;
}

ReadOutcome DescriptorOf(qintptr file, int *fd, int *)
{
    *fd = static_cast<int>(file);
    // Reads of a regular file do not block; plain mode from here on.
    const int flags = ::fcntl(*fd, F_GETFL);
    // If the flags cannot be read the descriptor stays as it is, and the outcome is still Ok.
    if (flags >= 0)
        ::fcntl(*fd, F_SETFL, flags & ~O_NONBLOCK);
    return ReadOutcome::Ok;
}

void CloseOpened(qintptr file)
{
    ::close(static_cast<int>(file));
}

qint64 ReadAtMost(int fd, char *data, qint64 length, int *error)
{
    ssize_t n;
    do {
        // A signal before any byte was read gives EINTR, which is no failure of the file.
        n = ::read(fd, data, static_cast<size_t>(length));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        *error = errno;
    return n;
}

void CloseDescriptor(int fd)
{
    ::close(fd);
}
