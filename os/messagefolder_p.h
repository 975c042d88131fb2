#pragma once

#include "os/messagefolder.h"
#include "os/safewrite_p.h"
#include "os/sharedir_p.h"

// The system's half of messagefolder.cpp (messagefolder_posix.cpp,
// messagefolder_win.cpp): one call a step, 0 or an errno value; the order of
// the steps and what a failure leads to are messagefolder.cpp's.

struct MessageFolder::Held {
    SystemHandle dir; // POSIX: the folder, open
    EntryName path;   // as the system's calls take it; Windows: ending in "\"
};

// A name's bytes (NativePath's spelling) as the calls take it.
EntryName EntryOfNative(const QByteArray &name);
// Where name stands in the folder, as os/safewrite_p.h's calls take it.
Place PlaceIn(const MessageFolder::Held &folder, const EntryName &name);
// The folder's path as ScanOpenDirectory and the readers take it.
QByteArray NativeOf(const MessageFolder::Held &folder);
// The file name in the folder as OpenForReading (os/saferead_p.h) takes it
// with the folder as held.
QByteArray ReadPathOf(const MessageFolder::Held &folder, const QByteArray &name);

// The share's own folder: its held directory (use, after a look), else its
// path.
int OpenShareFolder(const ShareUse &use, const QByteArray &nativeShare, MessageFolder::Held *folder);
// name in parent, a folder itself: ENOTDIR for a link or anything else.
int OpenChildFolder(const MessageFolder::Held &parent, const EntryName &name, MessageFolder::Held *child);
// Makes name in parent (EEXIST when something stands there).
int MakeFolder(const MessageFolder::Held &parent, const EntryName &name);
// Gives the folder just made the mode 2775 and the sticky bit where the file
// system takes them; 0 where it has no such bits.
int SetSharedFolderMode(const MessageFolder::Held &parent, const EntryName &name);
int FolderStamp(const MessageFolder::Held &folder, FileStamp *stamp);
// What stands at name, a link not followed.
StampOutcome StampIn(const MessageFolder::Held &folder, const EntryName &name, FileStamp *stamp);

// The entry moved to toName in to, only where nothing stands there: EEXIST
// then; EINVAL, ENOSYS or EOPNOTSUPP where the file system cannot.
int RenameNoReplace(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                    const EntryName &toName);
// A second name toName in to for the entry (EEXIST where one stands; EPERM,
// EOPNOTSUPP or ENOSYS where the file system has no hard links).
int LinkNoReplace(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                  const EntryName &toName);
// The entry moved to toName in to, over whatever stands there.
int RenameReplacing(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                    const EntryName &toName);
