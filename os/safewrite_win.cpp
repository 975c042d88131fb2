/*
 * Does the same file steps through Win32 calls, turning their error codes into errno values. These
 * calls take whole paths, so the directory handles passed in are ignored and each call follows the
 * path anew. CreateExclusive makes a file that WriteAtMost fills and SyncFile flushes, and once it
 * is closed RenameOver moves it over the target; OpenInPlace and Truncate work on the existing
 * file instead. ListDirectory hands out entries that IsOwnRegularFile and RemoveListed take while
 * the callback runs.
 */
#include "os/safewrite_p.h"

#include "os/errortext.h"
#include "os/win32error.h"
#include "os/winfile.h"

#include <QDir>

#include <aclapi.h>
#include <cerrno>
#include <memory>

namespace {

HANDLE Win(const SystemHandle &handle)
{
    return reinterpret_cast<HANDLE>(handle.Get());
}

// The owner of the file at path is the user this program runs as.
bool OwnedByMe(const std::wstring &path)
{
    // owner will point into descriptor, which therefore has to live until EqualSid has compared
    // the two. Any failed query answers false, so a file whose owner cannot be told counts as
    // someone else's.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    std::unique_ptr<void, decltype(&LocalFree)> freeDescriptor(descriptor, &LocalFree);
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    // GetTokenInformation puts the SID behind the TOKEN_USER that points to it, in the same
    // buffer. A SID takes at most 68 bytes, so 256 hold both.
    alignas(TOKEN_USER) unsigned char buffer[256];
    DWORD size = 0;
    const bool got = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    return got && owner && EqualSid(owner, reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid);
}

} // namespace

// dir and name are references to the listing's own strings, so an entry must not be kept after the
// callback returns. attributes are those the listing reported, not asked for again.
struct ListedEntry {
    const QString &dir;
    const QString &name;
    DWORD attributes;
};

int SystemHandle::CloseSystemHandle(qintptr handle)
{
    return CloseHandle(reinterpret_cast<HANDLE>(handle)) ? 0 : LastErrorAsErrno();
}

// The directory keeps its "\", so that a name appended to it is a path.
Place PlaceOf(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const qsizetype slash = native.lastIndexOf(u'\\');
    if (slash < 0)
        return {QStringLiteral("."), native, native};
    // "C:/d/a.txt" gives "C:\d\" and "a.txt".
    return {native.left(slash + 1), native.mid(slash + 1), native};
}

EntryName EntryNameOf(const QString &name)
{
    return name;
}

// "a:b" is the stream b of the file a.
bool NamesAStream(const EntryName &name)
{
    return name.contains(u':');
}

// UTF-16: a low surrogate ends a character.
qsizetype CharacterStart(const EntryName &name, qsizetype at)
{
    // For a pair at units 4 and 5, at 5 gives 4 and at 4 stays. Unless it is 0, at must be below
    // name's size.
    return at > 0 && name.at(at).isLowSurrogate() ? at - 1 : at;
}

// Windows' calls take whole paths: nothing is held open.
int OpenDirectory(const Place &place, SystemHandle *)
{
    const DWORD attributes = GetFileAttributesW(WidePath(place.dir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastErrorAsErrno();
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? 0 : ENOTDIR;
}

QByteArray NativeDirectory(const Place &place)
{
    return place.dir.toUtf8();
}

// The path was looked at just now; the calls go by it.
int OpenHeldDirectory(const SystemHandle &, SystemHandle *)
{
    return 0;
}

bool DirectoryStandsAt(const Place &place, const SystemHandle &)
{
    // The attributes are those of the entry itself, so a junction or directory link shows its
    // reparse point bit and is not taken for a directory.
    const DWORD attributes = GetFileAttributesW(WidePath(place.path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
           && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// ERROR_FILE_EXISTS and ERROR_ALREADY_EXISTS are EEXIST.
int CreateExclusive(const Place &place, const SystemHandle &, const EntryName &name, SystemHandle *file)
{
    // CREATE_NEW fails when the name is taken. Share mode 0 keeps others from opening the file
    // while it is held, and it has to be closed before it can be renamed or deleted.
    const HANDLE h = CreateFileW(WidePath(place.dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return LastErrorAsErrno();
    file->Reset(reinterpret_cast<qintptr>(h));
    return 0;
}

qint64 WriteAtMost(const SystemHandle &file, const char *data, qint64 length, int *error)
{
    DWORD n = 0;
    // WriteFile counts in a DWORD: uncapped, a length of 4294967296 would be cast to 0. A longer
    // buffer goes out in pieces of at most 1073741824 bytes, so the caller goes on from the count
    // returned.
    if (!WriteFile(Win(file), data, DWORD(std::min<qint64>(length, 1 << 30)), &n, nullptr)) {
        *error = LastErrorAsErrno();
        return -1;
    }
    return n;
}

int SyncFile(const SystemHandle &file)
{
    if (FlushFileBuffers(Win(file)))
        return 0;
    // File systems that have no flush answer with these two codes, which count as success.
    const DWORD code = GetLastError();
    return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ? 0 : ErrnoFromWin32(code);
}

// A reparse point at the name is replaced, never followed; the write
// through makes the move last.
int RenameOver(const Place &place, const SystemHandle &, const EntryName &name)
{
    if (!MoveFileExW(WidePath(place.dir + name).c_str(), WidePath(place.path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastErrorAsErrno();
    return 0;
}

void Unlink(const Place &place, const SystemHandle &, const EntryName &name)
{
    DeleteFileW(WidePath(place.dir + name).c_str());
}

int OpenInPlace(const Place &place, const SystemHandle &, SystemHandle *file)
{
    const HANDLE h = OpenEntry(WidePath(place.path), GENERIC_WRITE, false);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? NothingAtName : LastErrorAsErrno();
    // file owns the handle before the check, so it is closed with file even when the answer is
    // NotARegularFile.
    file->Reset(reinterpret_cast<qintptr>(h));
    BY_HANDLE_FILE_INFORMATION info{};
    return IsRegularHandle(h, &info) ? 0 : NotARegularFile;
}

int Truncate(const SystemHandle &file)
{
    // SetEndOfFile cuts at the file pointer, not at 0, so this empties the file only before
    // anything has been written through the handle.
    return SetEndOfFile(Win(file)) ? 0 : LastErrorAsErrno();
}

int RemoveEntry(const Place &place, const SystemHandle &)
{
    const std::wstring target = WidePath(place.path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastErrorAsErrno();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A link to a directory goes as a directory entry; its target stays.
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return EISDIR;
        // DeleteFileW refuses directory entries, links to directories included.
        return RemoveDirectoryW(target.c_str()) ? 0 : LastErrorAsErrno();
    }
    return DeleteFileW(target.c_str()) ? 0 : LastErrorAsErrno();
}

void ListDirectory(const Place &place, const SystemHandle &, const EntryName &prefix, const EachListed &each)
{
    WIN32_FIND_DATAW found;
    // The pattern is matched without regard to case and against short 8.3 names too, so an entry's
    // long name need not begin with prefix.
    const HANDLE find = FindFirstFileW(WidePath(place.dir + prefix + u'*').c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        each(name, ListedEntry{place.dir, name, found.dwFileAttributes});
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

bool IsOwnRegularFile(const ListedEntry &entry)
{
    // The attributes are tested first, so the owner is looked up only for what may be a regular
    // file.
    return !(entry.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
           && OwnedByMe(WidePath(entry.dir + entry.name));
}

bool RemoveListed(const ListedEntry &entry)
{
    return DeleteFileW(WidePath(entry.dir + entry.name).c_str());
}
