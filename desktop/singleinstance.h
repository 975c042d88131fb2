#pragma once

#include <QString>

// One running copy of a program per user and desktop. The lock is an flock
// on a file in the user's runtime directory; the kernel drops it when the
// process ends in any way, so a killed copy never blocks the next start, and
// of two starts at one moment exactly one gets it.

// Takes the lock named by key ("pelmoria", "pelmoriav") for this desktop and
// holds it until the process ends. False only when another process holds
// it: when no lock file can be made the program runs unguarded rather than
// not at all. A second call for a key this process holds returns true.
bool AcquireSingleInstance(const QString &key);

// The desktop this process shows on: $WAYLAND_DISPLAY, else $DISPLAY, in
// one spelling for each desktop.
QString CurrentDisplayName();

// An X display name as one desktop: ":0", ":0.0", "unix:0" and "unix/:0"
// are all ":0"; a host other than "unix" stays ("localhost:10").
QString DesktopOfX11Display(const QString &display);

// The lock file's name for key on display, made safe as a file name.
QString InstanceLockFileName(const QString &key, const QString &display);

// Where AcquireSingleInstance(key) locks; empty when there is no directory
// for it.
QString InstanceLockPath(const QString &key);
