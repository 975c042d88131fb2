#include "platform/directorychain.h"

#include <QDir>
#include <QFileInfo>

QStringList DirectoryChain(const QString &path)
{
    // QFileInfo, not QDir: on Windows "C:" and "C:x" lie in the directory the
    // system keeps for drive C, not in the current directory.
    const QString plain = QDir::fromNativeSeparators(path);
    const QString absolute = QDir::cleanPath(plain.isEmpty() ? QDir::currentPath() : QFileInfo(plain).absoluteFilePath());

    // The root: "/", "C:/", or "//server/share" for a network path.
    qsizetype rootLength = 0;
    QString root;
    if (absolute.startsWith(QLatin1String("//"))) {
        const qsizetype afterServer = absolute.indexOf(u'/', 2);
        const qsizetype afterShare = afterServer < 0 ? -1 : absolute.indexOf(u'/', afterServer + 1);
        rootLength = afterShare < 0 ? absolute.size() : afterShare;
        root = absolute.left(rootLength);
    } else {
        rootLength = absolute.indexOf(u'/') + 1;
        root = absolute.left(rootLength);
    }

    QStringList chain{QDir::toNativeSeparators(root)};
    QString current = root;
    const QStringList parts = absolute.mid(rootLength).split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (!current.endsWith(u'/'))
            current += u'/';
        current += part;
        chain << QDir::toNativeSeparators(current);
    }
    return chain;
}
