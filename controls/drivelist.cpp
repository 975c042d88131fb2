/*
 * Fills a combo box with the mounted volumes and works out which of them holds a given path. Each
 * entry keeps the drive's native root as item data and shows a caption, so lookups compare the
 * data and not the text. The drive in use is also held in drive_, which lets a pick be told from
 * picking the same entry again and lets the choice outlast a refill. The free functions take the
 * drives as a plain list and so work without the widget.
 */
#include "controls/drivelist.h"

#include "controls/directorychain.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity NameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity NameCase = Qt::CaseSensitive;
#endif

// A path in "/" separators, absolute and clean; a root keeps its "/". A
// Windows "D:" lies on drive D, in the directory the system keeps for it.
QString CleanPath(const QString &path)
{
    const QString plain = QDir::fromNativeSeparators(path);
    return QDir::cleanPath(plain.isEmpty() ? QDir::currentPath() : QFileInfo(plain).absoluteFilePath());
}

QString NativeRoot(const QString &rootPath)
{
    // cleanPath drops a separator at the end, so "/home/" and "/home" give the same root.
    QString root = QDir::toNativeSeparators(QDir::cleanPath(rootPath));
    // "C:" alone is that drive's current directory, not its root.
    if (root.size() == 2 && root.at(1) == u':')
        root += QDir::separator();
    return root;
}

bool Holds(const QString &root, const QString &path)
{
    // The root may come in native separators, but path must already be clean and in "/"
    // separators, as CleanPath returns it.
    const QString r = QDir::cleanPath(QDir::fromNativeSeparators(root));
    if (path.compare(r, NameCase) == 0)
        return true;
    // The separator keeps "/home" from holding "/homework". The root "/" already ends in one, and
    // a second would match nothing.
    const QString prefix = r.endsWith(u'/') ? r : r + u'/';
    return path.startsWith(prefix, NameCase);
}

bool IsNetworkFileSystem(const QByteArray &type)
{
    static const QByteArrayList network = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "9p", "afs"};
    return network.contains(type);
}

QString Caption(const QStorageInfo &volume)
{
    QString detail = volume.name();
    // A label wins; the source is shown only for an unlabelled volume whose file system type is in
    // the list above, matched exactly.
    if (detail.isEmpty() && IsNetworkFileSystem(volume.fileSystemType()))
        detail = QDir::toNativeSeparators(QString::fromLocal8Bit(volume.device()));
    return DriveCaption(NativeRoot(volume.rootPath()), detail);
}

QList<QStorageInfo> Volumes()
{
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    volumes.removeIf([](const QStorageInfo &v) { return !v.isValid() || v.rootPath().isEmpty(); });
    // Sorted by root, so "/" comes before "/home" whatever order the system reports.
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo &a, const QStorageInfo &b) {
        return QString::compare(a.rootPath(), b.rootPath(), NameCase) < 0;
    });
    return volumes;
}

} // namespace

QStringList MountedDrives()
{
    QStringList drives;
    for (const QStorageInfo &volume : Volumes()) {
        const QString root = NativeRoot(volume.rootPath());
        // Several volumes can share one mount point; the root is listed once.
        if (!drives.contains(root, NameCase))
            drives << root;
    }
    return drives;
}

QString DriveCaption(const QString &nativeRoot, const QString &detail)
{
    // On Windows "C:\" with the detail "Data" becomes "c: [Data]"; elsewhere "/home" keeps its
    // whole root.
    QString caption = nativeRoot;
#ifdef Q_OS_WIN
    // As Windows lists them: "c: [label]".
    if (!caption.startsWith(QStringLiteral("\\\\")))
        caption = caption.left(2).toLower();
#endif
    if (!detail.isEmpty())
        caption += QStringLiteral(" [") + detail + u']';
    return caption;
}

QString DriveOfPath(const QString &path, const QStringList &drives)
{
    const QString clean = CleanPath(path);
    QString best;
    for (const QString &drive : drives) {
        // Roots can nest: "/home/x" lies under both "/" and "/home", and the longer one is its
        // drive.
        if (Holds(drive, clean) && drive.size() > best.size())
            best = drive;
    }
    return best;
}

QString DriveCurrentDirectory(const QString &drive, const QString &currentDir, const QStringList &drives)
{
#ifdef Q_OS_WIN
    if (drive.size() >= 2 && drive.at(1) == u':') {
        Q_UNUSED(currentDir);
        Q_UNUSED(drives);
        // The system resolves "D:" to the directory it keeps for drive D.
        // Cleaned: it may come with a separator at its end.
        return QDir::toNativeSeparators(CleanPath(QFileInfo(drive.left(2)).absoluteFilePath()));
    }
#endif
    // With "/" and "/home" mounted and "/home/x" current, the drive "/home" gives "/home/x", but
    // "/" gives only "/", because the current directory belongs to the longer root.
    if (!currentDir.isEmpty() && DriveOfPath(currentDir, drives).compare(drive, NameCase) == 0)
        return QDir::toNativeSeparators(CleanPath(currentDir));
    return drive;
}

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // The list is filled first, so that the drive of the current directory is normally found in it
    // and not added a second time.
    Refresh();
    setDriveFromPath(QDir::currentPath());
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString picked = itemData(index).toString();
        // activated also comes when the user picks the entry that is already current; that is no
        // change of drive.
        if (picked.compare(drive_, NameCase) == 0)
            return;
        drive_ = picked;
        emit driveChanged(drive_);
    });
}

int DriveList::AddDrive(const QString &root, const QString &caption)
{
    addItem(caption, root);
    return count() - 1;
}

void DriveList::Refresh()
{
    const QString keep = drive_;
    const QSignalBlocker blocker(this);
    clear();
    for (const QStorageInfo &volume : Volumes()) {
        const QString root = NativeRoot(volume.rootPath());
        if (IndexOf(root) < 0)
            AddDrive(root, Caption(volume));
    }
    // With no drive set yet, keep is empty and matches no entry, so the box is left without a
    // selection.
    int index = IndexOf(keep);
    // A drive that is not among the volumes just read, such as a network share, goes back in under
    // its bare root, so drive_ still names an entry.
    if (index < 0 && !keep.isEmpty())
        index = AddDrive(keep, keep);
    setCurrentIndex(index);
    drive_ = index < 0 ? QString() : keep;
}

int DriveList::IndexOf(const QString &drive) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemData(i).toString().compare(drive, NameCase) == 0)
            return i;
    }
    return -1;
}

void DriveList::setDriveFromPath(const QString &path)
{
    QStringList drives;
    for (int i = 0; i < count(); ++i)
        drives << itemData(i).toString();
    QString drive;
    // The volume the system reports for path comes first, then the longest listed root that holds
    // it, then the root of a network path. When all three fail, the drive stays as it was.
    const QStorageInfo volume(path);
    if (volume.isValid() && !volume.rootPath().isEmpty())
        drive = NativeRoot(volume.rootPath());
    if (drive.isEmpty())
        drive = DriveOfPath(path, drives);
    if (drive.isEmpty())
        drive = QDir::toNativeSeparators(NetworkRoot(QDir::fromNativeSeparators(path)));
    if (drive.isEmpty())
        return;
    const QSignalBlocker blocker(this);
    int index = IndexOf(drive);
    if (index < 0)
        index = AddDrive(drive, volume.isValid() ? Caption(volume) : drive);
    setCurrentIndex(index);
    drive_ = drive;
}

QString DriveList::drive() const
{
    return drive_;
}

QString DriveList::driveDirectory() const
{
    // The listed roots are passed along because, outside Windows, the answer depends on which of
    // them is the longest that holds the current directory.
    QStringList drives;
    for (int i = 0; i < count(); ++i)
        drives << itemData(i).toString();
    return DriveCurrentDirectory(drive_, QDir::currentPath(), drives);
}
