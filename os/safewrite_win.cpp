#include "os/safewrite.h"

#include "os/errortext.h"
#include "os/writefault.h"
#include "os/win32error.h"
#include "os/winfile.h"

#include <QDir>
#include <QRandomGenerator>

#include <aclapi.h>
#include <cerrno>
#include <memory>

namespace {

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle()
    {
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE Get() const { return h_; }
    int Close()
    {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h != INVALID_HANDLE_VALUE && !CloseHandle(h) ? LastErrorAsErrno() : 0;
    }

private:
    HANDLE h_;
};

struct SplitPath {
    QString dir;
    QString name;
};

SplitPath Split(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const qsizetype slash = native.lastIndexOf(u'\\');
    if (slash < 0)
        return {QStringLiteral("."), native};
    return {native.left(slash + 1), native.mid(slash + 1)};
}

bool NamesADirectoryEntry(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u':');
}

constexpr char16_t TemporaryMark[] = u".pelmoria-";
constexpr int TemporaryLetters = 6;
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A name's limit on Windows is 255 UTF-16 units.
constexpr qsizetype MaxNameUnits = 255;

QString TemporaryPrefix(const QString &name)
{
    const QString mark = QString::fromUtf16(TemporaryMark);
    const qsizetype room = MaxNameUnits - 1 - mark.size() - TemporaryLetters;
    qsizetype keep = name.size();
    if (keep > room) {
        keep = room;
        if (keep > 0 && name.at(keep).isLowSurrogate())
            --keep;
    }
    return u'.' + name.left(keep) + mark;
}

bool IsTemporaryName(const QString &entry, const QString &prefix)
{
    if (entry.size() != prefix.size() + TemporaryLetters || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const QChar c = entry[i];
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// CREATE_NEW never opens what is there, a link included.
HANDLE CreateTemporary(const QString &dir, const QString &name, QString *tempPath, int *error)
{
    const QString prefix = TemporaryPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = prefix;
        for (int i = 0; i < TemporaryLetters; ++i)
            candidate += QChar(Alphabet[QRandomGenerator::system()->bounded(int(sizeof Alphabet - 1))]);
        const QString full = dir + candidate;
        const HANDLE h = CreateFileW(WidePath(full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            *tempPath = full;
            *error = 0;
            return h;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            *error = LastErrorAsErrno();
            return INVALID_HANDLE_VALUE;
        }
    }
    *error = EEXIST;
    return INVALID_HANDLE_VALUE;
}

int WriteAll(HANDLE h, const QByteArray &bytes, const QString &path)
{
    return WriteAllWithFaults(bytes, path, [h](const char *data, qint64 length, int *error) -> qint64 {
        DWORD n = 0;
        if (!WriteFile(h, data, DWORD(std::min<qint64>(length, 1 << 30)), &n, nullptr)) {
            *error = LastErrorAsErrno();
            return -1;
        }
        return n;
    });
}

int Sync(HANDLE h, const QString &path)
{
    if (const int injected = Injected(path, WriteFault::Step::Sync))
        return injected;
    if (FlushFileBuffers(h))
        return 0;
    // A share that cannot flush has still taken the bytes.
    const DWORD code = GetLastError();
    return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ? 0 : ErrnoFromWin32(code);
}

// Only where no new file can be made beside it: the file is emptied and
// written, as long as it is a plain file; nothing is opened through a link.
int RewriteInPlace(const QString &path, const QByteArray &bytes, int createError)
{
    Handle h(OpenEntry(WidePath(path), GENERIC_WRITE, false));
    if (h.Get() == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? createError : LastErrorAsErrno();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsRegularHandle(h.Get(), &info))
        return NotARegularFile;
    if (!SetEndOfFile(h.Get()))
        return LastErrorAsErrno();
    if (const int error = WriteAll(h.Get(), bytes, path))
        return error;
    if (const int error = Sync(h.Get(), path))
        return error;
    return h.Close();
}

// The owner of the file at path is the user this program runs as.
bool OwnedByMe(const std::wstring &path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    std::unique_ptr<void, decltype(&LocalFree)> freeDescriptor(descriptor, &LocalFree);
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    alignas(TOKEN_USER) unsigned char buffer[256];
    DWORD size = 0;
    const bool got = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    return got && owner && EqualSid(owner, reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid);
}

} // namespace

int ReplaceFileSafely(const QString &path, const QByteArray &bytes)
{
    const SplitPath split = Split(path);
    if (!NamesADirectoryEntry(split.name))
        return EISDIR;
    const std::wstring target = WidePath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return EISDIR;
    const DWORD dirAttributes = GetFileAttributesW(WidePath(split.dir).c_str());
    if (dirAttributes == INVALID_FILE_ATTRIBUTES)
        return LastErrorAsErrno();
    if (!(dirAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return ENOTDIR;

    QString tempPath;
    int error = Injected(path, WriteFault::Step::Create);
    Handle temp(error ? INVALID_HANDLE_VALUE : CreateTemporary(split.dir, split.name, &tempPath, &error));
    if (temp.Get() == INVALID_HANDLE_VALUE) {
        if (error == EACCES || error == EPERM)
            return RewriteInPlace(path, bytes, error);
        return error;
    }
    error = WriteAll(temp.Get(), bytes, path);
    if (!error)
        error = Sync(temp.Get(), path);
    const int closeError = temp.Close();
    if (!error)
        error = closeError;
    if (!error)
        error = Injected(path, WriteFault::Step::Rename);
    // The move replaces the directory entry at the name, whatever it is; a
    // reparse point there is replaced, never followed.
    if (!error
        && !MoveFileExW(WidePath(tempPath).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = LastErrorAsErrno();
    if (error) {
        DeleteFileW(WidePath(tempPath).c_str());
        return error;
    }
    return 0;
}

int RemoveFileEntry(const QString &path)
{
    const SplitPath split = Split(path);
    if (!NamesADirectoryEntry(split.name))
        return EISDIR;
    const std::wstring target = WidePath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastErrorAsErrno();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A link to a directory goes as a directory entry; its target stays.
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return EISDIR;
        return RemoveDirectoryW(target.c_str()) ? 0 : LastErrorAsErrno();
    }
    return DeleteFileW(target.c_str()) ? 0 : LastErrorAsErrno();
}

int RemoveOwnLeftovers(const QString &path)
{
    const SplitPath split = Split(path);
    if (!NamesADirectoryEntry(split.name))
        return 0;
    const QString prefix = TemporaryPrefix(split.name);
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(WidePath(split.dir + prefix + u'*').c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int removed = 0;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (!IsTemporaryName(name, prefix)
            || (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
            continue;
        const std::wstring full = WidePath(split.dir + name);
        if (OwnedByMe(full) && DeleteFileW(full.c_str()))
            ++removed;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return removed;
}

bool IsTemporaryNameFor(const QString &entry, const QString &fileName)
{
    return IsTemporaryName(entry, TemporaryPrefix(fileName));
}
