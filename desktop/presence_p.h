#pragma once

#include "desktop/presence.h"

// The system's own sources (presence_x11.cpp, presence_win.cpp);
// MakeDesktopPresence adds what Qt tells on every system.
PresenceSource *MakeSystemPresence(QObject *parent);
