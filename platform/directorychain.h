#pragma once

#include <QString>
#include <QStringList>

// The directory at path and its ancestors, the root first and path last,
// each as a full path in the platform's separators. Only the root ends in a
// separator ("/", "C:\"). "." and ".." are resolved by the text alone; a
// relative path is taken from the current directory.
QStringList DirectoryChain(const QString &path);
