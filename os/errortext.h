#pragma once

#include <QString>

// A file the programs meant to replace or delete, but what stands at its
// name is a link, a FIFO, a device or a socket. Beyond every errno value.
inline constexpr int NotARegularFile = 0x10000;

// The shared directory's path has come to lead to another place than the
// one it led to when this program first opened it (os/sharedir.h).
inline constexpr int ShareReplaced = 0x10001;

// What the programs say of it, in their boxes, status lines and log.
inline const QString ShareReplacedText = QStringLiteral("共有ディレクトリが別の場所に置き換えられています");

// Why a file operation failed, as the system gave it (an errno value, or
// NotARegularFile), in one Japanese sentence for the person at the desk.
QString FileErrorReason(int error);

// The reasons of a system's own error codes beyond errno (Windows'), empty
// where it has none; FileErrorReason asks it before its last resort.
QString SystemOwnErrorReason(int error);
