#pragma once

#include <QString>

#include <optional>

// What the desktop's lock, idle time and session end may write for the
// person: a file of its own beside pelmoria.ini, whose fifteen lines other
// PCs and tools rely on.
struct PresenceSettings {
    bool lockAway = true;  // the desktop's lock writes the away status
    bool idleAway = false; // so do idleMinutes without input
    int idleMinutes = 10;
    bool sessionEndHome = true;                  // a logout or shutdown writes 帰宅
    QString awayText = QStringLiteral("離席中"); // the destination they write

    bool operator==(const PresenceSettings &) const = default;
};

inline constexpr int IdleMinutesLeast = 1;
inline constexpr int IdleMinutesMost = 240;

// ProgramDir + "presence.ini".
QString PresenceFilePath();

// The file at path as far as it reads: a missing or unreadable file, and
// each value that is not one of its field's, give that field's default.
PresenceSettings ReadPresenceFile(const QString &path);

// ReadPresenceFile(PresenceFilePath()).
PresenceSettings LoadPresenceSettings();

// Replaces the file whole, in code page 932 with CR LF, as pelmoria.ini is
// written. Returns whether it now holds s (a failure is reported and leaves
// the old file as it was).
bool SavePresenceSettings(const PresenceSettings &s);

// Whether the away text survives the file and the status file: no double
// quote, no line break, nothing code page 932 lacks.
bool AwayTextFits(const QString &text);

// The idle minutes of a text: a whole number from IdleMinutesLeast to
// IdleMinutesMost, blanks around it allowed; nullopt for anything else.
std::optional<int> IdleMinutesOf(const QString &text);
