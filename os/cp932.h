#pragma once

#include <QByteArray>
#include <QString>

// Every text file of the board is code page 932 (Shift_JIS), whatever the
// platform's own locale is.

// A character code page 932 cannot hold is written as "?", as Windows does.
QByteArray EncodeCp932(const QString &text);

// Each byte that does not decode reads as one U+FFFD.
QString DecodeCp932(const QByteArray &bytes);
