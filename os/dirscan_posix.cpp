#include "os/dirscan.h"

#include "os/dirscan_p.h"
#include "os/sharedir_p.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        out->push_back(DirEntryStat{QByteArray(name, qsizetype(std::strlen(name))),
                                    qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                    qint64(st.st_size), quint64(st.st_ino), S_ISREG(st.st_mode),
                                    S_ISLNK(st.st_mode)});
    }
    ::closedir(d);
    return *error == 0;
}
