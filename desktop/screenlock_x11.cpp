#include "desktop/screenlock.h"

#include "desktop/x11connection.h"

#include <QGuiApplication>
#include <QSet>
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

} // namespace

constexpr uint32_t Pager = 2;

struct ScreenLock::System {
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
        return !X11Property(connection, root, wmCheck, XCB_ATOM_WINDOW).isEmpty();
    }

    // A message to the window manager about window, as EWMH asks; each
    // tells it that it comes from a pager, which it obeys.
    void Tell(xcb_window_t window, xcb_atom_t type, const QList<uint32_t> &data) const
    {
        X11TellWindowManager(connection, window, type, data);
    }

    // Full screen, above others, on every workspace: asked of the window
    // manager while it manages the window, written on it otherwise.
    void DeclareState(xcb_window_t window, bool mapped) const
    {
        const QList<uint32_t> now = X11Property(connection, window, state, XCB_ATOM_ATOM);
        const bool stateKept = now.contains(fullscreen) && now.contains(above) && now.contains(sticky);
        const bool onEvery = X11Property(connection, window, desktop, XCB_ATOM_CARDINAL).contains(0xFFFFFFFFu);
        if (stateKept && onEvery)
            return;
        if (mapped && WindowManagerRuns()) {
            constexpr uint32_t Add = 1;
            Tell(window, state, {Add, fullscreen, above, Pager});
            Tell(window, state, {Add, sticky, 0, Pager});
            Tell(window, desktop, {0xFFFFFFFFu, Pager});
            return;
        }
        QList<uint32_t> wanted = now;
        for (xcb_atom_t atom : {fullscreen, above, sticky})
            if (!wanted.contains(atom))
                wanted.append(atom);
        X11SetProperty(connection, window, state, XCB_ATOM_ATOM, wanted);
        X11SetProperty(connection, window, desktop, XCB_ATOM_CARDINAL, {0xFFFFFFFFu});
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
    if (xcb_connection_t *connection = X11Connection()) {
        system_ = std::make_unique<System>();
        System &x = *system_;
        x.connection = connection;
        x.root = X11Root(connection);
        x.state = X11Atom(connection, "_NET_WM_STATE");
        x.fullscreen = X11Atom(connection, "_NET_WM_STATE_FULLSCREEN");
        x.above = X11Atom(connection, "_NET_WM_STATE_ABOVE");
        x.sticky = X11Atom(connection, "_NET_WM_STATE_STICKY");
        x.desktop = X11Atom(connection, "_NET_WM_DESKTOP");
        x.wmCheck = X11Atom(connection, "_NET_SUPPORTING_WM_CHECK");
        x.active = X11Atom(connection, "_NET_ACTIVE_WINDOW");
        x.showingDesktop = X11Atom(connection, "_NET_SHOWING_DESKTOP");
    }
    StartChecks();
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

void ScreenLock::HoldWindow()
{
    QWindow *handle = window_->windowHandle();
    if (system_ && handle) {
        const System &x = *system_;
        const xcb_window_t window = X11Window(window_);
        if (!x.Viewable(window)) {
            // Hidden by the desktop (minimised, another workspace) or
            // withdrawn by another program: back, in its full-screen state.
            x.DeclareState(window, false);
            xcb_map_window(x.connection, window);
            if (x.WindowManagerRuns()) {
                // Out of show-desktop, and shown: the window manager may
                // keep a window it manages hidden despite the map.
                if (X11Property(x.connection, x.root, x.showingDesktop, XCB_ATOM_CARDINAL).contains(1))
                    x.Tell(x.root, x.showingDesktop, {0});
                x.Tell(window, x.active, {Pager});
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
}
