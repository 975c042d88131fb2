#include "platform/directorychain.h"

#include <QDir>

QStringList DirectoryChain(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(path)));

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
