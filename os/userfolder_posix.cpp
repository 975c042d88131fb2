#include "os/userfolder.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

QString UserDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/pelmoria"));
}

QString AccountLoginName()
{
    const passwd *entry = getpwuid(geteuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QList<std::pair<QString, QString>> InstalledDefaults()
{
    // The .deb's defaults file is its folder script's to read.
    return {};
}
