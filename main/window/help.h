#pragma once

#include <QString>

// The help document beside the program.
QString HelpDocumentPath();

// Hands the help to "winhelp pelmoria.hlp" where that command exists, else
// opens the help document with the desktop's viewer. Never waits.
void ShowHelp();
