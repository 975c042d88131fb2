#pragma once

#include <QString>

// Which file a path reaches, whatever its spelling (a drive letter or a UNC
// path to one share, two mounts of it, a bind mount, a link): the volume and
// the file's number there (device and inode; volume serial and file index).
struct FileIdentity {
    bool known = false;   // the system gave a number for the file
    bool lasting = false; // every path to a file on this volume gets the same number
    quint64 volume = 0;
    quint64 file = 0;
};

// The identity of what stands at path: a link there is a file of its own
// (deleting it leaves its target), links on the way to it are followed. Not
// known when nothing stands there or the system numbers it 0 (FUSE may).
FileIdentity IdentityOf(const QString &path);

enum class ProbeOutcome {
    NotRun,
    Seen, // the probe written through one path stood at the other
    NotSeen,
    Failed, // no probe could be written
};

// An empty file written at through + a suffix of this run's own, looked for
// at other + the same suffix, and removed: seen when the two paths name one
// entry of one directory, on any file system and by any spelling.
ProbeOutcome ProbeSameEntry(const QString &through, const QString &other);

enum class Sameness { Same, Another, Unknown };

// The decision on two files' identities, and on the probe once one has
// run. A share's numbers are trusted to tell two files apart only on one
// volume whose numbers last: two mounts of one share are two volumes, and
// a FUSE share may number one file anew for each path. A probe that could
// not be written counts as the same file, so nothing is deleted on a guess.
Sameness JudgeSameFile(const FileIdentity &a, const FileIdentity &b, ProbeOutcome probe);

// Whether a and b are two files, by their identities, else by a probe
// written through b (whose directory the caller has just written to).
// False when they are one file or it cannot be told.
bool IsAnotherFile(const QString &a, const QString &b);
