#include "platform/singleinstance.h"

#include <QHash>
#include <QtGlobal>

#include <string>

#include <windows.h>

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

QString CurrentDisplayName()
{
    // The session is the desktop; the mutex's namespace already is one
    // session's, so the name needs no more.
    return QStringLiteral("session");
}

QString InstanceLockFileName(const QString &key, const QString &display)
{
    const QString desktop = display.isEmpty() ? QStringLiteral("nodisplay") : SafeName(display);
    return SafeName(key) + u'@' + desktop + QStringLiteral(".lock");
}

QString InstanceLockPath(const QString &key)
{
    // A named mutex in this session's namespace: another user's session, or
    // a remote desktop, has its own.
    return QStringLiteral("Local\\") + InstanceLockFileName(key, CurrentDisplayName());
}

bool AcquireSingleInstance(const QString &key)
{
    // The handles stay open, on purpose, until the process ends; Windows
    // lets go of the mutex however it ends.
    static QHash<QString, HANDLE> held;
    if (held.contains(key))
        return true;
    const std::wstring name = InstanceLockPath(key).toStdWString();
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) {
        // Refused (a name another user took in this session): run unguarded
        // rather than not at all.
        qWarning("Cannot make the single-instance mutex; running unguarded");
        return true;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    held.insert(key, mutex);
    return true;
}
