/*
 * Takes a file's stamp from its directory entry by fstatat, without opening the file, so a FIFO
 * cannot make it wait. The stamp is filled only when the outcome is Ok.
 */
#include "os/filestamp.h"

#include "os/sharedir_p.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

FileStamp StampFromStat(const struct stat &st)
{
    FileStamp stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    // Seconds are scaled before the rest is added: 5 s and 20 ns give 5000000020.
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

StampOutcome StampOf(const QByteArray &nativePath, FileStamp *stamp)
{
    // In a pinned share, the file of the directory held since the first pin.
    const ShareUse share = UsePinnedShare(NativeDirectoryOf(nativePath), false);
    const int dir = share.dir ? static_cast<int>(share.dir->Get()) : AT_FDCWD;
    // Relative to a held directory only the last name counts: /a/b.txt is looked up as b.txt.
    const QByteArray path = share.dir ? nativePath.mid(nativePath.lastIndexOf('/') + 1) : nativePath;
    struct stat st {};
    if (::fstatat(dir, path.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? StampOutcome::Missing : StampOutcome::Failed;
    if (!S_ISREG(st.st_mode))
        return StampOutcome::Other;
    *stamp = StampFromStat(st);
    return StampOutcome::Ok;
}
