#pragma once

#include <QByteArray>
#include <QString>

// The programs write code page 932 only, as the Windows PCs do. A file a
// person wrote with a Linux editor is UTF-8, and is read as such: a file
// that is valid UTF-8 throughout and holds at least one multi-byte
// sequence, or one that begins with a UTF-8 byte order mark. A file that
// begins with a UTF-16 byte order mark (Notepad's "Unicode") is UTF-16 of
// that byte order. Pure ASCII reads the same either way; anything else is
// code page 932.
enum class FileEncoding { Cp932, Utf8, Utf16Le, Utf16Be };

inline constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
inline constexpr qsizetype Utf8BomBytes = 3;
inline constexpr char Utf16LeBom[] = "\xFF\xFE";
inline constexpr char Utf16BeBom[] = "\xFE\xFF";
inline constexpr qsizetype Utf16BomBytes = 2;

// head is the file's beginning; whole says whether it is all of the file.
// When it is not, a sequence cut at its end may be the start of a valid one.
FileEncoding EncodingOf(const QByteArray &head, bool whole);

QString DecodeText(const QByteArray &bytes, FileEncoding encoding);
