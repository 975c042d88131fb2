#include "main/window/help.h"

#include "common/desktop.h"
#include "common/paths.h"
#include "platform/launcher.h"

#include <QStandardPaths>

QString HelpDocumentPath()
{
    return ProgramDir + QStringLiteral("pelmoria.html");
}

void ShowHelp()
{
    // A winhelp given no file of ours opens on an error of its own (Wine's
    // does, and the programs ship the document instead): only for a real one.
    if (FileExists(ProgramDir + QStringLiteral("pelmoria.hlp")) == 1
        && !QStandardPaths::findExecutable(QStringLiteral("winhelp")).isEmpty()
        && RunDetached(QStringLiteral("winhelp pelmoria.hlp"), ProgramDir))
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
