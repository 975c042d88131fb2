#pragma once

#include "os/safewrite_p.h"

#include <QByteArray>

#include <memory>

// For os/'s own calls in a directory that may be a pinned share, and the
// system's half of sharedir.cpp (sharedir_posix.cpp, sharedir_win.cpp).

// Whether the system's calls work relative to the held directory (POSIX:
// openat and its kin). Where they take whole paths (Windows) nothing is
// held open (an open directory there keeps others from renaming what holds
// it), and every use looks at where the path leads first.
extern const bool HeldDirectoryServes;

struct ShareUse {
    bool pinned = false;                     // nativeDir is a pinned share
    int error = 0;                           // PinShare's answer, when it looked
    std::shared_ptr<const SystemHandle> dir; // the held directory
};
// When nativeDir (NativePath's spelling) is a pinned share: its held
// directory; with look (and always where HeldDirectoryServes is false)
// after PinShare's look.
ShareUse UsePinnedShare(const QByteArray &nativeDir, bool look);
// The directory part of a native path, as UsePinnedShare takes it.
QByteArray NativeDirectoryOf(const QByteArray &nativePath);

// The system's half.
// Opens dir as a directory, links on the way followed.
int OpenShare(const QByteArray &nativeDir, SystemHandle *dir);
// The resolved path of an open directory; empty when it cannot be said.
QByteArray ResolvedPlace(const SystemHandle &dir, const QByteArray &nativeDir);
// The resolved path dir leads to now, or the system's reason not.
int ResolvePath(const QByteArray &nativeDir, QByteArray *place);
// Whether dir leads to the held directory itself.
bool LeadsToHeld(const QByteArray &nativeDir, const SystemHandle &held);
