#include "os/namescan.h"

#include "os/sharedir_p.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

bool ScanNames(const QString &dir, QList<QByteArray> *files, QStringList *directories)
{
    // readdir rather than QDir: a shared directory holds thousands of status
    // files, and the entry's type comes with its name, so only links and
    // file systems that do not tell the type cost a stat.
    const QByteArray native = QFile::encodeName(dir);
    const ShareUse share = UsePinnedShare(native, true);
    if (share.error)
        return false;
    const int fd = share.dir ? ::openat(static_cast<int>(share.dir->Get()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *stream = fdopendir(fd);
    if (!stream) {
        ::close(fd);
        return false;
    }
    while (const dirent *entry = readdir(stream)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(stream), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            files->append(QByteArray(name, qsizetype(std::strlen(name))));
            continue;
        }
        if (!directories || name[0] == '.')
            continue;
        if (type == DT_LNK) {
            // Only a directory is taken through a link; the user moves there.
            struct stat target;
            if (fstatat(dirfd(stream), name, &target, 0) != 0 || !S_ISDIR(target.st_mode))
                continue;
            type = DT_DIR;
        }
        if (type == DT_DIR)
            *directories << QString::fromUtf8(name, qsizetype(std::strlen(name)));
    }
    closedir(stream);
    return true;
}
