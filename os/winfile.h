#pragma once

#include "os/filestamp.h"

#include <QByteArray>
#include <QString>

#include <string>

#include <windows.h>

// A path as Windows' wide calls take it, "\" between the names; a native
// one as NativePath gave it.
std::wstring WidePath(const QString &path);
std::wstring WidePath(const QByteArray &nativePath);

// The pattern that lists every entry of dir with FindFirstFileExW.
std::wstring ListingPattern(const std::wstring &dir);

FileStamp StampFromInformation(const BY_HANDLE_FILE_INFORMATION &info);
qint64 FileTimeToNs(const FILETIME &time);

// Opens what stands at path itself, a reparse point (a link, a junction)
// included and never followed unless follow; directories open too, so that
// they can be told apart. INVALID_HANDLE_VALUE with GetLastError on failure.
HANDLE OpenEntry(const std::wstring &path, DWORD access, bool follow);

// Whether an opened handle is a plain file on a disk or a share: no
// directory, reparse point, pipe or device.
bool IsRegularHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION *info);
