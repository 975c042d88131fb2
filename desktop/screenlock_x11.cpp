#include "desktop/screenlock.h"

#include "desktop/x11connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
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

bool Meet(const QRect &area, const xcb_get_geometry_reply_t &geometry)
{
    return area.intersects(QRect(geometry.x, geometry.y, geometry.width + 2 * geometry.border_width,
                                 geometry.height + 2 * geometry.border_width));
}

} // namespace

// What the X server tells of the screen's top-level windows reaches the
// lock on a connection of its own: Qt never sees those events, nor the
// requests to the window manager that come with them.
struct ScreenLock::System {
    xcb_connection_t *connection = nullptr;
    xcb_connection_t *watch = nullptr;
    QSocketNotifier *notifier = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;

    ~System()
    {
        delete notifier;
        if (watch)
            xcb_disconnect(watch);
    }

    // Whether anything came; all of it is read.
    bool Drain() const
    {
        bool any = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(watch)) {
            std::free(event);
            any = true;
        }
        return any;
    }

    // Whether a window that shows lies above window, over part of area;
    // own lists the program's own windows, which may (its popups).
    bool Covered(const xcb_query_tree_reply_t &tree, const QRect &area, const QSet<xcb_window_t> &own) const
    {
        const xcb_window_t *children = xcb_query_tree_children(&tree);
        const int count = xcb_query_tree_children_length(&tree);
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (children[i] == window)
                at = i;
        if (at < 0)
            return false;
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_get_geometry_cookie_t> geometries;
        for (int i = at + 1; i < count; ++i) {
            attributes.push_back(xcb_get_window_attributes(connection, children[i]));
            geometries.push_back(xcb_get_geometry(connection, children[i]));
        }
        bool covered = false;
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            Reply<xcb_get_window_attributes_reply_t> shown(
                xcb_get_window_attributes_reply(connection, attributes[i], nullptr));
            Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometries[i], nullptr));
            // A window manager's own 1x1 window off the screen covers nothing.
            if (shown && geometry && shown->map_state == XCB_MAP_STATE_VIEWABLE
                && shown->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !own.contains(children[at + 1 + i])
                && Meet(area, *geometry.data))
                covered = true;
        }
        return covered;
    }
};

ScreenLock::ScreenLock(QWidget *window)
    : QObject(window), window_(window), timer_(new QTimer(this)), soon_(new QTimer(this))
{
    xcb_connection_t *connection = X11Connection();
    if (!connection) {
        StartChecks(true);
        return;
    }
    // The window manager stacks, hides and moves only what it manages: the
    // window leaves its hands, and is mapped again as its own.
    if (!(window->windowFlags() & Qt::X11BypassWindowManagerHint)) {
        const Qt::WindowStates state = window->windowState();
        window->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
        window->setWindowState(state);
        window->setGeometry(window->screen()->geometry());
        window->show();
    }
    system_ = std::make_unique<System>();
    System &x = *system_;
    x.connection = connection;
    x.root = X11Root(connection);
    x.window = X11Window(window);
    x.watch = X11OwnConnection();
    if (!x.watch) {
        StartChecks(true);
        return;
    }
    // Every map, unmap, move, restack and reparent of a top-level window,
    // this one's too.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.watch, X11Root(x.watch), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.watch);
    x.notifier = new QSocketNotifier(xcb_get_file_descriptor(x.watch), QSocketNotifier::Read);
    connect(x.notifier, &QSocketNotifier::activated, this, [this] {
        System &x = *system_;
        if (x.Drain())
            CheckSoon();
        if (xcb_connection_has_error(x.watch)) {
            // The server went, or dropped only this connection: asked again
            // and again instead.
            x.notifier->setEnabled(false);
            polled_ = true;
            timer_->setSingleShot(false);
            timer_->start(CheckMs);
        }
    });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ScreenLock::CheckSoon);
    StartChecks(false);
}

ScreenLock::~ScreenLock()
{
    if (QWindow *handle = window_->windowHandle()) {
        handle->setKeyboardGrabEnabled(false);
        handle->setMouseGrabEnabled(false);
    }
    if (system_)
        xcb_flush(system_->connection);
}

// X takes the keys by the grabs, once the window is in place.
void ScreenLock::KeepKeys() {}

bool ScreenLock::HoldWindow()
{
    QWindow *handle = window_->windowHandle();
    if (!handle)
        return false;
    bool held = true;
    if (system_) {
        System &x = *system_;
        x.window = X11Window(window_);
        const QRect area = window_->screen()->geometry();
        // All asked at once: one wait for the server.
        const auto attributesCookie = xcb_get_window_attributes(x.connection, x.window);
        const auto geometryCookie = xcb_get_geometry(x.connection, x.window);
        const auto parentCookie = xcb_query_tree(x.connection, x.window);
        const auto stackCookie = xcb_query_tree(x.connection, x.root);
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.connection, attributesCookie, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x.connection, geometryCookie, nullptr));
        Reply<xcb_query_tree_reply_t> parent(xcb_query_tree_reply(x.connection, parentCookie, nullptr));
        Reply<xcb_query_tree_reply_t> stack(xcb_query_tree_reply(x.connection, stackCookie, nullptr));
        if (!attributes || !geometry || !parent || !stack)
            return false;
        if (parent->parent != x.root) {
            // Taken into another program's window.
            xcb_reparent_window(x.connection, x.window, x.root, 0, 0);
            held = false;
        }
        if (QRect(geometry->x, geometry->y, geometry->width, geometry->height) != area) {
            const uint32_t place[] = {static_cast<uint32_t>(area.x()), static_cast<uint32_t>(area.y()),
                                      static_cast<uint32_t>(area.width()), static_cast<uint32_t>(area.height())};
            xcb_configure_window(
                x.connection, x.window,
                XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, place);
            held = false;
        }
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            // Unmapped by another program: back, on top.
            xcb_map_window(x.connection, x.window);
            held = false;
        }
        QSet<xcb_window_t> own;
        for (QWindow *w : QGuiApplication::allWindows())
            if (w->handle())
                own.insert(static_cast<xcb_window_t>(w->winId()));
        if (!held || x.Covered(*stack.data, area, own)) {
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(x.connection, x.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        xcb_flush(x.connection);
    }
    // Asked again at every check: another program may hold the keyboard for
    // a while, and a grab ends when its window is unmapped. Qt's grabs are
    // active X grabs of the window, and route no event themselves
    // (QWidget::grabKeyboard would take the keys from the password box).
    const bool keyboard = handle->setKeyboardGrabEnabled(true);
    const bool pointer = handle->setMouseGrabEnabled(true);
    return held && keyboard && pointer;
}
