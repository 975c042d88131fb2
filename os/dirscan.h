#pragma once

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

// Every entry of dir but "." and "..", in the directory's own order, names
// beginning with "." included. An entry that goes while it is read is left
// out. False, with the system's error number, when dir cannot be read.
bool ScanDirectory(const QByteArray &dir, std::vector<DirEntryStat> *out, int *error);

// The entries of dir by these names alone, each looked at as ScanDirectory
// looks at it: those there now, in names' order; a name that is not there
// (or names no entry: empty, ".", "..", a separator in it) is left out, as
// is a name that goes while it is looked at. On Windows an entry comes by
// the name it is listed by (a short or differently cased name asked for
// finds it so). False, with the system's error number, when dir cannot be
// read.
bool ScanDirectoryNames(const QByteArray &dir, const std::vector<QByteArray> &names, std::vector<DirEntryStat> *out,
                        int *error);
