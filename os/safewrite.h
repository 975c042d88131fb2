#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Writing into a directory that others can write too (a share): whatever
// someone has put at the file's name (a link, a FIFO, a file of their own)
// only ever loses its directory entry; nothing is written through it.

// Replaces the file at path by bytes: a temporary file is made beside it
// (exclusively, never through a link), written, synced and renamed over
// the name. Its mode comes from the umask alone. Where the directory takes
// no new file but the file itself is writable, the file is rewritten in
// place, and only when it is a regular file. A directory at path is
// refused. Returns 0, or why not (an errno value or NotARegularFile); on
// failure what stood at path is as it was and no temporary file is left.
int ReplaceFileSafely(const QString &path, const QByteArray &bytes);

// Deletes the directory entry at path: a link goes, never what it points
// to; a directory is refused. Returns 0 or an errno value.
int RemoveFileEntry(const QString &path);

// The temporary files that ReplaceFileSafely(path) may have left behind
// when the process was killed: "." + the file's name + ".pelmoria-" and six
// letters or digits; hidden, and no "*.txt" pattern lists them. Removes
// those that belong to this user and are regular files; returns how many.
int RemoveOwnLeftovers(const QString &path);

// Whether entry is a temporary-file name of the file named fileName.
bool IsTemporaryNameFor(const QString &entry, const QString &fileName);

// Fault injection for tests: makes one step of every replacement whose path
// begins with pathPrefix fail (or, with atStep, runs that instead, so a
// test can kill the process there).
struct WriteFault {
    enum class Step { Create, Write, Sync, Rename };
    QString pathPrefix;  // empty: every file
    Step step = Step::Write;
    // At Write: the device takes this many bytes, then fails; with
    // shortWrite it first reports the part it took as all it could.
    qint64 acceptedBytes = 0;
    bool shortWrite = false;
    int error = 0;  // errno of the failure; 0 is EIO
    std::function<void()> atStep;
};
void SetWriteFault(std::optional<WriteFault> fault);
