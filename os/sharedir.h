#pragma once

#include <QString>

// A shared directory is the place its path led to when this process first
// pinned it. Once pinned, what os/ does directly in it (replace and delete
// a file, read one, list it, stamp a file) works in that directory itself,
// held open, not through its path, so that a colleague who can write its
// parent and swaps it for a link sends nothing elsewhere. Where the path
// has come to lead to another place, the calls that look refuse with
// ShareReplaced (os/errortext.h). A path that leads to the same resolved
// place again (the share unmounted and mounted again, a folder made anew)
// is taken as the share; a link on the way at the first pin is the share's
// own and stays allowed. On Windows, whose calls take whole paths, nothing
// is held: each use first asks where the path leads (a moment's race).

// Pins dir at its first call in this process; later calls look whether dir
// still leads to that place, and take it anew when it came back there.
// 0, ShareReplaced, or the system's reason it cannot be opened (ENOENT:
// nothing there now; a first pin is then made at a later call).
int PinShare(const QString &dir);

// A deliberate change of the share from one directory to another (the
// settings name another): when from and to name different directories,
// to is pinned anew where it leads now (or, when it is not there, at its
// next PinShare). from's pin stays, so what is left of the old share goes
// from the old place.
void RepinShare(const QString &from, const QString &to);

// Whether two spellings name the same directory as a pin keys it (a
// doubled or trailing separator; "\" and "/" on Windows).
bool SameShareName(const QString &a, const QString &b);
