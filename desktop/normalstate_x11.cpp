#include "desktop/normalstate.h"

#include "desktop/x11connection.h"

#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// ICCCM WM_HINTS: flags, input, initial_state, ... (nine 32-bit fields).
constexpr std::uint32_t StateHint = 1u << 1;
constexpr std::uint32_t NormalState = 1;
constexpr qsizetype HintFields = 9;

void ResetInitialState(xcb_connection_t *connection, xcb_window_t window)
{
    QList<std::uint32_t> hints = X11Property(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    hints.resize(HintFields, 0);
    if (!(hints[0] & StateHint) || hints[2] == NormalState)
        return;
    // Qt sets the minimised start when it minimises and leaves it there when
    // the window manager restores the window.
    hints[2] = NormalState;
    X11SetProperty(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hints);
    xcb_flush(connection);
}

} // namespace

void ResetSystemStartState(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!handle || !handle->handle())
        return;
    if (xcb_connection_t *connection = X11Connection())
        ResetInitialState(connection, X11Window(window));
}
