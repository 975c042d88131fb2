#pragma once

#include <QStringList>

// The file name alone: it is found in the current directory.
inline const QString TimeListFileName = QStringLiteral("time.ini");

// Every item of the time list in file order, up to MaxTimeListItems; none
// when the file is missing.
QStringList ReadTimeList();
inline constexpr int MaxTimeListItems = 1000;
