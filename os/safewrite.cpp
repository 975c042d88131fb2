#include "os/safewrite.h"

#include "os/errortext.h"
#include "os/safewrite_p.h"
#include "os/sharedir_p.h"
#include "os/writefault.h"

#include <QRandomGenerator>

#include <cerrno>

namespace {

constexpr char TemporaryMark[] = ".pelmoria-";
constexpr int TemporaryLetters = 6;
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 255 bytes on Linux's file systems, 255 UTF-16 units on Windows.
constexpr qsizetype MaxNameUnits = 255;

} // namespace

bool NamesADirectoryEntry(const EntryName &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !NamesAStream(name);
}

// "." + name + ".pelmoria-", the name cut (at a character's start) so that
// the whole temporary name fits where name itself fits.
EntryName TemporaryPrefix(const EntryName &name)
{
    const EntryName mark(TemporaryMark);
    const qsizetype room = MaxNameUnits - 1 - mark.size() - TemporaryLetters;
    const qsizetype keep = name.size() > room ? CharacterStart(name, room) : name.size();
    return EntryName(".") + name.left(keep) + mark;
}

bool IsTemporaryName(const EntryName &entry, const EntryName &prefix)
{
    if (entry.size() != prefix.size() + TemporaryLetters || !entry.startsWith(prefix))
        return false;
    const EntryName letters(Alphabet);
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        if (!letters.contains(entry.at(i)))
            return false;
    }
    return true;
}

// A new file of our own beside the name, at a name no one has taken.
int CreateTemporary(const Place &place, const SystemHandle &dir, SystemHandle *file, EntryName *tempName)
{
    const EntryName prefix = TemporaryPrefix(place.name);
    const EntryName letters(Alphabet);
    for (int attempt = 0; attempt < 100; ++attempt) {
        EntryName candidate = prefix;
        for (int i = 0; i < TemporaryLetters; ++i)
            candidate += letters.at(QRandomGenerator::system()->bounded(int(letters.size())));
        const int error = CreateExclusive(place, dir, candidate, file);
        if (error != EEXIST) {
            if (!error)
                *tempName = candidate;
            return error;
        }
    }
    return EEXIST;
}

namespace {

int WriteAll(const SystemHandle &file, const QByteArray &bytes, const QString &path)
{
    return WriteAllWithFaults(bytes, path, [&file](const char *data, qint64 length, int *error) {
        return WriteAtMost(file, data, length, error);
    });
}

int Sync(const SystemHandle &file, const QString &path)
{
    if (const int injected = Injected(path, WriteFault::Step::Sync))
        return injected;
    return SyncFile(file);
}

// Only where no new file can be made beside it: the file is emptied and
// written, as long as it is a regular file.
int RewriteInPlace(const Place &place, const SystemHandle &dir, const QString &path, const QByteArray &bytes,
                   int createError)
{
    SystemHandle file;
    const int opened = OpenInPlace(place, dir, &file);
    if (opened == NothingAtName)
        return createError;
    if (opened)
        return opened;
    if (const int error = Truncate(file))
        return error;
    if (const int error = WriteAll(file, bytes, path))
        return error;
    if (const int error = Sync(file, path))
        return error;
    return file.Close();
}

// In a pinned share its own directory, held since the first pin; else the
// directory by its path.
int OpenPlaceDirectory(const Place &place, SystemHandle *dir)
{
    const ShareUse share = UsePinnedShare(NativeDirectory(place), true);
    if (!share.pinned)
        return OpenDirectory(place, dir);
    if (share.error)
        return share.error;
    return OpenHeldDirectory(*share.dir, dir);
}

} // namespace

int ReplaceFileSafely(const QString &path, const QByteArray &bytes)
{
    const Place place = PlaceOf(path);
    if (!NamesADirectoryEntry(place.name))
        return EISDIR;
    SystemHandle dir;
    const int dirError = OpenPlaceDirectory(place, &dir);
    // A rename over a directory would fail too; this says so before a
    // temporary file is made, and before what else is wrong.
    if (DirectoryStandsAt(place, dir))
        return EISDIR;
    if (dirError)
        return dirError;

    SystemHandle temp;
    EntryName tempName;
    int error = Injected(path, WriteFault::Step::Create);
    if (!error)
        error = CreateTemporary(place, dir, &temp, &tempName);
    if (error) {
        if (error == EACCES || error == EPERM)
            return RewriteInPlace(place, dir, path, bytes, error);
        return error;
    }
    error = WriteAll(temp, bytes, path);
    if (!error)
        error = Sync(temp, path);
    const int closeError = temp.Close();
    if (!error)
        error = closeError;
    if (!error)
        error = Injected(path, WriteFault::Step::Rename);
    // The rename replaces the directory entry at the name, whatever it is;
    // what a link there points to is never opened.
    if (!error)
        error = RenameOver(place, dir, tempName);
    if (error) {
        Unlink(place, dir, tempName);
        return error;
    }
    return 0;
}

int RemoveFileEntry(const QString &path)
{
    const Place place = PlaceOf(path);
    if (!NamesADirectoryEntry(place.name))
        return EISDIR;
    SystemHandle dir;
    if (const int error = OpenPlaceDirectory(place, &dir))
        return error;
    return RemoveEntry(place, dir);
}

int RemoveOwnLeftovers(const QString &path)
{
    const Place place = PlaceOf(path);
    if (!NamesADirectoryEntry(place.name))
        return 0;
    SystemHandle dir;
    if (OpenPlaceDirectory(place, &dir))
        return 0;
    const EntryName prefix = TemporaryPrefix(place.name);
    int removed = 0;
    ListDirectory(place, dir, prefix, [&](const EntryName &name, const ListedEntry &entry) {
        if (IsTemporaryName(name, prefix) && IsOwnRegularFile(entry) && RemoveListed(entry))
            ++removed;
    });
    return removed;
}

bool IsTemporaryNameFor(const QString &entry, const QString &fileName)
{
    return IsTemporaryName(EntryNameOf(entry), TemporaryPrefix(EntryNameOf(fileName)));
}
