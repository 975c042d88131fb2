#pragma once

#include <QList>

#include <cstdint>

// The one way to X for what Qt leaves out (the away display's hold, the
// window manager's frame before mapping, the task bar, the start state, the
// idle time).
// Every xcb use starts from X11Connection(), which is null off X, so
// nothing reaches X on another platform (offscreen answers for X too).

struct xcb_connection_t;
class QWidget;

// The connection of Qt's xcb platform, or null on any other platform.
xcb_connection_t *X11Connection();
// A connection of its own to the same server ($DISPLAY), for events Qt must
// not see; null off X or when it cannot be had. The caller ends it with
// xcb_disconnect.
xcb_connection_t *X11OwnConnection();
std::uint32_t X11Root(xcb_connection_t *connection);
std::uint32_t X11Atom(xcb_connection_t *connection, const char *name);
// The X window of a widget's native window.
std::uint32_t X11Window(const QWidget *widget);

// The 32-bit values of a window's property of that type, empty when unset.
QList<std::uint32_t> X11Property(xcb_connection_t *connection, std::uint32_t window, std::uint32_t property,
                                 std::uint32_t type);
void X11SetProperty(xcb_connection_t *connection, std::uint32_t window, std::uint32_t property, std::uint32_t type,
                    const QList<std::uint32_t> &values);

// A client message about window to the window manager, sent to the root as
// EWMH asks.
void X11TellWindowManager(xcb_connection_t *connection, std::uint32_t window, std::uint32_t type,
                          const QList<std::uint32_t> &data);

// Whether the window manager announces the atom in _NET_SUPPORTED.
bool X11Supported(xcb_connection_t *connection, std::uint32_t atom);

// Milliseconds since the last keyboard or mouse input on the display, from
// the MIT-SCREEN-SAVER extension; -1 when the server lacks it.
std::int64_t X11IdleMilliseconds(xcb_connection_t *connection);
