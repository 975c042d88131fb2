#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>

// Replaces the file at path by bytes through a temporary file beside it and a
// rename, so a crash, a full disk or a reader at that moment sees the old
// content or the new, never a part. On failure the old file stays as it was
// and error says why.
bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error);

// Makes the device every ReplaceFile writes through; tests hand in one that
// fails to write. An empty function restores the plain QSaveFile.
using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString &path)>;
void SetSaveFileFactory(SaveFileFactory factory);
