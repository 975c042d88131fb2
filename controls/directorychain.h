#pragma once

#include <QString>
#include <QStringList>

// The directory at path and its ancestors, the root first and path last,
// each as a full path in the platform's separators. Only the root ends in a
// separator ("/", "C:\"). "." and ".." are resolved by the text alone and
// never climb above the root (a network path's is "\\server\share"); a
// relative path is taken from the current directory, on Windows "D:" and
// "D:name" from the one Windows keeps for drive D.
QStringList DirectoryChain(const QString &path);

// The root of a network path in "/" separators, "//server/share" (a server
// alone is its own root); empty for any other path, and always on systems
// without network paths.
QString NetworkRoot(const QString &plainPath);
