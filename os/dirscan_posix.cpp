#include "os/dirscan.h"

#include "os/dirscan_p.h"
#include "os/sharedir_p.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The entry itself, never what a link points to.
bool LookAt(int dirFd, const QByteArray &name, DirEntryStat *entry)
{
    struct stat st {};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    *entry = DirEntryStat{name,
                          qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                          qint64(st.st_size),
                          quint64(st.st_ino),
                          S_ISREG(st.st_mode),
                          S_ISLNK(st.st_mode)};
    return true;
}

bool NamesAnEntry(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

} // namespace

bool ScanDirectory(const QByteArray &dir, std::vector<DirEntryStat> *out, int *error)
{
    out->clear();
    *error = 0;
    const ShareUse share = UsePinnedShare(dir, true);
    if (share.error) {
        *error = share.error;
        return false;
    }
    return ScanOpenDirectory(share.dir.get(), dir, out, error);
}

bool ScanOpenDirectory(const SystemHandle *held, const QByteArray &dir, std::vector<DirEntryStat> *out, int *error)
{
    out->clear();
    *error = 0;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
    const int fd = held ? ::openat(static_cast<int>(held->Get()), ".", flags) : ::open(dir.constData(), flags);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    DIR *d = ::fdopendir(fd);
    if (!d) {
        *error = errno;
        ::close(fd);
        return false;
    }
    for (;;) {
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
        DirEntryStat entry{};
        if (LookAt(fd, QByteArray(name, qsizetype(std::strlen(name))), &entry))
            out->push_back(std::move(entry));
    }
    ::closedir(d);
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
        opened.Reset(fd);
    }
    for (const QByteArray &name : names) {
        DirEntryStat entry{};
        if (NamesAnEntry(name) && LookAt(fd, name, &entry))
            out->push_back(std::move(entry));
    }
    return true;
}
