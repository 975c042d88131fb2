#include "os/fileidentity.h"

#include "os/nativepath.h"

#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// Local file systems, where a bind mount or a link reaches the file's own
// inode. Elsewhere (FUSE, SMB clients, anything not listed) a difference in
// numbers proves nothing.
bool NumbersLast(const QByteArray &nativePath)
{
    struct statfs fs {};
    if (::statfs(nativePath.constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // Btrfs
    case 0x01021994UL: // tmpfs
    case 0xF2F52010UL: // F2FS
    case 0x2FC12FC1UL: // ZFS
        return true;
    default:
        return false;
    }
}

} // namespace

FileIdentity IdentityOf(const QString &path)
{
    const QByteArray native = NativePath(path);
    struct stat st {};
    FileIdentity identity;
    if (::lstat(native.constData(), &st) != 0 || st.st_ino == 0)
        return identity;
    identity.known = true;
    identity.volume = quint64(st.st_dev);
    identity.file = quint64(st.st_ino);
    identity.lasting = NumbersLast(native);
    return identity;
}
