#pragma once

#include "os/filestamp.h"

#include <QByteArray>

#include <vector>

// One entry of a directory as the file system gives it, its link itself
// when it is one (never what it points to).
struct DirEntryStat {
    QByteArray name;   // raw bytes, as opened; not necessarily UTF-8
    qint64 mtimeNs;    // modification time, nanoseconds since the epoch
    qint64 size;
    quint64 inode;
    bool regular;      // a regular file (a link is never one)
    bool link;
};

// How a listing looks at its entries. Fresh asks the file system about
// each; Cached lets a network mount answer from what it holds (a kernel
// SMB client's listing brings every entry's attributes, so the looks cost
// no round trip), a local disk answering the same either way.
enum class EntryLook { Fresh, Cached };

// Every entry of dir but "." and "..", in the directory's own order, names
// beginning with "." included. An entry that goes while it is read is left
// out. False, with the system's error number, when dir cannot be read.
bool ScanDirectory(const QByteArray &dir, std::vector<DirEntryStat> *out, int *error,
                   EntryLook look = EntryLook::Fresh);

// The directory's own stamp, asked of the file system afresh (a network
// mount's cache not trusted): its time changes whenever an entry is made,
// removed or renamed in it. A stamp with mtimeNs 0 tells nothing: smbnetfs
// gives a share's root so, and Windows is given none (its redirector keeps
// a folder's times for seconds, while its listing brings every entry's
// attributes in one look). False, with the system's error number, when
// dir cannot be looked at.
bool StampDirectory(const QByteArray &dir, FileStamp *stamp, int *error);

// The entries of dir by these names alone, each looked at as ScanDirectory
// looks at it: those there now, in names' order; a name that is not there
// (or names no entry: empty, ".", "..", a separator in it) is left out, as
// is a name that goes while it is looked at. On Windows an entry comes by
// the name it is listed by (a short or differently cased name asked for
// finds it so). False, with the system's error number, when dir cannot be
// read.
bool ScanDirectoryNames(const QByteArray &dir, const std::vector<QByteArray> &names, std::vector<DirEntryStat> *out,
                        int *error);
