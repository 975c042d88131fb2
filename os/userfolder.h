#pragma once

#include <QList>
#include <QString>

#include <utility>

// What the system says of the user and of an installed copy of the
// programs, for a user's folder made at the first start.

// The folder of the user's own files when the programs sit in a folder the
// user cannot write: the roaming application data's Pelmoria on Windows
// (%APPDATA%\Pelmoria, so it follows a roaming profile), else
// $XDG_DATA_HOME/pelmoria (~/.local/share/pelmoria, the .deb's folder).
// Native separators, no trailing one; empty when the system names none.
QString UserDataFolder();

// The user's login name; empty when the system gives none.
QString AccountLoginName();

// The user's full name as the system keeps it (the account's comment up to
// its first comma on POSIX, the display name on Windows); empty when the
// system keeps none.
QString AccountFullName();

// The office's defaults an installer recorded for every user's first
// settings, as (key, value) with pelmoria.ini's keys: on Windows the string
// values of HKEY_LOCAL_MACHINE\SOFTWARE\Pelmoria\Defaults (the MSI's
// properties); none elsewhere.
QList<std::pair<QString, QString>> InstalledDefaults();
