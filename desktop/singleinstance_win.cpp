#include "desktop/singleinstance.h"

#include <QHash>
#include <QtGlobal>

#include <string>

#include <windows.h>

QString CurrentDisplayName()
{
    // The session is the desktop; the mutex's namespace already is one
    // session's, so the name needs no more.
    return QStringLiteral("session");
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
