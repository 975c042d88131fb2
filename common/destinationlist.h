#pragma once

#include <QString>
#include <QStringList>

inline constexpr int DestinationCount = 30;

// ProgramDir + "pelmoria.dat".
QString DestinationListPath();

// At most 30 entries in file order, empty ones included; none when the file
// is missing.
QStringList ReadDestinationList();

// Writes 30 entries (missing ones empty, extra ones dropped), one quoted text
// a line. Returns whether the file now holds them.
bool WriteDestinationList(const QStringList &entries);
