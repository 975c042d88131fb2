#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// Where a path from the root begins in the tables: "/" here, drive C's root
// on Windows.
#ifdef Q_OS_WIN
inline const QString Drive = QStringLiteral("C:");
#else
inline const QString Drive;
#endif

// A table's path from the root as this system writes it.
inline QString Native(const QString &path)
{
    return path.isEmpty() ? path : QDir::toNativeSeparators(Drive + path);
}

inline QStringList NativeAll(const QStringList &paths)
{
    QStringList native;
    for (const QString &path : paths)
        native << Native(path);
    return native;
}
