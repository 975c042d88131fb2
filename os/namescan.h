#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The regular files of dir by their bytes, in the order the directory gives
// them, and its subdirectories when directories is given; false when dir
// cannot be read.
bool ScanNames(const QString &dir, QList<QByteArray> *files, QStringList *directories);
