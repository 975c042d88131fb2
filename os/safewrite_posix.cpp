/*
 * Creates, writes, syncs, renames, removes and lists files on POSIX systems, telling failures as
 * errno values. Entries are named relative to an open directory descriptor, so OpenDirectory or
 * OpenHeldDirectory has to succeed first, and a path swapped afterwards does not redirect the
 * later calls. CreateExclusive makes a new file, WriteAtMost fills it, SyncFile flushes it and
 * RenameOver puts it in place; OpenInPlace and Truncate serve writing to the existing file
 * instead. The descriptors belong to the caller's SystemHandles.
 */
#include "os/safewrite_p.h"

#include "os/errortext.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Fd(const SystemHandle &handle)
{
    return static_cast<int>(handle.Get());
}

int OpenDirectoryAt(const QByteArray &dir, int flags, int *error)
{
    int fd;
    do {
        fd = ::open(dir.constData(), flags | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    *error = fd < 0 ? errno : 0;
    return fd;
}

void SyncDirectory(int dir)
{
    // The directory may be held by an O_PATH descriptor, which fsync refuses, so "." is opened
    // anew for reading.
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Borrowed, good only during the callback: name points into readdir's record, which the next
// readdir may overwrite, and closedir closes dir.
struct ListedEntry {
    int dir;
    const char *name;
};

int SystemHandle::CloseSystemHandle(qintptr handle)
{
    // Linux has released the descriptor even when close says EINTR; closing again could hit one
    // that another thread has just been given.
    return ::close(static_cast<int>(handle)) != 0 && errno != EINTR ? errno : 0;
}

Place PlaceOf(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), native, native};
    // "/srv/a.txt" gives "/srv" and "a.txt"; "/a.txt" keeps "/", as left(0) would be empty.
    return {slash == 0 ? QByteArrayLiteral("/") : native.left(slash), native.mid(slash + 1), native};
}

EntryName EntryNameOf(const QString &name)
{
    return QFile::encodeName(name);
}

// Any byte but "/" may stand in a name, and PlaceOf took that.
bool NamesAStream(const EntryName &)
{
    return false;
}

// UTF-8: a character's later bytes are 10xxxxxx.
qsizetype CharacterStart(const EntryName &name, qsizetype at)
{
    // In the euro sign's E2 82 AC, at 2 steps back over AC and 82 to 0.
    while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

int OpenDirectory(const Place &place, SystemHandle *dir)
{
    int error = 0;
    // O_PATH needs no read permission on the directory. A failed open hands Reset -1, which leaves
    // dir closed.
    dir->Reset(OpenDirectoryAt(place.dir, O_PATH, &error));
    return error;
}

QByteArray NativeDirectory(const Place &place)
{
    return place.dir;
}

int OpenHeldDirectory(const SystemHandle &held, SystemHandle *dir)
{
    // A descriptor of its own, so that closing dir leaves the share's held one open.
    const int fd = ::openat(Fd(held), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    dir->Reset(fd);
    return 0;
}

bool DirectoryStandsAt(const Place &place, const SystemHandle &dir)
{
    struct stat existing {};
    return dir.IsOpen() && ::fstatat(Fd(dir), place.name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISDIR(existing.st_mode);
}

// Mode 0666 leaves the rest to the umask.
int CreateExclusive(const Place &, const SystemHandle &dir, const EntryName &name, SystemHandle *file)
{
    int fd;
    do {
        fd = ::openat(Fd(dir), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    file->Reset(fd);
    return 0;
}

qint64 WriteAtMost(const SystemHandle &file, const char *data, qint64 length, int *error)
{
    ssize_t n;
    do {
        n = ::write(Fd(file), data, static_cast<size_t>(length));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        *error = errno;
    return n;
}

int SyncFile(const SystemHandle &file)
{
    if (::fsync(Fd(file)) == 0)
        return 0;
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? 0 : errno;
}

int RenameOver(const Place &place, const SystemHandle &dir, const EntryName &name)
{
    if (::renameat(Fd(dir), name.constData(), Fd(dir), place.name.constData()) != 0)
        return errno;
    // The rename already stands, so a directory that cannot be synced is not reported as a
    // failure.
    SyncDirectory(Fd(dir));
    return 0;
}

void Unlink(const Place &, const SystemHandle &dir, const EntryName &name)
{
    ::unlinkat(Fd(dir), name.constData(), 0);
}

// Looked at before it is opened, so that a FIFO is not opened at all.
int OpenInPlace(const Place &place, const SystemHandle &dir, SystemHandle *file)
{
    struct stat before {};
    if (::fstatat(Fd(dir), place.name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0)
        return NothingAtName;
    if (!S_ISREG(before.st_mode))
        return NotARegularFile;
    int fd;
    do {
        // The entry may have changed since the look: O_NOFOLLOW turns a link into ELOOP, and
        // O_NONBLOCK keeps the open from waiting on a FIFO.
        fd = ::openat(Fd(dir), place.name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ELOOP ? NotARegularFile : errno;
    file->Reset(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return errno;
    // Asked of the descriptor itself, which a later swap of the name cannot change.
    if (!S_ISREG(opened.st_mode))
        return NotARegularFile;
    // O_NONBLOCK was wanted for the open alone; the writes that follow may wait.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return 0;
}

int Truncate(const SystemHandle &file)
{
    return ::ftruncate(Fd(file), 0) == 0 ? 0 : errno;
}

int RemoveEntry(const Place &place, const SystemHandle &dir)
{
    return ::unlinkat(Fd(dir), place.name.constData(), 0) == 0 ? 0 : errno;
}

// readdir takes no pattern: every entry.
void ListDirectory(const Place &, const SystemHandle &dir, const EntryName &, const EachListed &each)
{
    const int fd = ::openat(Fd(dir), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // On success listing owns fd and closedir closes it; only a failed fdopendir leaves it to be
    // closed here.
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(listing))
        each(QByteArray(entry->d_name), ListedEntry{fd, entry->d_name});
    ::closedir(listing);
}

bool IsOwnRegularFile(const ListedEntry &entry)
{
    struct stat st {};
    return ::fstatat(entry.dir, entry.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
           && st.st_uid == ::geteuid();
}

bool RemoveListed(const ListedEntry &entry)
{
    return ::unlinkat(entry.dir, entry.name, 0) == 0;
}
