#include "main/window/help.h"

#include "common/paths.h"
#include "platform/launcher.h"

#include <QStandardPaths>

QString HelpDocumentPath()
{
    return ProgramDir + QStringLiteral("pelmoria.html");
}

void ShowHelp()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("winhelp")).isEmpty()) {
        RunDetached(QStringLiteral("winhelp pelmoria.hlp"));
        return;
    }
    OpenDocument(HelpDocumentPath());
}
