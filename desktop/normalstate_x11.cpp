#include "desktop/normalstate.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace {

// ICCCM WM_HINTS: flags, input, initial_state, ... (nine 32-bit fields).
constexpr std::uint32_t StateHint = 1u << 1;
constexpr std::uint32_t NormalState = 1;
constexpr std::size_t HintFields = 9;

void ResetInitialState(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, HintFields);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return;
    std::array<std::uint32_t, HintFields> hints{};
    const int length = reply->format == 32 ? xcb_get_property_value_length(reply) : 0;
    std::memcpy(hints.data(), xcb_get_property_value(reply),
                std::min<std::size_t>(std::size_t(std::max(length, 0)), sizeof hints));
    std::free(reply);
    if (!(hints[0] & StateHint) || hints[2] == NormalState)
        return;
    // Qt sets the minimised start when it minimises and leaves it there when
    // the window manager restores the window.
    hints[2] = NormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        HintFields, hints.data());
    xcb_flush(connection);
}

} // namespace

void ShowNextInNormalState(QWidget *window)
{
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    QWindow *handle = window->windowHandle();
    if (!handle || !handle->handle())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    ResetInitialState(x11->connection(), static_cast<xcb_window_t>(handle->winId()));
}
