// Another program on the test's X server, asking for the keyboard or covering the screen.
//   grabprobe try          tries to grab the keyboard and the pointer once and
//                          prints what the server said, e.g.
//                          "keyboard AlreadyGrabbed pointer AlreadyGrabbed"
//   grabprobe hold SECONDS holds the keyboard that long, then lets it go
//   grabprobe cover SECONDS
//                          maps a white window over the whole screen that no
//                          window manager handles (override-redirect), as a
//                          program's own screen saver or menu would, keeps it
//                          that long and prints "covered" once it is mapped
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const char *StatusName(int status)
{
    switch (status) {
    case XCB_GRAB_STATUS_SUCCESS:
        return "Success";
    case XCB_GRAB_STATUS_ALREADY_GRABBED:
        return "AlreadyGrabbed";
    case XCB_GRAB_STATUS_INVALID_TIME:
        return "InvalidTime";
    case XCB_GRAB_STATUS_NOT_VIEWABLE:
        return "NotViewable";
    case XCB_GRAB_STATUS_FROZEN:
        return "Frozen";
    default:
        return "NoReply";
    }
}

int GrabKeyboard(xcb_connection_t *connection, xcb_window_t root)
{
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const int status = reply ? reply->status : -1;
    std::free(reply);
    return status;
}

int GrabPointer(xcb_connection_t *connection, xcb_window_t root)
{
    xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    const int status = reply ? reply->status : -1;
    std::free(reply);
    return status;
}

// Override-redirect, white, the size of the screen; mapped on top of the
// stack, as a newly mapped window is.
int Cover(xcb_connection_t *connection, const xcb_screen_t &screen, unsigned seconds)
{
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen.white_pixel, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, 0, 0, screen.width_in_pixels,
                      screen.height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_get_input_focus_reply_t *sync = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    std::free(sync);
    std::printf("covered\n");
    std::fflush(stdout);
    ::sleep(seconds);
    xcb_disconnect(connection);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "grabprobe: no X server\n");
        return 2;
    }
    const xcb_screen_t &screen = *xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = screen.root;
    if (argc == 2 && std::strcmp(argv[1], "try") == 0) {
        const int keyboard = GrabKeyboard(connection, root);
        const int pointer = GrabPointer(connection, root);
        std::printf("keyboard %s pointer %s\n", StatusName(keyboard), StatusName(pointer));
        xcb_disconnect(connection);  // lets go of whatever it got
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) {
        const int keyboard = GrabKeyboard(connection, root);
        std::printf("keyboard %s\n", StatusName(keyboard));
        std::fflush(stdout);
        if (keyboard != XCB_GRAB_STATUS_SUCCESS)
            return 1;
        ::sleep(static_cast<unsigned>(std::atoi(argv[2])));
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_disconnect(connection);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "cover") == 0)
        return Cover(connection, screen, static_cast<unsigned>(std::atoi(argv[2])));
    std::fprintf(stderr, "usage: grabprobe try | grabprobe hold SECONDS | grabprobe cover SECONDS\n");
    return 2;
}
