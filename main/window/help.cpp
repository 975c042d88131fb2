#include "main/window/help.h"

#include "common/desktop.h"
#include "common/paths.h"
#include "desktop/launcher.h"

#include <QStandardPaths>

QString HelpDocumentPath()
{
    return ProgramDir + QStringLiteral("pelmoria.html");
}

void ShowHelp()
{
    // Only for a help file of ours: a winhelp given none opens on an error of
    // its own (Wine's does, and the programs ship the document instead). The
    // winhelp the search path names, by its full path: started by its name
    // alone, Windows would take one in the program's or the current
    // directory first.
    const QString winhelp = QStandardPaths::findExecutable(QStringLiteral("winhelp"));
    if (FileExists(ProgramDir + QStringLiteral("pelmoria.hlp")) == 1 && !winhelp.isEmpty()
        && RunProgramDetached(winhelp, {QStringLiteral("pelmoria.hlp")}, ProgramDir))
        return;
    const QString document = HelpDocumentPath();
    if (FileExists(document) != 1) {
        TheDesktop().ShowMessage(document + QStringLiteral("がありません。ヘルプを表示できません。"),
                                 HelpErrorTitle);
        return;
    }
    if (!OpenDocument(document))
        TheDesktop().ShowMessage(QStringLiteral("ヘルプを表示できません。winhelp も、") + document
                                     + QStringLiteral("を開くプログラム（ブラウザなど）も起動できません。"),
                                 HelpErrorTitle);
}
