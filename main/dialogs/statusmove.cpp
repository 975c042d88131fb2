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

QString StatusPathOf(const QString &dir, const QString &name)
{
    return dir + DirSeparator() + name + QStringLiteral(".txt");
}

bool MoveStatusFile(const QString &sharedDirAtOpen, const QString &nameAtOpen)
{
    const QString oldPath = StatusPathOf(sharedDirAtOpen, nameAtOpen);
    OldStatusPath = oldPath;
    const QString newPath = StatusFilePath();
    if (oldPath == newPath)
        return true;
    const bool deleted = DeleteStatusFile(oldPath);
    // Written whether or not the directory is there: a failure is reported.
    TextFileOut file(newPath);
    PrintLine(file, AtSeatLine());
    const bool written = file.Close();
    return deleted && written;
}

bool RemoveStatusFileWithoutSharing(const QString &sharedDirAtOpen, const QString &nameAtOpen)
{
    // A save that moved the file has deleted the old one already; what stands
    // at that path since is not this program's.
    if (OldStatusPath.isEmpty() || OldStatusPath != StatusPathOf(sharedDirAtOpen, nameAtOpen))
        return true;
    return DeleteStatusFile(OldStatusPath);
}
