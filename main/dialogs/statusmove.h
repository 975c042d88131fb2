#pragma once

#include <QString>

// The status file at the settings window's save: when the name or the shared
// directory changes, the file follows them.

// The path the save moved the status file away from, or compared with, at
// the latest save with sharing on in this run; empty before the first.
extern QString OldStatusPath;

// The save with sharing on: when the path of the opening differs from the
// path of the saved settings (exactly, letter case included), the new file
// holds the at-seat line alone and the old one is deleted when there is one
// and it is another file (not the new one by another spelling of the share); once the new one is written, the file this run last wrote goes
// too, wherever it is. False when a file could not be deleted or written;
// that has been reported.
bool MoveStatusFile(const QString &sharedDirAtOpen, const QString &nameAtOpen);

// The save with sharing off: deletes the file at OldStatusPath when it is
// this opening's status file and exists. False when it could not be
// deleted; that has been reported.
bool RemoveStatusFileWithoutSharing(const QString &sharedDirAtOpen, const QString &nameAtOpen);
