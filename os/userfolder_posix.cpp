/*
 * Finds the user's data folder from the environment, and the user's names from the password entry
 * of the effective user.
 */
#include "os/userfolder.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

QString UserDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative value falls back to the folder under HOME.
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
    // The entry lies in storage the next getpwuid may overwrite, so its text is copied out here.
    const passwd *entry = getpwuid(geteuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString AccountFullName()
{
    const passwd *entry = getpwuid(geteuid());
    if (entry == nullptr || entry->pw_gecos == nullptr)
        return {};
    // "Ann Lee,Room 4" gives "Ann Lee"; without a comma the whole text is kept.
    QString name = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
    // "&" stands for the login name, capitalised (BSD's finger).
    if (name.contains(QLatin1Char('&'))) {
        QString login = QString::fromLocal8Bit(entry->pw_name);
        if (!login.isEmpty())
            login[0] = login[0].toUpper();
        // With the login "ann", "& Lee" becomes "Ann Lee".
        name.replace(QLatin1Char('&'), login);
    }
    return name;
}

QList<std::pair<QString, QString>> InstalledDefaults()
{
    // The .deb's defaults file is its folder script's to read.
    return {};
}
