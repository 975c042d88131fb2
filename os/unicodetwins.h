#pragma once

#include <QString>

// A Linux input method types some characters as Unicode twins of those code
// page 932 holds (〜 U+301C for ～ U+FF5E, − U+2212 for － U+FF0D...).
// Windows' own conversion writes "?" for them where glibc's writes the
// character: mapped to the twin code page 932 holds before converting, both
// systems write the same bytes.
QString WithCp932Twins(const QString &text);
