#include "os/filestamp.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

FileStamp StampFromStat(const struct stat &st)
{
    FileStamp stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

StampOutcome StampOf(const QByteArray &nativePath, FileStamp *stamp)
{
    struct stat st {};
    if (::fstatat(AT_FDCWD, nativePath.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? StampOutcome::Missing : StampOutcome::Failed;
    if (!S_ISREG(st.st_mode))
        return StampOutcome::Other;
    *stamp = StampFromStat(st);
    return StampOutcome::Ok;
}
