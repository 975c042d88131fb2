#include "os/safewrite.h"

#include "os/errortext.h"
#include "os/writefault.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }
    // Closes now; the error close reports (NFS tells of a failed write here).
    int Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 && errno != EINTR ? errno : 0;
    }

private:
    int fd_;
};

struct SplitPath {
    QByteArray dir;
    QByteArray name;
};

SplitPath Split(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), native};
    return {slash == 0 ? QByteArrayLiteral("/") : native.left(slash), native.mid(slash + 1)};
}

bool NamesADirectoryEntry(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != "..";
}

int OpenDirectory(const QByteArray &dir, int flags, int *error)
{
    int fd;
    do {
        fd = ::open(dir.constData(), flags | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    *error = fd < 0 ? errno : 0;
    return fd;
}

constexpr char TemporaryMark[] = ".pelmoria-";
constexpr int TemporaryLetters = 6;
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr qsizetype MaxNameBytes = 255;

// "." + name + ".pelmoria-", the name cut (at a character's start) so that
// the whole temporary name fits where name itself fits.
QByteArray TemporaryPrefix(const QByteArray &name)
{
    const qsizetype room = MaxNameBytes - 1 - qsizetype(sizeof TemporaryMark - 1) - TemporaryLetters;
    qsizetype keep = name.size();
    if (keep > room) {
        keep = room;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return '.' + name.left(keep) + TemporaryMark;
}

bool IsTemporaryName(const QByteArray &entry, const QByteArray &prefix)
{
    if (entry.size() != prefix.size() + TemporaryLetters || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A new file of our own beside name: O_EXCL never opens what is there, a
// link included. Mode 0666 leaves the rest to the umask.
int CreateTemporary(int dir, const QByteArray &name, QByteArray *tempName, int *error)
{
    const QByteArray prefix = TemporaryPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = prefix;
        for (int i = 0; i < TemporaryLetters; ++i)
            candidate += Alphabet[QRandomGenerator::system()->bounded(int(sizeof Alphabet - 1))];
        int fd;
        do {
            fd = ::openat(dir, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            *tempName = candidate;
            *error = 0;
            return fd;
        }
        if (errno != EEXIST) {
            *error = errno;
            return -1;
        }
    }
    *error = EEXIST;
    return -1;
}

int WriteAll(int fd, const QByteArray &bytes, const QString &path)
{
    return WriteAllWithFaults(bytes, path, [fd](const char *data, qint64 length, int *error) -> qint64 {
        ssize_t n;
        do {
            n = ::write(fd, data, static_cast<size_t>(length));
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            *error = errno;
        return n;
    });
}

int Sync(int fd, const QString &path)
{
    if (const int injected = Injected(path, WriteFault::Step::Sync))
        return injected;
    if (::fsync(fd) == 0)
        return 0;
    // A file system that cannot sync has still taken the bytes.
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? 0 : errno;
}

void SyncDirectory(int dir)
{
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Only where no new file can be made beside it: the file is emptied and
// written, as long as it is a regular file; nothing is opened through a
// link, and a FIFO is never waited on.
int RewriteInPlace(int dir, const QByteArray &name, const QString &path, const QByteArray &bytes, int createError)
{
    struct stat before {};
    if (::fstatat(dir, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0)
        return createError;
    if (!S_ISREG(before.st_mode))
        return NotARegularFile;
    int raw;
    do {
        raw = ::openat(dir, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0)
        return errno == ELOOP ? NotARegularFile : errno;
    Descriptor fd(raw);
    struct stat opened {};
    if (::fstat(fd.Get(), &opened) != 0)
        return errno;
    if (!S_ISREG(opened.st_mode))
        return NotARegularFile;
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    if (::ftruncate(fd.Get(), 0) != 0)
        return errno;
    if (const int error = WriteAll(fd.Get(), bytes, path))
        return error;
    if (const int error = Sync(fd.Get(), path))
        return error;
    return fd.Close();
}

} // namespace

int ReplaceFileSafely(const QString &path, const QByteArray &bytes)
{
    const SplitPath split = Split(path);
    if (!NamesADirectoryEntry(split.name))
        return EISDIR;
    int error = 0;
    const Descriptor dir(OpenDirectory(split.dir, O_PATH, &error));
    if (dir.Get() < 0)
        return error;
    // A rename over a directory would fail too; this says so before a
    // temporary file is made.
    struct stat existing {};
    if (::fstatat(dir.Get(), split.name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        return EISDIR;

    QByteArray tempName;
    error = Injected(path, WriteFault::Step::Create);
    Descriptor temp(error ? -1 : CreateTemporary(dir.Get(), split.name, &tempName, &error));
    if (temp.Get() < 0) {
        if (error == EACCES || error == EPERM)
            return RewriteInPlace(dir.Get(), split.name, path, bytes, error);
        return error;
    }
    error = WriteAll(temp.Get(), bytes, path);
    if (!error)
        error = Sync(temp.Get(), path);
    const int closeError = temp.Close();
    if (!error)
        error = closeError;
    if (!error)
        error = Injected(path, WriteFault::Step::Rename);
    // The rename replaces the directory entry at name, whatever it is;
    // what a link there points to is never opened.
    if (!error && ::renameat(dir.Get(), tempName.constData(), dir.Get(), split.name.constData()) != 0)
        error = errno;
    if (error) {
        ::unlinkat(dir.Get(), tempName.constData(), 0);
        return error;
    }
    SyncDirectory(dir.Get());
    return 0;
}

int RemoveFileEntry(const QString &path)
{
    const SplitPath split = Split(path);
    if (!NamesADirectoryEntry(split.name))
        return EISDIR;
    int error = 0;
    const Descriptor dir(OpenDirectory(split.dir, O_PATH, &error));
    if (dir.Get() < 0)
        return error;
    return ::unlinkat(dir.Get(), split.name.constData(), 0) == 0 ? 0 : errno;
}

int RemoveOwnLeftovers(const QString &path)
{
    const SplitPath split = Split(path);
    if (!NamesADirectoryEntry(split.name))
        return 0;
    int error = 0;
    const int fd = OpenDirectory(split.dir, O_RDONLY, &error);
    if (fd < 0)
        return 0;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return 0;
    }
    const QByteArray prefix = TemporaryPrefix(split.name);
    int removed = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (!IsTemporaryName(QByteArray(entry->d_name), prefix))
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(fd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

bool IsTemporaryNameFor(const QString &entry, const QString &fileName)
{
    return IsTemporaryName(QFile::encodeName(entry), TemporaryPrefix(QFile::encodeName(fileName)));
}
