// Whether another program can take the keyboard now: tries an active keyboard grab on the
// root window, gives it back at once and prints the server's answer ("livre", or the grab
// status: 1 = another client holds the keyboard). Exits 0 only when the keyboard was free.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "keyboard_free: sem conexão com o X\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const int status = reply ? reply->status : -1;
    std::free(reply);
    if (status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
        std::puts("livre");
    } else {
        std::printf("ocupado %d\n", status);
    }
    xcb_disconnect(connection);
    return status == XCB_GRAB_STATUS_SUCCESS ? 0 : 1;
}
