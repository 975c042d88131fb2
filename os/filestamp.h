#pragma once

#include <QByteArray>

struct stat;

// What tells that a file has changed without reading it: its inode (a
// writer that replaces the file gives it a new one), its size and its
// modification time. Equal stamps are taken as the same content.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

FileStamp StampFromStat(const struct stat &st);

enum class StampOutcome {
    Ok,       // a regular file, stamp filled
    Missing,  // nothing at the path (or a directory on its way is gone)
    Other,    // something that is no regular file: a link, FIFO, directory...
    Failed,   // the path could not be looked at (a share gone for a moment)
};

// The stamp of what stands at nativePath, a link not followed.
StampOutcome StampOf(const QByteArray &nativePath, FileStamp *stamp);
