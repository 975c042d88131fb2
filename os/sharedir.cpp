#include "os/sharedir.h"

#include "os/errortext.h"
#include "os/nativepath.h"
#include "os/sharedir_p.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>

namespace {

struct Pin {
    QByteArray place; // the resolved path at the first pin
    std::shared_ptr<SystemHandle> dir;
};

QMutex &PinsLock()
{
    static QMutex lock;
    return lock;
}

QHash<QByteArray, Pin> &Pins()
{
    static QHash<QByteArray, Pin> pins;
    return pins;
}

bool IsSeparator(char c)
{
#ifdef Q_OS_WIN
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// One spelling per directory: separators single (a UNC path's leading pair
// kept) and none at the end but the root's.
QByteArray ShareKey(const QByteArray &nativeDir)
{
    QByteArray key;
    key.reserve(nativeDir.size());
    for (qsizetype i = 0; i < nativeDir.size(); ++i) {
        const char c = nativeDir.at(i);
        if (IsSeparator(c)) {
#ifdef Q_OS_WIN
            const char separator = '\\';
            if (i == 1 && IsSeparator(nativeDir.at(0))) {
                key += separator;
                continue;
            }
#else
            const char separator = '/';
#endif
            if (!key.endsWith(separator))
                key += separator;
            continue;
        }
        key += c;
    }
    while (key.size() > 1 && IsSeparator(key.back()) && !key.endsWith(":\\") && key != "\\\\")
        key.chop(1);
    return key;
}

int FirstPin(const QByteArray &key)
{
    auto dir = std::make_shared<SystemHandle>();
    QByteArray place;
    if (HeldDirectoryServes) {
        if (const int error = OpenShare(key, dir.get()))
            return error;
        place = ResolvedPlace(*dir, key);
    } else if (const int error = ResolvePath(key, &place)) {
        return error;
    }
    if (place.isEmpty())
        return EIO;
    Pins().insert(key, Pin{place, std::move(dir)});
    return 0;
}

// The held directory serves while the path leads to it; else the path is
// followed anew, and only to the first place.
int Look(const QByteArray &key, Pin *pin)
{
    if (pin->dir->IsOpen() && LeadsToHeld(key, *pin->dir))
        return 0;
    QByteArray place;
    if (const int error = ResolvePath(key, &place))
        return error;
    if (place != pin->place)
        return ShareReplaced;
    // Nothing is held where the calls take whole paths: the place is all.
    if (!HeldDirectoryServes)
        return 0;
    auto dir = std::make_shared<SystemHandle>();
    if (const int error = OpenShare(key, dir.get()))
        return error;
    // What was opened counts, not what the path said a moment before.
    if (ResolvedPlace(*dir, key) != pin->place)
        return ShareReplaced;
    pin->dir = std::move(dir);
    return 0;
}

} // namespace

int PinShare(const QString &dir)
{
    const QByteArray key = ShareKey(NativePath(dir));
    if (key.isEmpty())
        return ENOENT;
    QMutexLocker locker(&PinsLock());
    const auto found = Pins().find(key);
    if (found == Pins().end())
        return FirstPin(key);
    return Look(key, &*found);
}

void RepinShare(const QString &from, const QString &to)
{
    if (SameShareName(from, to))
        return;
    const QByteArray key = ShareKey(NativePath(to));
    if (key.isEmpty())
        return;
    QMutexLocker locker(&PinsLock());
    Pins().remove(key);
    FirstPin(key);
}

bool SameShareName(const QString &a, const QString &b)
{
    return ShareKey(NativePath(a)) == ShareKey(NativePath(b));
}

ShareUse UsePinnedShare(const QByteArray &nativeDir, bool look)
{
    ShareUse use;
    const QByteArray key = ShareKey(nativeDir);
    QMutexLocker locker(&PinsLock());
    const auto found = Pins().find(key);
    if (found == Pins().end())
        return use;
    use.pinned = true;
    if (look || !HeldDirectoryServes)
        use.error = Look(key, &*found);
    use.dir = found->dir;
    return use;
}

QByteArray NativeDirectoryOf(const QByteArray &nativePath)
{
    qsizetype at = nativePath.size() - 1;
    while (at >= 0 && !IsSeparator(nativePath.at(at)))
        --at;
    if (at < 0)
        return QByteArrayLiteral(".");
    return at == 0 ? nativePath.left(1) : nativePath.left(at);
}
