#pragma once

// What the desktop's lock, idle time and session end make the program write,
// apart from the windows and the file.

// The desktop as the keeper sees it at one moment.
struct PresenceFacts {
    bool locked = false;   // the desktop's own lock is on
    bool idle = false;     // no input for the set minutes
    bool lockAway = false; // the switches
    bool idleAway = false;
    bool sharing = false;       // Settings.dir_ckeck
    bool awayDisplayUp = false; // the person wrote with 実行: the file is theirs
};

// What the keeper remembers between moments.
struct PresenceMemory {
    bool wanted = false;  // the lock or idle time called for away
    bool written = false; // and the away status in the file is the keeper's
};

enum class PresenceWrite { None, Away, AtSeat };

// One moment's write, once per change of what the desktop calls for; memory
// moves on. After Away the caller sets memory.written to whether the file
// took it. The at-seat line comes only over an away status of the keeper's.
PresenceWrite NextPresenceWrite(const PresenceFacts &facts, PresenceMemory &memory);

// Why the program is told to end.
enum class EndCause {
    Signal,        // SIGTERM, SIGHUP or SIGINT
    SessionEnding, // the desktop says the session ends
};

struct EndFacts {
    EndCause cause = EndCause::Signal;
    bool sessionClosing = false; // the session is ending now
    bool homeSwitch = false;     // a session's end writes 帰宅
    bool sharing = false;
    bool tripInFile = false; // the status file holds a trip status
    bool ending = false;     // an earlier end is under way
};

enum class EndStep {
    Nothing,      // the program goes on
    End,          // ends, the status file as it is
    GoHomeAndEnd, // writes 帰宅 as 帰宅終了 does, then ends
};

EndStep NextEndStep(const EndFacts &facts);
