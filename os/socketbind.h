#pragma once

#include "os/socketaddress.h"

// Why a listening socket cannot be bound to address now, as an errno value
// (Windows' codes as theirs: EADDRINUSE for WSAEADDRINUSE); 0 when it can.
// For saying why a library that binds its own socket could not: a socket
// is opened, bound and closed again, nothing kept.
int BindError(const SocketAddress &address);
