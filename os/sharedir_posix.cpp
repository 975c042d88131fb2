/*
 * Opens shared directories on POSIX and tells where their paths lead. OpenShare gives the
 * descriptor a pin holds, and ResolvedPlace and ResolvePath give the resolved path that the pin is
 * compared by. LeadsToHeld is the cheaper look, which compares file identities and resolves no
 * path text.
 */
#include "os/sharedir_p.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const bool HeldDirectoryServes = true;

namespace {

bool SameFile(const struct stat &a, const struct stat &b)
{
    // Inode numbers are unique only within one device, so both have to match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

int OpenShare(const QByteArray &nativeDir, SystemHandle *dir)
{
    int fd;
    do {
        fd = ::open(nativeDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    dir->Reset(fd);
    return 0;
}

// The kernel names what the descriptor holds; without /proc the path is
// resolved and taken only when it leads to the same directory.
QByteArray ResolvedPlace(const SystemHandle &dir, const QByteArray &nativeDir)
{
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(dir.Get());
    // readlink writes no closing zero, so the length n bounds the text.
    const ssize_t n = ::readlink(link.constData(), buffer, PATH_MAX);
    if (n > 0 && buffer[0] == '/')
        return QByteArray(buffer, n);
    QByteArray place;
    struct stat held {};
    struct stat resolved {};
    if (ResolvePath(nativeDir, &place) != 0 || ::fstat(static_cast<int>(dir.Get()), &held) != 0
        || ::stat(place.constData(), &resolved) != 0 || !SameFile(held, resolved))
        return {};
    return place;
}

int ResolvePath(const QByteArray &nativeDir, QByteArray *place)
{
    // Given no buffer, realpath allocates the result, which has to be freed here.
    char *resolved = ::realpath(nativeDir.constData(), nullptr);
    if (!resolved)
        return errno;
    *place = QByteArray(resolved);
    std::free(resolved);
    return 0;
}

bool LeadsToHeld(const QByteArray &nativeDir, const SystemHandle &held)
{
    struct stat now {};
    struct stat open {};
    // stat follows links, so a path swapped for a link to another directory shows that one's inode
    // and fails.
    return ::stat(nativeDir.constData(), &now) == 0 && ::fstat(static_cast<int>(held.Get()), &open) == 0
           && S_ISDIR(now.st_mode) && SameFile(now, open);
}
