#include "desktop/screenlock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A reply freed with its owner.
template <typename T>
struct Reply {
    T *data;
    explicit Reply(T *reply) : data(reply) {}
    ~Reply() { std::free(data); }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    T *operator->() const { return data; }
    explicit operator bool() const { return data != nullptr; }
};

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property.
std::vector<uint32_t> Property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.data));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.data) / 4);
}

bool Contains(const std::vector<uint32_t> &values, uint32_t value)
{
    for (uint32_t v : values)
        if (v == value)
            return true;
    return false;
}

} // namespace

constexpr uint32_t Pager = 2;

struct ScreenLock::X11 {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t fullscreen = XCB_ATOM_NONE;
    xcb_atom_t above = XCB_ATOM_NONE;
    xcb_atom_t sticky = XCB_ATOM_NONE;
    xcb_atom_t desktop = XCB_ATOM_NONE;
    xcb_atom_t wmCheck = XCB_ATOM_NONE;
    xcb_atom_t active = XCB_ATOM_NONE;
    xcb_atom_t showingDesktop = XCB_ATOM_NONE;

    bool WindowManagerRuns() const
    {
        return !Property(connection, root, wmCheck, XCB_ATOM_WINDOW).empty();
    }

    // A message to the window manager about window, as EWMH asks; each
    // tells it that it comes from a pager, which it obeys.
    void Tell(xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1 = 0, uint32_t d2 = 0,
              uint32_t d3 = 0) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = d0;
        event.data.data32[1] = d1;
        event.data.data32[2] = d2;
        event.data.data32[3] = d3;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    }

    // Full screen, above others, on every workspace: asked of the window
    // manager while it manages the window, written on it otherwise.
    void DeclareState(xcb_window_t window, bool mapped) const
    {
        const std::vector<uint32_t> now = Property(connection, window, state, XCB_ATOM_ATOM);
        const bool stateKept = Contains(now, fullscreen) && Contains(now, above) && Contains(now, sticky);
        const bool onEvery = Contains(Property(connection, window, desktop, XCB_ATOM_CARDINAL), 0xFFFFFFFFu);
        if (stateKept && onEvery)
            return;
        if (mapped && WindowManagerRuns()) {
            constexpr uint32_t Add = 1;
            Tell(window, state, Add, fullscreen, above, Pager);
            Tell(window, state, Add, sticky, 0, Pager);
            Tell(window, desktop, 0xFFFFFFFFu, Pager);
            return;
        }
        std::vector<uint32_t> wanted = now;
        for (xcb_atom_t atom : {fullscreen, above, sticky})
            if (!Contains(wanted, atom))
                wanted.push_back(atom);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(wanted.size()), wanted.data());
        const uint32_t every = 0xFFFFFFFFu;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &every);
    }

    // The child of the root that holds window: the window manager's frame,
    // or window itself.
    xcb_window_t TopOf(xcb_window_t window) const
    {
        for (int depth = 0; depth < 16; ++depth) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
            if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE)
                return window;
            window = tree->parent;
        }
        return window;
    }

    // Whether a window that shows stands above top in the stacking order;
    // own lists the program's own windows, which may (its popups).
    bool Covered(xcb_window_t top, const QSet<xcb_window_t> &own) const
    {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
        if (!tree)
            return false;
        const xcb_window_t *children = xcb_query_tree_children(tree.data);
        const int count = xcb_query_tree_children_length(tree.data);
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (children[i] == top)
                at = i;
        if (at < 0)
            return false;
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (int i = at + 1; i < count; ++i)
            cookies.push_back(xcb_get_window_attributes(connection, children[i]));
        bool covered = false;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection, cookies[i], nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !own.contains(children[at + 1 + i]))
                covered = true;
        }
        return covered;
    }

    bool Viewable(xcb_window_t window) const
    {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
};

ScreenLock::ScreenLock(QWidget *window) : QObject(window), window_(window), timer_(new QTimer(this))
{
    auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (x11 && x11->connection()) {
        x11_ = std::make_unique<X11>();
        X11 &x = *x11_;
        x.connection = x11->connection();
        x.root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
        x.state = Atom(x.connection, "_NET_WM_STATE");
        x.fullscreen = Atom(x.connection, "_NET_WM_STATE_FULLSCREEN");
        x.above = Atom(x.connection, "_NET_WM_STATE_ABOVE");
        x.sticky = Atom(x.connection, "_NET_WM_STATE_STICKY");
        x.desktop = Atom(x.connection, "_NET_WM_DESKTOP");
        x.wmCheck = Atom(x.connection, "_NET_SUPPORTING_WM_CHECK");
        x.active = Atom(x.connection, "_NET_ACTIVE_WINDOW");
        x.showingDesktop = Atom(x.connection, "_NET_SHOWING_DESKTOP");
    }
    connect(timer_, &QTimer::timeout, this, &ScreenLock::Check);
    timer_->start(CheckMs);
    QTimer::singleShot(0, this, &ScreenLock::Check);
}

ScreenLock::~ScreenLock()
{
    if (QWindow *handle = window_->windowHandle()) {
        handle->setKeyboardGrabEnabled(false);
        handle->setMouseGrabEnabled(false);
    }
    if (x11_)
        xcb_flush(x11_->connection);
}

void ScreenLock::Check()
{
    if (!window_->isVisible())
        return;
    // A popup of the program's own (a box's menu) holds the input meanwhile.
    if (QApplication::activePopupWidget())
        return;
    if (!(window_->windowState() & Qt::WindowFullScreen) || (window_->windowState() & Qt::WindowMinimized))
        window_->setWindowState(Qt::WindowFullScreen);
    QWindow *handle = window_->windowHandle();
    if (x11_ && handle) {
        const X11 &x = *x11_;
        const auto window = static_cast<xcb_window_t>(window_->winId());
        if (!x.Viewable(window)) {
            // Hidden by the desktop (minimised, another workspace) or
            // withdrawn by another program: back, in its full-screen state.
            x.DeclareState(window, false);
            xcb_map_window(x.connection, window);
            if (x.WindowManagerRuns()) {
                // Out of show-desktop, and shown: the window manager may
                // keep a window it manages hidden despite the map.
                if (Contains(Property(x.connection, x.root, x.showingDesktop, XCB_ATOM_CARDINAL), 1))
                    x.Tell(x.root, x.showingDesktop, 0);
                x.Tell(window, x.active, Pager);
            }
            window_->activateWindow();
        } else {
            x.DeclareState(window, true);
            QSet<xcb_window_t> own;
            for (QWindow *w : QGuiApplication::allWindows())
                if (w->handle())
                    own.insert(static_cast<xcb_window_t>(w->winId()));
            if (x.Covered(x.TopOf(window), own)) {
                window_->raise();
                window_->activateWindow();
            }
        }
        xcb_flush(x.connection);
    }
    if (handle) {
        // Asked again at every check: another program may hold the keyboard
        // for a while, and a grab ends when its window is unmapped. Qt's
        // grabs are active X grabs of the window, and route no event
        // themselves (QWidget::grabKeyboard would take the keys from the
        // password box).
        handle->setKeyboardGrabEnabled(true);
        handle->setMouseGrabEnabled(true);
    }
    if (QGuiApplication::focusWindow() != handle)
        window_->activateWindow();
    if (afterCheck)
        afterCheck();
}
