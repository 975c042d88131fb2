#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path by bytes through a temporary file beside it and a
// rename, so a crash, a full disk or a reader at that moment sees the old
// content or the new, never a part, and whatever someone else put at that
// name (a link, a FIFO) is replaced, never written through. On failure the
// old file stays as it was and error gives the system's reason in Japanese.
bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error);

// Deletes the file at path (a link itself, never its target). On failure
// error gives the system's reason in Japanese.
bool RemoveFile(const QString &path, QString *error);
