#include "desktop/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Our own directory under the temp path, made only when it can be trusted:
// a directory (not a link) owned by this user and closed to others.
QString PrivateTempDirectory()
{
    const QByteArray dir = QFile::encodeName(
        QDir::tempPath() + QStringLiteral("/pelmoria-%1").arg(static_cast<qulonglong>(::getuid())));
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(dir);
}

QString WithSlash(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString LockDirectory()
{
    // Qt warns and makes its own directory when XDG_RUNTIME_DIR is unset;
    // ours is as private and says nothing.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return runtime;
    }
    return PrivateTempDirectory();
}

} // namespace

QString CurrentDisplayName()
{
    QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) {
        // A name is looked up in the runtime directory: the full path to the
        // same socket is the same desktop.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && wayland.startsWith(WithSlash(runtime)))
            wayland = wayland.mid(WithSlash(runtime).size());
        return wayland;
    }
    return DesktopOfX11Display(qEnvironmentVariable("DISPLAY"));
}

QString InstanceLockPath(const QString &key)
{
    const QString dir = LockDirectory();
    if (dir.isEmpty())
        return {};
    return dir + u'/' + InstanceLockFileName(key, CurrentDisplayName());
}

bool AcquireSingleInstance(const QString &key)
{
    // The descriptors stay open, on purpose, until the process ends.
    static QHash<QString, int> held;
    if (held.contains(key))
        return true;

    const QString path = InstanceLockPath(key);
    if (path.isEmpty()) {
        qWarning("No directory for the single-instance lock; running unguarded");
        return true;
    }
    // Never unlinked: removing it would let a later start lock a new file
    // while an older copy still holds the old one. CLOEXEC keeps programs
    // started from here (the help viewer) from inheriting the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qWarning("Cannot open %s; running unguarded", qPrintable(path));
        return true;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        held.insert(key, fd);
        return true;
    }
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    if (!busy)
        qWarning("Cannot lock %s; running unguarded", qPrintable(path));
    return !busy;
}
