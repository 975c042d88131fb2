#include "main/dialogs/statusmove.h"

#include "common/atomicwrite.h"
#include "common/desktop.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "common/textfile.h"
#include "os/fileidentity.h"
#include "os/sharedir.h"

#include <QDir>
#include <QFileInfo>

QString OldStatusPath;

namespace {

// Nothing goes that is the file just written by another spelling of its
// path (a drive letter and a UNC path to one share, two mounts of it).
bool DeleteFileAt(const QString &path, const QString &written = QString())
{
    if (FileExists(path) != 1)
        return true;
    if (!written.isEmpty() && !IsAnotherFile(path, written))
        return true;
    QString reason;
    if (RemoveFile(path, &reason)) {
        // What comes to stand there later is not this run's writing.
        if (path == LastWrittenStatusPath)
            LastWrittenStatusPath.clear();
        return true;
    }
    TheDesktop().ShowMessage(path + QStringLiteral("を削除できません。") + QLatin1Char('\n') + reason,
                             FileErrorTitle);
    return false;
}

// The name comes from pelmoria.ini, which a hand may have edited: a name
// that leaves the shared directory ("../x") never named a status file of
// ours, so nothing is deleted for it. A link there goes, not its target.
bool DeleteStatusFile(const QString &dir, const QString &name, const QString &written = QString())
{
    if (!StatusNameStaysInDirectory(name))
        return true;
    return DeleteFileAt(StatusFilePathFor(dir, name), written);
}

bool SameFile(const QString &a, const QString &b)
{
    if (QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0)
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

bool MoveStatusFile(const QString &sharedDirAtOpen, const QString &nameAtOpen)
{
    const QString oldPath = StatusFilePathFor(sharedDirAtOpen, nameAtOpen);
    OldStatusPath = oldPath;
    const QString newPath = StatusFilePath();
    if (oldPath == newPath)
        return true;
    // The directory the person names here is the share as it is now.
    RepinShare(sharedDirAtOpen, Settings.ikisaki_dir);
    // A save whose new file could not be written (a directory that does not
    // exist) left the file this run wrote where it was; the opening's path
    // does not name it.
    const QString lastWritten = LastWrittenStatusPath;
    const auto writeNew = [&newPath] {
        // Written whether or not the directory is there: a failure is reported.
        TextFileOut file(newPath);
        PrintLine(file, AtSeatLine());
        if (!file.Close())
            return false;
        LastWrittenStatusPath = newPath;
        return true;
    };
    const auto deleteLastWritten = [&] {
        if (lastWritten.isEmpty() || SameFile(lastWritten, oldPath) || SameFile(lastWritten, newPath))
            return true;
        return DeleteFileAt(lastWritten, newPath);
    };
    // Two spellings of one file (a doubled separator; letter case on a share
    // that ignores it): the old one must go first, or deleting it would
    // delete the new one.
    if (SameFile(oldPath, newPath)) {
        const bool deleted = DeleteStatusFile(sharedDirAtOpen, nameAtOpen);
        if (!writeNew())
            return false;
        return deleteLastWritten() && deleted;
    }
    // Otherwise the new file first, so a write that fails loses nothing.
    if (!writeNew())
        return false;
    const bool deleted = DeleteStatusFile(sharedDirAtOpen, nameAtOpen, newPath);
    return deleteLastWritten() && deleted;
}

bool RemoveStatusFileWithoutSharing(const QString &sharedDirAtOpen, const QString &nameAtOpen)
{
    // A save that moved the file has deleted the old one already; what stands
    // at that path since is not this program's.
    if (OldStatusPath.isEmpty() || OldStatusPath != StatusFilePathFor(sharedDirAtOpen, nameAtOpen))
        return true;
    return DeleteStatusFile(sharedDirAtOpen, nameAtOpen);
}
