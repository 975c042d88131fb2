#include "main/dialogs/statusmove.h"

#include "common/desktop.h"
#include "common/paths.h"
#include "common/statusfile.h"
#include "common/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString OldStatusPath;

namespace {

bool DeleteStatusFile(const QString &path)
{
    if (FileExists(path) != 1)
        return true;
    if (QFile::remove(path))
        return true;
    TheDesktop().ShowMessage(path + QStringLiteral("を削除できません。"), FileErrorTitle);
    return false;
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
    const auto writeNew = [&newPath] {
        // Written whether or not the directory is there: a failure is reported.
        TextFileOut file(newPath);
        PrintLine(file, AtSeatLine());
        return file.Close();
    };
    // Two spellings of one file (a doubled separator; letter case on a share
    // that ignores it): the old one must go first, or deleting it would
    // delete the new one.
    if (SameFile(oldPath, newPath)) {
        const bool deleted = DeleteStatusFile(oldPath);
        return writeNew() && deleted;
    }
    // Otherwise the new file first, so a write that fails loses nothing.
    if (!writeNew())
        return false;
    return DeleteStatusFile(oldPath);
}

bool RemoveStatusFileWithoutSharing(const QString &sharedDirAtOpen, const QString &nameAtOpen)
{
    // A save that moved the file has deleted the old one already; what stands
    // at that path since is not this program's.
    if (OldStatusPath.isEmpty() || OldStatusPath != StatusFilePathFor(sharedDirAtOpen, nameAtOpen))
        return true;
    return DeleteStatusFile(OldStatusPath);
}
