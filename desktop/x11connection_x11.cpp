/*
 * Talks to the X server through xcb. X11Connection decides whether there is X at all; the
 * functions with a connection parameter use it untested, so a caller must rule out null first.
 * Those that ask the server something wait for its answer, copy the value out and free the reply.
 */
#include "desktop/x11connection.h"

#include <QGuiApplication>
#include <QWidget>

#include <QtGui/qguiapplication_platform.h>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

xcb_connection_t *X11Connection()
{
    // Only on X itself: the offscreen platform may answer for X too.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_connection_t *X11OwnConnection()
{
    if (!X11Connection())
        return nullptr;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and that object too must be disconnected to
    // be released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

std::uint32_t X11Root(xcb_connection_t *connection)
{
    // Reads data the connection already holds, without a round trip; the iterator starts at the
    // first screen.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

std::uint32_t X11Atom(xcb_connection_t *connection, const char *name)
{
    // The 0 makes the server create a name it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request fails.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::uint32_t X11Window(const QWidget *widget)
{
    return static_cast<xcb_window_t>(widget->winId());
}

QList<std::uint32_t> X11Property(xcb_connection_t *connection, std::uint32_t window, std::uint32_t property,
                                 std::uint32_t type)
{
    QList<std::uint32_t> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr);
    // An unset property answers with format 0 and one of another type with that type, so both
    // leave the list empty. The length is in bytes: 12 bytes give 3 values.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        values = QList<std::uint32_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

void X11SetProperty(xcb_connection_t *connection, std::uint32_t window, std::uint32_t property, std::uint32_t type,
                    const QList<std::uint32_t> &values)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                        static_cast<std::uint32_t>(values.size()), values.constData());
}

void X11TellWindowManager(xcb_connection_t *connection, std::uint32_t window, std::uint32_t type,
                          const QList<std::uint32_t> &data)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    // The event has room for five 32-bit values; the zeroing above leaves those not given at 0.
    for (qsizetype i = 0; i < data.size() && i < 5; ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(connection, 0, X11Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

bool X11Supported(xcb_connection_t *connection, std::uint32_t atom)
{
    // X11Atom gives XCB_ATOM_NONE on failure, which must not be looked up as a real atom.
    return atom != XCB_ATOM_NONE
           && X11Property(connection, X11Root(connection), X11Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM)
                  .contains(atom);
}

std::int64_t X11IdleMilliseconds(xcb_connection_t *connection)
{
    // xcb caches this answer and owns it, so unlike the reply below it is not freed.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return -1;
    xcb_screensaver_query_info_reply_t *reply = xcb_screensaver_query_info_reply(
        connection, xcb_screensaver_query_info(connection, X11Root(connection)), nullptr);
    const std::int64_t idle = reply ? std::int64_t(reply->ms_since_user_input) : -1;
    std::free(reply);
    return idle;
}
