/*
 * Converts paths to the bytes file calls take and back: UTF-8 on Windows, QFile's encoding
 * elsewhere.
 */
#include "os/nativepath.h"

#include <QFile>

QByteArray NativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

QString PathFromNative(const QByteArray &native)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(native);
#else
    return QFile::decodeName(native);
#endif
}
