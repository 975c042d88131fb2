#pragma once

#include <QString>

// The help document beside the program.
QString HelpDocumentPath();

// Hands the help to "winhelp pelmoria.hlp" where that command and that file
// (in the program folder) exist, else opens the help document with the
// desktop's viewer. Never waits; when
// neither can be started, a message box says so.
void ShowHelp();

inline const QString HelpErrorTitle = QStringLiteral("Help ERROR!");
