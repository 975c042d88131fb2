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
