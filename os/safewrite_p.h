#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// The system's half of safewrite.cpp (safewrite_posix.cpp, safewrite_win.cpp).
// Each call does one step the way the system does it and says 0 or an errno
// value; the names, the tries, the order of the steps and what a failure
// leads to are safewrite.cpp's.

#if defined(Q_OS_WIN)
// A name as Windows' wide calls take it: UTF-16 units.
using EntryName = QString;
#else
// A name as the file system holds it: bytes.
using EntryName = QByteArray;
#endif

// An open file or directory: a descriptor or a HANDLE, -1 for none (either
// system's own spelling of none). Closed when it goes.
class SystemHandle {
public:
    explicit SystemHandle(qintptr handle = -1) : handle_(handle) {}
    ~SystemHandle() { Close(); }
    SystemHandle(const SystemHandle &) = delete;
    SystemHandle &operator=(const SystemHandle &) = delete;
    qintptr Get() const { return handle_; }
    bool IsOpen() const { return handle_ != -1; }
    void Reset(qintptr handle)
    {
        Close();
        handle_ = handle;
    }
    // Closes now; the error close reports (NFS tells of a failed write here).
    int Close()
    {
        const qintptr handle = handle_;
        handle_ = -1;
        return handle != -1 ? CloseSystemHandle(handle) : 0;
    }

private:
    static int CloseSystemHandle(qintptr handle);
    qintptr handle_;
};

// Where a path's file stands, as the system's calls take it: the directory,
// the name in it, and the whole path.
struct Place {
    EntryName dir;
    EntryName name;
    EntryName path;
};
Place PlaceOf(const QString &path);
EntryName EntryNameOf(const QString &name);
// Whether the system takes name for something other than a directory entry.
bool NamesAStream(const EntryName &name);
// Where the character that holds unit at begins.
qsizetype CharacterStart(const EntryName &name, qsizetype at);

// Not empty, ".", ".." or a stream's name.
bool NamesADirectoryEntry(const EntryName &name);
// The temporary files of a file named name: "." + name (cut to fit) +
// ".pelmoria-", then six letters or digits.
EntryName TemporaryPrefix(const EntryName &name);
bool IsTemporaryName(const EntryName &entry, const EntryName &prefix);
// A new file of our own in dir at a temporary name of place's name that no
// one has taken: 0 with *file and *tempName, or the error.
int CreateTemporary(const Place &place, const SystemHandle &dir, SystemHandle *file, EntryName *tempName);

// Opens place's directory, where the system's calls name entries by an open
// directory; else only checks that it is one.
int OpenDirectory(const Place &place, SystemHandle *dir);
// Place's directory as os/sharedir_p.h takes it.
QByteArray NativeDirectory(const Place &place);
// The held directory of a pinned share as OpenDirectory would give it.
int OpenHeldDirectory(const SystemHandle &held, SystemHandle *dir);
// Whether a directory itself (not a link to one) stands at place's name.
bool DirectoryStandsAt(const Place &place, const SystemHandle &dir);
// Creates name in the directory, never opening what is there already
// (EEXIST), a link included.
int CreateExclusive(const Place &place, const SystemHandle &dir, const EntryName &name, SystemHandle *file);
// At most length bytes: the count written, or -1 with *error set.
qint64 WriteAtMost(const SystemHandle &file, const char *data, qint64 length, int *error);
// 0 too where the file system cannot sync: it has still taken the bytes.
int SyncFile(const SystemHandle &file);
// Moves name over place's name, whatever stands there, and makes it last.
int RenameOver(const Place &place, const SystemHandle &dir, const EntryName &name);
void Unlink(const Place &place, const SystemHandle &dir, const EntryName &name);

// What OpenInPlace says when it sees nothing at the name; beyond every errno
// value and NotARegularFile.
inline constexpr int NothingAtName = -1;
// Opens the file at place's name for writing, only when it is a regular
// file, never through a link, never waiting on a FIFO.
int OpenInPlace(const Place &place, const SystemHandle &dir, SystemHandle *file);
int Truncate(const SystemHandle &file);

// Deletes the entry at place's name, a link and never what it points to; a
// directory is refused.
int RemoveEntry(const Place &place, const SystemHandle &dir);

// One entry of a listing, as the system's half has it.
struct ListedEntry;
using EachListed = std::function<void(const EntryName &name, const ListedEntry &entry)>;
// Every entry of place's directory (dir, as OpenDirectory gave it) whose
// name begins with prefix, and perhaps others; nothing where it cannot be
// listed.
void ListDirectory(const Place &place, const SystemHandle &dir, const EntryName &prefix, const EachListed &each);
// A regular file (no link, directory or device) whose owner is this user.
bool IsOwnRegularFile(const ListedEntry &entry);
bool RemoveListed(const ListedEntry &entry);
