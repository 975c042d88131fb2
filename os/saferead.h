#pragma once

#include <QByteArray>
#include <QString>

#include "os/filestamp.h"

// Reading a file that someone else may have put in our way: a FIFO, a
// device or a link swapped in at any moment. The file is opened without
// blocking and without following a link at its last component, and only a
// regular file, as the opened descriptor says, is read.
//
// The program's own files (its folder is its user's) may be links the user
// made: those readers follow a link, and still read only a regular file.
enum class Links { NotFollowed, Followed };

enum class ReadOutcome {
    Ok,          // bytes hold the file (at most maxBytes of it)
    Missing,     // nothing at the path
    NotRegular,  // a link, FIFO, device, socket or directory: never read
    Unreadable,  // there, but it cannot be opened or read
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Missing;
    QByteArray bytes;
    bool truncated = false;  // the file held more than maxBytes
    int error = 0;           // the system's error number, when there was one
    FileStamp stamp;         // of the file read, as it was opened
};

// nativePath is the path as NativePath spells it, so that names that are not
// valid UTF-8 open too.
ReadResult ReadRegularFile(const QByteArray &nativePath, qint64 maxBytes, Links links = Links::NotFollowed);
ReadResult ReadRegularFile(const QString &path, qint64 maxBytes, Links links = Links::NotFollowed);

// An open handle on a regular file, for readers that take it in chunks.
// Opened like ReadRegularFile; closed when it goes.
class RegularFileReader {
public:
    explicit RegularFileReader(const QString &path, Links links = Links::NotFollowed);
    explicit RegularFileReader(const QByteArray &nativePath, Links links = Links::NotFollowed);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader &) = delete;
    RegularFileReader &operator=(const RegularFileReader &) = delete;

    ReadOutcome Outcome() const { return outcome_; }
    // The opened file's stamp (when open).
    const FileStamp &Stamp() const { return stamp_; }
    int Error() const { return error_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Up to maxBytes more; empty at the end or after a failure.
    QByteArray Read(qint64 maxBytes);
    // False once a read failed (not at a plain end of file).
    bool Good() const { return good_; }

private:
    int fd_ = -1;
    FileStamp stamp_;
    ReadOutcome outcome_ = ReadOutcome::Missing;
    int error_ = 0;
    bool good_ = true;
};
