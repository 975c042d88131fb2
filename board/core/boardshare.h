#pragma once

#include <QString>

struct BoardOptions;

// The shared directory the board shows: --share, else the one named by the
// main program's settings in the board's folder (which it makes ProgramDir).
// False when reading the settings ended the program.
bool BoardShare(const BoardOptions &options, QString *dir);

// What the board says of a share it cannot show yet, in its box or, with
// no window, on the standard error.
QString MissingShareText(const QString &dir);
QString EmptyShareText(const QString &dir);
