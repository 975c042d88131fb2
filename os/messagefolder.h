#pragma once

#include "os/dirscan.h"
#include "os/filestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A folder below the shared directory that colleagues write into too (a
// person's 伝言): opened from the share as os/sharedir pinned it, one name
// at a time, each a folder itself and never a link, and held, so that
// whatever someone swaps in on the way later sends nothing elsewhere. Names
// are bytes as NativePath spells them. On Windows, whose calls take whole
// paths, nothing is held: each name on the way is looked at (a reparse
// point refused) when the folder opens, and the calls go by its path.
class MessageFolder {
public:
    MessageFolder();
    ~MessageFolder();
    MessageFolder(const MessageFolder &) = delete;
    MessageFolder &operator=(const MessageFolder &) = delete;

    // Opens share, then each of names in the one before: 0, ENOENT (a name
    // missing), ENOTDIR (a link or something else than a folder on the
    // way), ShareReplaced, or the system's reason.
    int Open(const QString &share, const QList<QByteArray> &names);
    // The folder name in this one, opened the same way.
    int OpenChild(const QByteArray &name, MessageFolder *child) const;
    // Makes the folder name here: group-writable, the group kept (setgid),
    // entries removable only by their owner and the folder's (sticky), where
    // the file system has these, whatever the umask. 0, EEXIST when
    // something stands at the name, or the system's reason.
    int MakeChild(const QByteArray &name) const;

    bool IsOpen() const { return held_ != nullptr; }
    // The folder's path, for messages and the write faults of os/safewrite.h.
    QString Path() const { return path_; }
    // The folder's own stamp: its modification time changes when an entry
    // comes, goes or is renamed.
    int Stamp(FileStamp *stamp) const;
    // Every entry but "." and "..", a link as itself.
    int List(std::vector<DirEntryStat> *entries) const;

    enum class ReadOutcome {
        Ok,
        Missing,
        NotRegular, // a link, FIFO, folder, device: never opened as a file
        TooLarge,   // more than maxBytes
        Changed,    // it changed or was replaced while it was read
        Unreadable,
    };
    // The regular file name, whole, at most maxBytes; never waits on a FIFO.
    ReadOutcome Read(const QByteArray &name, qint64 maxBytes, QByteArray *bytes, int *error) const;
    // Whether a regular file (not a link to one) stands at name.
    bool HoldsRegularFile(const QByteArray &name) const;

    // Writes bytes as the new file name: a temporary file of its own (hidden,
    // named as os/safewrite.h names them) is written whole and synced, then
    // given the name only where nothing stands at it. 0, EEXIST when
    // something does, or the system's reason; no temporary file is left.
    int CreateNew(const QByteArray &name, const QByteArray &bytes) const;
    // Gives the entry name the name newName in to, never over what stands
    // there (EEXIST).
    int MoveTo(const QByteArray &name, const MessageFolder &to, const QByteArray &newName) const;
    // Removes the regular file name; NotARegularFile for anything else.
    int RemoveFile(const QByteArray &name) const;
    // Moves the folder's own time on: a hidden file of our own made and
    // removed at once (the status writers' temporary name of "伝言").
    int Touch() const;
    // Removes the temporary files CreateNew left here when its process was
    // killed, for the names of accepts: this user's regular files, last
    // changed before beforeNs (so that a write of this user's under way
    // elsewhere keeps its own); how many.
    int RemoveOwnLeftovers(qint64 beforeNs, const std::function<bool(const QByteArray &name)> &accepts) const;

    struct Held;

private:
    std::shared_ptr<const Held> held_;
    QString path_;
};
