#include "controls/directorychain.h"

#include <QDir>
#include <QFileInfo>

QStringList DirectoryChain(const QString &path)
{
    // Not cleaned as a whole: ".." must not climb above the root, and on
    // Windows a network path's root is "//server/share", which Qt's
    // cleaning would let ".." leave for another share.
    QString given = QDir::fromNativeSeparators(path);
#ifdef Q_OS_WIN
    // "D:" alone or before a relative name stands for the directory Windows
    // keeps for drive D, which only the system knows.
    if (given.size() >= 2 && given.at(1) == u':' && (given.size() == 2 || given.at(2) != u'/'))
        given = QFileInfo(given.left(2)).absoluteFilePath() + u'/' + given.mid(2);
#endif
    const QString absolute = QDir::current().absoluteFilePath(given);

    // The root: "/", "C:/", or "//server/share" for a network path.
    QString root = NetworkRoot(absolute);
    if (root.isEmpty())
        root = absolute.left(absolute.indexOf(u'/') + 1);
    const qsizetype rootLength = root.size();

    QStringList parts;
    for (const QString &part : absolute.mid(rootLength).split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }

    QStringList chain{QDir::toNativeSeparators(root)};
    QString current = root;
    for (const QString &part : std::as_const(parts)) {
        if (!current.endsWith(u'/'))
            current += u'/';
        current += part;
        chain << QDir::toNativeSeparators(current);
    }
    return chain;
}

QString NetworkRoot(const QString &plainPath)
{
#ifdef Q_OS_WIN
    if (!plainPath.startsWith(QLatin1String("//")))
        return {};
    const qsizetype afterServer = plainPath.indexOf(u'/', 2);
    const qsizetype afterShare = afterServer < 0 ? -1 : plainPath.indexOf(u'/', afterServer + 1);
    return plainPath.left(afterShare < 0 ? plainPath.size() : afterShare);
#else
    Q_UNUSED(plainPath);
    return {};
#endif
}
