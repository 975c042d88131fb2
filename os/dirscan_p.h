#pragma once

#include "os/dirscan.h"
#include "os/safewrite_p.h"

// ScanDirectory's listing, for os/'s own callers that hold a directory
// open: with dir, the directory it holds where the system's calls work
// relative to one (POSIX), else nativeDir by its path (Windows, and dir
// null).
bool ScanOpenDirectory(const SystemHandle *dir, const QByteArray &nativeDir, std::vector<DirEntryStat> *out,
                       int *error, EntryLook look = EntryLook::Fresh);
