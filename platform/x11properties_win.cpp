/*
 * Fixed results for the functions of platform/x11properties.h: null, 0, an empty list or false,
 * with the arguments left unread.
 */
#include "platform/x11properties.h"

// No X on Windows: every call gives nothing.
xcb_connection_t *X11Connection()
{
    return nullptr;
}

std::uint32_t X11Root(xcb_connection_t *)
{
    return 0;
}

std::uint32_t X11Atom(xcb_connection_t *, const char *)
{
    return 0;
}

QList<std::uint32_t> X11Property(xcb_connection_t *, std::uint32_t, std::uint32_t, std::uint32_t)
{
    return {};
}

bool X11Supported(xcb_connection_t *, std::uint32_t)
{
    return false;
}
