#include "desktop/center.h"

#include "desktop/x11connection.h"

#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

// Asks the window manager what frame it will give the window before it is
// mapped; it answers by setting _NET_FRAME_EXTENTS on the window.
QMargins FrameBeforeShowing(QWidget *window)
{
    xcb_connection_t *connection = X11Connection();
    if (!connection)
        return {};
    const xcb_atom_t request = X11Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = X11Atom(connection, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE || !X11Supported(connection, request))
        return {};
    const xcb_window_t id = X11Window(window);

    X11TellWindowManager(connection, id, request, {});
    xcb_flush(connection);

    // The answer comes at once from a running window manager; a stuck one
    // costs half a second at most.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) {
        const QList<std::uint32_t> frame = X11Property(connection, id, extents, XCB_ATOM_CARDINAL);
        if (frame.size() == 4) {
            const qreal ratio = window->devicePixelRatioF();
            // left, right, top, bottom
            return QMargins(qRound(frame[0] / ratio), qRound(frame[2] / ratio), qRound(frame[1] / ratio),
                            qRound(frame[3] / ratio));
        }
        QThread::msleep(5);
    }
    return {};
}
