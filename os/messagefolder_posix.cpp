/*
 * Opens, makes, stamps and renames entries relative to open folder descriptors, so that a path
 * which comes to lead elsewhere does not divert these calls. OpenShareFolder fills the first Held
 * and OpenChildFolder the ones below it; the calls that touch the disk take their descriptor from
 * there, while Held's path serves to build names. The int functions return 0 or an errno value. A
 * call that adds a name syncs the folder that gained it before it returns.
 */
#include "os/messagefolder_p.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Fd(const SystemHandle &handle)
{
    return static_cast<int>(handle.Get());
}

int OpenFolderAt(int dir, const char *name, int follow, SystemHandle *folder)
{
    int fd;
    do {
        fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | follow);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    folder->Reset(fd);
    return 0;
}

void SyncFolder(const MessageFolder::Held &folder)
{
    ::fsync(Fd(folder.dir));
}

} // namespace

EntryName EntryOfNative(const QByteArray &name)
{
    return name;
}

Place PlaceIn(const MessageFolder::Held &folder, const EntryName &name)
{
    return {folder.path, name, folder.path + '/' + name};
}

QByteArray NativeOf(const MessageFolder::Held &folder)
{
    return folder.path;
}

// OpenForReading opens the last name in the held folder.
QByteArray ReadPathOf(const MessageFolder::Held &, const QByteArray &name)
{
    return name;
}

int OpenShareFolder(const ShareUse &use, const QByteArray &nativeShare, MessageFolder::Held *folder)
{
    folder->path = nativeShare;
    // Opening "." in the held directory gives a new descriptor on that same directory, even if
    // nativeShare leads elsewhere by now.
    if (use.dir)
        return OpenFolderAt(Fd(*use.dir), ".", 0, &folder->dir);
    return OpenFolderAt(AT_FDCWD, nativeShare.constData(), 0, &folder->dir);
}

// O_NOFOLLOW makes a link fail (ELOOP), O_DIRECTORY anything else that is
// no folder (ENOTDIR); O_NONBLOCK keeps a FIFO from holding the open.
int OpenChildFolder(const MessageFolder::Held &parent, const EntryName &name, MessageFolder::Held *child)
{
    child->path = parent.path + '/' + name;
    const int error = OpenFolderAt(Fd(parent.dir), name.constData(), O_NOFOLLOW, &child->dir);
    // ELOOP becomes ENOTDIR, so callers get one answer for whatever stands there and is no folder.
    return error == ELOOP ? ENOTDIR : error;
}

int MakeFolder(const MessageFolder::Held &parent, const EntryName &name)
{
    if (::mkdirat(Fd(parent.dir), name.constData(), 0775) != 0)
        return errno;
    SyncFolder(parent);
    return 0;
}

// The umask cuts the mode given to mkdirat (0775 under 022 gives 0755), so it is set here on the
// opened folder. The result is 03775: setgid passes the folder's group on to new entries, and the
// sticky bit keeps members of the group from removing or renaming each other's entries.
int SetSharedFolderMode(const MessageFolder::Held &parent, const EntryName &name)
{
    SystemHandle made;
    if (const int error = OpenFolderAt(Fd(parent.dir), name.constData(), O_NOFOLLOW, &made))
        return error;
    return ::fchmod(Fd(made), 02775 | S_ISVTX) == 0 ? 0 : errno;
}

int FolderStamp(const MessageFolder::Held &folder, FileStamp *stamp)
{
    struct stat st {};
    if (::fstat(Fd(folder.dir), &st) != 0)
        return errno;
    *stamp = StampFromStat(st);
    return 0;
}

StampOutcome StampIn(const MessageFolder::Held &folder, const EntryName &name, FileStamp *stamp)
{
    struct stat st {};
    // A link is looked at itself, so it comes out as Other, like a folder or a FIFO.
    if (::fstatat(Fd(folder.dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? StampOutcome::Missing : StampOutcome::Failed;
    if (!S_ISREG(st.st_mode))
        return StampOutcome::Other;
    *stamp = StampFromStat(st);
    return StampOutcome::Ok;
}

int RenameNoReplace(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                    const EntryName &toName)
{
    // The kernel checks and renames in one step: a taken toName gives EEXIST and both entries stay
    // as they were.
    if (::renameat2(Fd(from.dir), fromName.constData(), Fd(to.dir), toName.constData(), RENAME_NOREPLACE) != 0)
        return errno;
    SyncFolder(to);
    return 0;
}

int LinkNoReplace(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                  const EntryName &toName)
{
    // This also fails with EEXIST on a taken name, but fromName stays: both names then lead to the
    // same file.
    if (::linkat(Fd(from.dir), fromName.constData(), Fd(to.dir), toName.constData(), 0) != 0)
        return errno;
    SyncFolder(to);
    return 0;
}

int RenameReplacing(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                    const EntryName &toName)
{
    if (::renameat(Fd(from.dir), fromName.constData(), Fd(to.dir), toName.constData()) != 0)
        return errno;
    SyncFolder(to);
    return 0;
}
