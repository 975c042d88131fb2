#include "main/dialogs/statusmove.h"

#include "common/desktop.h"
#include "common/paths.h"
#include "common/statusfile.h"
#include "common/textfile.h"

#include <QFile>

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
    // On a share that ignores letter case the two paths name one file: the
    // old one must go first, or deleting it would delete the new one.
    if (oldPath.compare(newPath, Qt::CaseInsensitive) == 0) {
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
