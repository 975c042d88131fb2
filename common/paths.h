#pragma once

#include <QString>

// The directory of the running program, always ending in the separator.
extern QString ProgramDir;

// The platform's directory separator: "/" here, "\" on Windows.
QChar DirSeparator();

// dir with one separator appended unless it already ends in one.
QString WithTrailingSeparator(const QString &dir);

// Sets ProgramDir from the directory that holds the program's file.
void SetProgramDir(const QString &programFileDir);

// 1 when a file (not a directory) exists at path, else 0.
int FileExists(const QString &path);

// 1 when a directory exists at path, else 0.
int DirExists(const QString &path);
