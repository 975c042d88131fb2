#pragma once

#include <QByteArray>
#include <QString>

// A path as the file calls of this system take it, for names kept as bytes
// (a listed file opens by the bytes it was listed by). Here the bytes the
// file system holds, which another client may have written in any
// encoding; on Windows, whose names are UTF-16, their UTF-8, which holds
// every name (the ANSI code page would turn a name beyond it into "?", and
// its bytes may read as UTF-8 of another name).
QByteArray NativePath(const QString &path);

// The path that NativePath gave these bytes for.
QString PathFromNative(const QByteArray &native);
