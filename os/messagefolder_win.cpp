#include "os/messagefolder_p.h"

#include "os/nativepath.h"
#include "os/win32error.h"
#include "os/winfile.h"

#include <QDir>

#include <cerrno>

// Windows' calls take whole paths: the folder is its path, each name on
// the way looked at when it opens.

namespace {

bool IsFolderItself(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
           && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

QString WithSeparator(QString path)
{
    if (!path.endsWith(u'\\'))
        path += u'\\';
    return path;
}

int Move(const EntryName &from, const EntryName &to, DWORD flags)
{
    if (!MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), flags | MOVEFILE_WRITE_THROUGH))
        return LastErrorAsErrno();
    return 0;
}

} // namespace

EntryName EntryOfNative(const QByteArray &name)
{
    return QString::fromUtf8(name);
}

Place PlaceIn(const MessageFolder::Held &folder, const EntryName &name)
{
    return {folder.path, name, folder.path + name};
}

QByteArray NativeOf(const MessageFolder::Held &folder)
{
    return NativePath(folder.path);
}

QByteArray ReadPathOf(const MessageFolder::Held &folder, const QByteArray &name)
{
    return NativePath(folder.path + EntryOfNative(name));
}

// UsePinnedShare looked where the path leads (it holds nothing here).
int OpenShareFolder(const ShareUse &, const QByteArray &nativeShare, MessageFolder::Held *folder)
{
    folder->path = WithSeparator(QDir::toNativeSeparators(PathFromNative(nativeShare)));
    const DWORD attributes = GetFileAttributesW(WidePath(folder->path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastErrorAsErrno();
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? 0 : ENOTDIR;
}

// A reparse point (a link, a junction) is no folder of the share's.
int OpenChildFolder(const MessageFolder::Held &parent, const EntryName &name, MessageFolder::Held *child)
{
    const QString path = parent.path + name;
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastErrorAsErrno();
    if (!IsFolderItself(attributes))
        return ENOTDIR;
    child->path = WithSeparator(path);
    return 0;
}

// ERROR_ALREADY_EXISTS is EEXIST.
int MakeFolder(const MessageFolder::Held &parent, const EntryName &name)
{
    if (!CreateDirectoryW(WidePath(parent.path + name).c_str(), nullptr))
        return LastErrorAsErrno();
    return 0;
}

// A Windows folder has no mode bits: the share's permissions hold.
int SetSharedFolderMode(const MessageFolder::Held &, const EntryName &)
{
    return 0;
}

int FolderStamp(const MessageFolder::Held &folder, FileStamp *stamp)
{
    const HANDLE h = OpenEntry(WidePath(folder.path), FILE_READ_ATTRIBUTES, false);
    if (h == INVALID_HANDLE_VALUE)
        return LastErrorAsErrno();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool got = GetFileInformationByHandle(h, &info);
    const int error = got ? 0 : LastErrorAsErrno();
    CloseHandle(h);
    if (got)
        *stamp = StampFromInformation(info);
    return error;
}

StampOutcome StampIn(const MessageFolder::Held &folder, const EntryName &name, FileStamp *stamp)
{
    const HANDLE h = OpenEntry(WidePath(folder.path + name), FILE_READ_ATTRIBUTES, false);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? StampOutcome::Missing
                                                                            : StampOutcome::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = IsRegularHandle(h, &info);
    CloseHandle(h);
    if (!regular)
        return StampOutcome::Other;
    *stamp = StampFromInformation(info);
    return StampOutcome::Ok;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails on a name that is taken
// (ERROR_ALREADY_EXISTS: EEXIST).
int RenameNoReplace(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                    const EntryName &toName)
{
    return Move(from.path + fromName, to.path + toName, 0);
}

// Never needed: the move above serves on every Windows file system.
int LinkNoReplace(const MessageFolder::Held &, const EntryName &, const MessageFolder::Held &, const EntryName &)
{
    return EOPNOTSUPP;
}

int RenameReplacing(const MessageFolder::Held &from, const EntryName &fromName, const MessageFolder::Held &to,
                    const EntryName &toName)
{
    return Move(from.path + fromName, to.path + toName, MOVEFILE_REPLACE_EXISTING);
}
