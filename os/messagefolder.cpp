#include "os/messagefolder.h"

#include "os/dirscan_p.h"
#include "os/errortext.h"
#include "os/messagefolder_p.h"
#include "os/nativepath.h"
#include "os/saferead_p.h"
#include "os/sharedir.h"
#include "os/writefault.h"

#include <QDir>

#include <cerrno>

namespace {

// A name of an entry of the folder itself: no separator of either system
// (a name from a listing of another PC's never has one), no NUL.
bool IsPlainName(const QByteArray &name)
{
    return !name.contains('/') && !name.contains('\\') && !name.contains('\0')
           && NamesADirectoryEntry(EntryOfNative(name));
}

QString JoinedPath(const QString &dir, const QByteArray &name)
{
    return QDir::toNativeSeparators(dir + u'/' + PathFromNative(name));
}

bool CannotRenameSo(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool CannotLink(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EMLINK;
}

// Gives the entry its new name only where none stands. The move that says
// so itself first (renameat2's RENAME_NOREPLACE, Windows' move without
// replacing); where the file system lacks it, a hard link (which fails on a
// name that is taken) and the old name removed; where it has neither (an
// SMB share through a FUSE client), the new name is first taken by an
// empty file of our own, made exclusively, and the entry renamed over that.
// A reader may see the empty file for a moment: it holds no message.
int MoveWithoutReplacing(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                         const EntryName &toName)
{
    int error = RenameNoReplace(from, fromName, to, toName);
    if (!CannotRenameSo(error))
        return error;
    error = LinkNoReplace(from, fromName, to, toName);
    if (!error) {
        // The entry stays under its new name whether or not the old one goes.
        RemoveEntry(PlaceIn(from, fromName), from.dir);
        return 0;
    }
    if (!CannotLink(error))
        return error;
    const Place reserved = PlaceIn(to, toName);
    SystemHandle reservation;
    if (const int taken = CreateExclusive(reserved, to.dir, toName, &reservation))
        return taken;
    reservation.Close();
    error = RenameReplacing(from, fromName, to, toName);
    if (error)
        RemoveEntry(reserved, to.dir);
    return error;
}

// The entry's name without "." and ".pelmoria-" and six letters, when it
// has the form of a temporary file's name of os/safewrite.
constexpr qsizetype TemporaryNameExtra = 1 + 10 + 6;

} // namespace

MessageFolder::MessageFolder() = default;
MessageFolder::~MessageFolder() = default;

int MessageFolder::Open(const QString &share, const QList<QByteArray> &names)
{
    held_.reset();
    path_.clear();
    if (const int error = PinShare(share))
        return error;
    const QByteArray nativeShare = NativePath(share);
    // PinShare has just looked where the path leads.
    const ShareUse use = UsePinnedShare(nativeShare, false);
    if (use.error)
        return use.error;
    auto folder = std::make_shared<Held>();
    if (const int error = OpenShareFolder(use, nativeShare, folder.get()))
        return error;
    QString path = QDir::toNativeSeparators(share);
    for (const QByteArray &name : names) {
        if (!IsPlainName(name))
            return EINVAL;
        auto child = std::make_shared<Held>();
        if (const int error = OpenChildFolder(*folder, EntryOfNative(name), child.get()))
            return error;
        folder = std::move(child);
        path = JoinedPath(path, name);
    }
    held_ = std::move(folder);
    path_ = path;
    return 0;
}

int MessageFolder::OpenChild(const QByteArray &name, MessageFolder *child) const
{
    child->held_.reset();
    child->path_.clear();
    if (!held_)
        return EBADF;
    if (!IsPlainName(name))
        return EINVAL;
    auto opened = std::make_shared<Held>();
    if (const int error = OpenChildFolder(*held_, EntryOfNative(name), opened.get()))
        return error;
    child->held_ = std::move(opened);
    child->path_ = JoinedPath(path_, name);
    return 0;
}

int MessageFolder::MakeChild(const QByteArray &name) const
{
    if (!held_)
        return EBADF;
    if (!IsPlainName(name))
        return EINVAL;
    const EntryName entry = EntryOfNative(name);
    if (const int error = MakeFolder(*held_, entry))
        return error;
    // The mode is set after the folder is made, so that the umask has no
    // part in it; a file system without such bits (a share's) keeps its own.
    SetSharedFolderMode(*held_, entry);
    return 0;
}

int MessageFolder::Stamp(FileStamp *stamp) const
{
    return held_ ? FolderStamp(*held_, stamp) : EBADF;
}

int MessageFolder::List(std::vector<DirEntryStat> *entries) const
{
    entries->clear();
    if (!held_)
        return EBADF;
    int error = 0;
    ScanOpenDirectory(HeldDirectoryServes ? &held_->dir : nullptr, NativeOf(*held_), entries, &error);
    return error;
}

MessageFolder::ReadOutcome MessageFolder::Read(const QByteArray &name, qint64 maxBytes, QByteArray *bytes,
                                               int *error) const
{
    bytes->clear();
    *error = 0;
    if (!held_) {
        *error = EBADF;
        return ReadOutcome::Unreadable;
    }
    if (!IsPlainName(name))
        return ReadOutcome::Missing;
    qintptr file = -1;
    switch (OpenForReading(ReadPathOf(*held_, name), &held_->dir, Links::NotFollowed, &file, error)) {
    case ::ReadOutcome::Ok:
        break;
    case ::ReadOutcome::Missing:
        return ReadOutcome::Missing;
    case ::ReadOutcome::NotRegular:
        return ReadOutcome::NotRegular;
    case ::ReadOutcome::Unreadable:
        return ReadOutcome::Unreadable;
    }
    // What the opened file is counts, not what stood at the name before.
    FileStamp before;
    const ::ReadOutcome stat = StatOpened(file, &before, error);
    if (stat != ::ReadOutcome::Ok) {
        CloseOpened(file);
        return stat == ::ReadOutcome::NotRegular ? ReadOutcome::NotRegular : ReadOutcome::Unreadable;
    }
    if (before.size > maxBytes) {
        CloseOpened(file);
        return ReadOutcome::TooLarge;
    }
    int fd = -1;
    if (DescriptorOf(file, &fd, error) != ::ReadOutcome::Ok) {
        CloseOpened(file);
        return ReadOutcome::Unreadable;
    }
    // One byte beyond the bound tells a file that grew.
    bytes->resize(maxBytes + 1);
    qint64 got = 0;
    while (got < bytes->size()) {
        const qint64 n = ReadAtMost(fd, bytes->data() + got, bytes->size() - got, error);
        if (n < 0) {
            CloseDescriptor(fd);
            bytes->clear();
            return ReadOutcome::Unreadable;
        }
        if (n == 0)
            break;
        got += n;
    }
    CloseDescriptor(fd);
    bytes->resize(got);
    if (got > maxBytes) {
        bytes->clear();
        return ReadOutcome::TooLarge;
    }
    // The same file at the name, unchanged: else the bytes may be a part of
    // an old content and a new.
    FileStamp after;
    if (StampIn(*held_, EntryOfNative(name), &after) != StampOutcome::Ok || after != before || got != before.size) {
        bytes->clear();
        return ReadOutcome::Changed;
    }
    return ReadOutcome::Ok;
}

bool MessageFolder::HoldsRegularFile(const QByteArray &name) const
{
    FileStamp stamp;
    return held_ && IsPlainName(name) && StampIn(*held_, EntryOfNative(name), &stamp) == StampOutcome::Ok;
}

int MessageFolder::CreateNew(const QByteArray &name, const QByteArray &bytes) const
{
    if (!held_)
        return EBADF;
    if (!IsPlainName(name))
        return EINVAL;
    const QString path = JoinedPath(path_, name);
    const EntryName entry = EntryOfNative(name);
    const Place place = PlaceIn(*held_, entry);
    SystemHandle temp;
    EntryName tempName;
    int error = Injected(path, WriteFault::Step::Create);
    if (!error)
        error = CreateTemporary(place, held_->dir, &temp, &tempName);
    if (error)
        return error;
    error = WriteAllWithFaults(bytes, path, [&temp](const char *data, qint64 length, int *writeError) {
        return WriteAtMost(temp, data, length, writeError);
    });
    if (!error)
        error = Injected(path, WriteFault::Step::Sync);
    if (!error)
        error = SyncFile(temp);
    const int closeError = temp.Close();
    if (!error)
        error = closeError;
    if (!error)
        error = Injected(path, WriteFault::Step::Rename);
    if (!error)
        error = MoveWithoutReplacing(*held_, tempName, *held_, entry);
    if (error)
        Unlink(place, held_->dir, tempName);
    return error;
}

int MessageFolder::MoveTo(const QByteArray &name, const MessageFolder &to, const QByteArray &newName) const
{
    if (!held_ || !to.held_)
        return EBADF;
    if (!IsPlainName(name) || !IsPlainName(newName))
        return EINVAL;
    return MoveWithoutReplacing(*held_, EntryOfNative(name), *to.held_, EntryOfNative(newName));
}

int MessageFolder::RemoveFile(const QByteArray &name) const
{
    if (!held_)
        return EBADF;
    if (!IsPlainName(name))
        return EINVAL;
    const EntryName entry = EntryOfNative(name);
    FileStamp stamp;
    switch (StampIn(*held_, entry, &stamp)) {
    case StampOutcome::Ok:
        break;
    case StampOutcome::Missing:
        return ENOENT;
    case StampOutcome::Other:
        return NotARegularFile;
    case StampOutcome::Failed:
        return EIO;
    }
    return RemoveEntry(PlaceIn(*held_, entry), held_->dir);
}

int MessageFolder::Touch() const
{
    if (!held_)
        return EBADF;
    const Place place = PlaceIn(*held_, EntryOfNative(NativePath(QStringLiteral("伝言"))));
    SystemHandle file;
    EntryName name;
    if (const int error = CreateTemporary(place, held_->dir, &file, &name))
        return error;
    file.Close();
    Unlink(place, held_->dir, name);
    return 0;
}

int MessageFolder::RemoveOwnLeftovers(qint64 beforeNs, const std::function<bool(const QByteArray &name)> &accepts) const
{
    if (!held_)
        return 0;
    std::vector<DirEntryStat> entries;
    if (List(&entries))
        return 0;
    QList<EntryName> old;
    for (const DirEntryStat &e : entries) {
        if (!e.regular || e.mtimeNs >= beforeNs || e.name.size() <= TemporaryNameExtra || !e.name.startsWith('.'))
            continue;
        const QByteArray stem = e.name.mid(1, e.name.size() - TemporaryNameExtra);
        if (accepts(stem) && IsTemporaryName(EntryOfNative(e.name), TemporaryPrefix(EntryOfNative(stem))))
            old.append(EntryOfNative(e.name));
    }
    if (old.isEmpty())
        return 0;
    int removed = 0;
    ListDirectory(PlaceIn(*held_, {}), held_->dir, EntryName("."),
                  [&](const EntryName &name, const ListedEntry &entry) {
                      if (old.contains(name) && IsOwnRegularFile(entry) && RemoveListed(entry))
                          ++removed;
                  });
    return removed;
}
