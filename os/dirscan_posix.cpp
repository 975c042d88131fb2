/*
 * Lists a directory, stamps it, or looks up chosen names in it. The three calls that take just a
 * path go through UsePinnedShare first and stop with its error if it has one; when it gives a held
 * directory, the work runs relative to that descriptor, otherwise by the path. Both listings get
 * an entry's details from LookAt, which describes a link itself and not its target. Failures are
 * handed back as errno values in *error, which is cleared at the start.
 */
#include "os/dirscan.h"

#include "os/dirscan_p.h"
#include "os/sharedir_p.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// One entry's look; with Cached, a network mount's cached attributes serve.
bool LookAt(int dirFd, const char *name, EntryLook look, DirEntryStat *entry)
{
#ifdef Q_OS_LINUX
    if (look == EntryLook::Cached) {
        struct statx sx {};
        if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                    STATX_TYPE | STATX_MTIME | STATX_SIZE | STATX_INO, &sx)
            == 0) {
            // Seconds and nanoseconds become one number: 5 s and 250 ns give 5000000250.
            entry->mtimeNs = qint64(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
            entry->size = qint64(sx.stx_size);
            entry->inode = quint64(sx.stx_ino);
            entry->regular = S_ISREG(sx.stx_mode);
            entry->link = S_ISLNK(sx.stx_mode);
            return true;
        }
        // A kernel or a filter without statx: the plain look.
        if (errno != ENOSYS && errno != EPERM)
            return false;
    }
#else
    Q_UNUSED(look);
#endif
    // Reached for a Fresh look, and for a Cached one when statx is refused. On failure the entry
    // is not filled in, and the callers drop it.
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    entry->mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    entry->size = qint64(st.st_size);
    entry->inode = quint64(st.st_ino);
    entry->regular = S_ISREG(st.st_mode);
    entry->link = S_ISLNK(st.st_mode);
    return true;
}

bool NamesAnEntry(const QByteArray &name)
{
    // A zero byte would cut the name short in the system call: "a", zero, "b" would look up "a"
    // and report it under the longer name.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

} // namespace

bool ScanDirectory(const QByteArray &dir, std::vector<DirEntryStat> *out, int *error, EntryLook look)
{
    out->clear();
    *error = 0;
    // Kept in a local until the listing returns, as the raw pointer passed on comes from its dir.
    const ShareUse share = UsePinnedShare(dir, true);
    if (share.error) {
        *error = share.error;
        return false;
    }
    return ScanOpenDirectory(share.dir.get(), dir, out, error, look);
}

bool StampDirectory(const QByteArray &dir, FileStamp *stamp, int *error)
{
    *stamp = FileStamp{};
    *error = 0;
    const ShareUse share = UsePinnedShare(dir, true);
    if (share.error) {
        *error = share.error;
        return false;
    }
    // The held directory itself: opening it anew would have some network
    // clients fetch its whole listing.
    const int fd = share.dir ? static_cast<int>(share.dir->Get()) : AT_FDCWD;
    // An empty path with AT_EMPTY_PATH means the descriptor itself; with AT_FDCWD the full path is
    // looked up instead.
    const char *path = share.dir ? "" : dir.constData();
#ifdef Q_OS_LINUX
    struct statx sx {};
    if (::statx(fd, path, AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_TYPE | STATX_MTIME | STATX_SIZE | STATX_INO, &sx)
        == 0) {
        if (!S_ISDIR(sx.stx_mode)) {
            *error = ENOTDIR;
            return false;
        }
        *stamp = FileStamp{quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor)), quint64(sx.stx_ino),
                           qint64(sx.stx_size), qint64(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec};
        return true;
    }
    // ENOSYS and EPERM mean that statx is not to be had here, so the plain look below is tried.
    // Other errors are about the directory and are final.
    if (errno != ENOSYS && errno != EPERM) {
        *error = errno;
        return false;
    }
#endif
    struct stat st {};
    if (::fstatat(fd, path, &st, AT_EMPTY_PATH) != 0) {
        *error = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = ENOTDIR;
        return false;
    }
    *stamp = StampFromStat(st);
    return true;
}

bool ScanOpenDirectory(const SystemHandle *held, const QByteArray &dir, std::vector<DirEntryStat> *out, int *error,
                       EntryLook look)
{
    out->clear();
    *error = 0;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
    // Opening "." anew gives a descriptor with a read position of its own, so the listing starts
    // at the beginning and closing it leaves the held one open.
    const int fd = held ? ::openat(static_cast<int>(held->Get()), ".", flags) : ::open(dir.constData(), flags);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    // From here d owns fd: closedir closes both, and only a failed fdopendir leaves fd to be
    // closed by hand.
    DIR *d = ::fdopendir(fd);
    if (!d) {
        *error = errno;
        ::close(fd);
        return false;
    }
    for (;;) {
        // readdir returns null at the end and on an error alike, and only errno tells them apart.
        // A failed LookAt in the round before may have left a value in it.
        errno = 0;
        const dirent *e = ::readdir(d);
        if (!e) {
            if (errno != 0)
                *error = errno;
            break;
        }
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        DirEntryStat entry{QByteArray(name, qsizetype(std::strlen(name))), 0, 0, 0, false, false};
        if (!LookAt(fd, name, look, &entry))
            continue;
        out->push_back(std::move(entry));
    }
    ::closedir(d);
    // After a read error the entries gathered so far are still in *out.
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
    int fd = share.dir ? static_cast<int>(share.dir->Get()) : -1;
    SystemHandle opened;
    if (fd < 0) {
        fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            *error = errno;
            return false;
        }
        // Takes only a descriptor opened here; one that came from share.dir is used but not handed
        // over.
        opened.Reset(fd);
    }
    // Any failed look just leaves its name out, so once the directory is open the answer is true.
    // A name given twice is looked at and listed twice.
    for (const QByteArray &name : names) {
        DirEntryStat entry{name, 0, 0, 0, false, false};
        if (NamesAnEntry(name) && LookAt(fd, name.constData(), EntryLook::Fresh, &entry))
            out->push_back(std::move(entry));
    }
    return true;
}
