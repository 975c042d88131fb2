#pragma once

#include <QString>

// The installed folder's file that marks it as the programs' alone, and
// holds the office's defaults in pelmoria.ini's form.
inline const QString InstalledDefaultsFileName = QStringLiteral("pelmoria-defaults.ini");

// Sets ProgramDir for a program started from programFileDir.
//
// A folder that holds pelmoria.ini, or no pelmoria-defaults.ini, is its
// user's own (the zip, the .tar.gz): ProgramDir is that folder, as ever.
//
// An installed folder (the MSI's, which users cannot write) holds
// pelmoria-defaults.ini and no pelmoria.ini: the user's files then live in
// UserDataFolder(), made at the first start as the .deb's home-folder.sh
// makes its folder. Its pelmoria.ini: the first settings, the defaults
// file read over them, then the installer's defaults (InstalledDefaults),
// and the login name instead of the name there, so that no two PCs share
// a status file; its pelmoria.dat a copy of the installed one. Its help is
// kept equal to the installed one. The current directory becomes that
// folder, where time.ini is read. When the folder cannot be made, ProgramDir
// stays the installed folder (whose missing pelmoria.ini is then reported).
void ChooseProgramDir(const QString &programFileDir);
