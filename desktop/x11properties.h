#pragma once

#include <QList>

#include <cstdint>

// Window properties on X, for what Qt leaves out (the window manager's
// frame before mapping, the task bar). Every call does nothing, or gives
// nothing, when the program does not run on X.

struct xcb_connection_t;

// The connection of Qt's xcb platform, or null on any other platform.
xcb_connection_t *X11Connection();
std::uint32_t X11Root(xcb_connection_t *connection);
std::uint32_t X11Atom(xcb_connection_t *connection, const char *name);

// The 32-bit values of a window's property of that type, empty when unset.
QList<std::uint32_t> X11Property(xcb_connection_t *connection, std::uint32_t window, std::uint32_t property,
                                 std::uint32_t type);

// Whether the window manager announces the atom in _NET_SUPPORTED.
bool X11Supported(xcb_connection_t *connection, std::uint32_t atom);
