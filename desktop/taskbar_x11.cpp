#include "desktop/taskbar.h"

#include "desktop/x11connection.h"

#include <QWidget>

#include <xcb/xcb.h>

void KeepOffTaskbar(QWidget *window)
{
    xcb_connection_t *connection = X11Connection();
    if (!connection)
        return;
    // Set on the window before it is mapped, where the window manager reads
    // it; Qt adds its own states to it then.
    const xcb_window_t id = X11Window(window);
    const xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
    QList<std::uint32_t> atoms = X11Property(connection, id, state, XCB_ATOM_ATOM);
    for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = X11Atom(connection, name);
        if (!atoms.contains(atom))
            atoms.append(atom);
    }
    X11SetProperty(connection, id, state, XCB_ATOM_ATOM, atoms);
    xcb_flush(connection);
}
