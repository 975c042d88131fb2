#include "desktop/singleinstance.h"

// How a lock is named, the same on every system; where it is kept and how
// it is held are in singleinstance.cpp (POSIX) or singleinstance_win.cpp.

namespace {

QString SafeName(const QString &text)
{
    QString safe;
    for (const QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                           || c == u'-' || c == u'.';
        safe += plain ? c : QChar(u'_');
    }
    return safe.left(80);
}

} // namespace

QString DesktopOfX11Display(const QString &display)
{
    // [protocol/]host:number[.screen]
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon < 0)
        return display;
    QString host = display.left(colon);
    QString number = display.mid(colon + 1);
    QString protocol;
    if (const qsizetype slash = host.indexOf(u'/'); slash >= 0) {
        protocol = host.left(slash);
        host = host.mid(slash + 1);
    }
    // The screen does not make another desktop.
    if (const qsizetype dot = number.indexOf(u'.'); dot >= 0)
        number.truncate(dot);
    bool isNumber = false;
    const uint value = number.toUInt(&isNumber);
    if (isNumber)
        number = QString::number(value);
    // Xlib and xcb take an empty host and "unix" to the same local socket.
    // Any other host (localhost included: an ssh forward is a TCP port,
    // not the local socket) may be another server, and stays apart.
    const bool local = (host.isEmpty() || host == u"unix") && (protocol.isEmpty() || protocol == u"unix");
    if (local)
        return u':' + number;
    return host + u':' + number;
}

QString InstanceLockFileName(const QString &key, const QString &display)
{
    const QString desktop = display.isEmpty() ? QStringLiteral("nodisplay") : SafeName(display);
    return SafeName(key) + u'@' + desktop + QStringLiteral(".lock");
}
