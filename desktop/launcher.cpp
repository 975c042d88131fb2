/*
 * Starts programs and opens documents without waiting for them; the results tell only whether the
 * start or the handover worked, not how the program ends.
 */
#include "desktop/launcher.h"

#include "common/paths.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

bool RunDetached(const QString &commandLine, const QString &workingDirectory)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    // An empty or blank command line splits into nothing, and takeFirst needs an element.
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool RunProgramDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool OpenDocument(const QString &path)
{
    if (FileExists(path) != 1)
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
