#pragma once

#include <QString>

// Settings.ikisaki_dir + separator + Settings.name + ".txt", worked out anew.
QString StatusFilePath();

// Whether the status file of name stays inside the shared directory: a name
// holding a separator or NUL would put it elsewhere, and is refused.
bool StatusNameStaysInDirectory(const QString &name);

// Whether name + ".txt" names a device on Windows, not a file: NUL, CON,
// PRN, AUX, COM1 to COM9, LPT1 to LPT9, in any case, with an extension or
// not, with dots or blanks after it. Every PC refuses such a name: a Linux
// PC's file of that name could not be opened on Windows.
bool IsWindowsDeviceName(const QString &name);

// The status file of name in dir, built the same way.
QString StatusFilePathFor(const QString &dir, const QString &name);

// The away text or, when business_trip, the trip text. Lines are joined by
// CR LF; the last has no line end.
QString ComposeStatusText(const QString &destination, const QString &return_time, bool phone_ok,
                          bool business_trip);

QString WentHomeText();
QString AtSeatLine();

// The status file this run last wrote, or empty. The settings window's move
// deletes it once the new file is written: the settings may have named
// another directory since (one that turned out not to exist).
extern QString LastWrittenStatusPath;

// Writes text and the timestamp line into the status file, without looking
// at the shared directory. Returns whether the file now holds them.
bool WriteStatusFile(const QString &text);

// WriteStatusFile, or the missing-directory step when the shared directory
// does not exist. Returns whether the file now holds text.
bool PostStatus(const QString &text);

// Turns an existing status file back to the at-seat line, when sharing is
// on, after removing the leftovers of a killed run.
void PostAtSeat();
