/*
 * Tests paths with Qt and keeps the program's directory in ProgramDir, to which file names are
 * appended directly.
 */
#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

QString ProgramDir;

QChar DirSeparator()
{
    return QDir::separator();
}

QString WithTrailingSeparator(const QString &dir)
{
    if (dir.endsWith(DirSeparator()))
        return dir;
    return dir + DirSeparator();
}

void SetProgramDir(const QString &programFileDir)
{
    // Separators are converted first, so that on Windows a trailing "/" is recognised and not
    // doubled.
    ProgramDir = WithTrailingSeparator(QDir::toNativeSeparators(programFileDir));
}

int FileExists(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return info.exists() && !info.isDir() ? 1 : 0;
}

int DirExists(const QString &path)
{
    if (path.isEmpty())
        return 0;
    return QFileInfo(path).isDir() ? 1 : 0;
}
