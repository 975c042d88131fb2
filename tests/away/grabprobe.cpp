// Another program on the test's X server, asking for the keyboard.
//   grabprobe try          tries to grab the keyboard and the pointer once and
//                          prints what the server said, e.g.
//                          "keyboard AlreadyGrabbed pointer AlreadyGrabbed"
//   grabprobe hold SECONDS holds the keyboard that long, then lets it go
#include <xcb/xcb.h>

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

} // namespace

int main(int argc, char **argv)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "grabprobe: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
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
    std::fprintf(stderr, "usage: grabprobe try | grabprobe hold SECONDS\n");
    return 2;
}
