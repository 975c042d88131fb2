#include "desktop/presence.h"

// MakeDesktopPresence is each system's: presence_x11.cpp, presence_win.cpp.
PresenceSource::~PresenceSource() = default;
