#pragma once

#include <QString>
#include <QStringList>

// Starts the command line (a program and its arguments, split as a shell
// would, quotes kept together) and returns at once; false when it could not
// be started, for instance because the program does not exist. The program
// runs on by itself, in workingDirectory when one is given.
bool RunDetached(const QString &commandLine, const QString &workingDirectory = {});

// Starts program, a full path, with arguments as they are (in
// workingDirectory when one is given), and returns at once; false when it
// could not be started.
bool RunProgramDetached(const QString &program, const QStringList &arguments,
                        const QString &workingDirectory = {});

// Opens the file at path with the desktop's default viewer for its type,
// without waiting; false when the file is missing or nothing could take it.
bool OpenDocument(const QString &path);
