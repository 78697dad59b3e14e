// A stand-in panel for the X11 tests: maps one window and keeps it until
// terminated.
//
//   velbo-dockpanel dock X WIDTH HEIGHT   a dock-type window WIDTH × HEIGHT at
//                                          x = X on the bottom edge of the root
//                                          window, reserving HEIGHT there
//   velbo-dockpanel normal CLASS           an ordinary window of WM_CLASS CLASS
//
// Prints "mapped" once the window is on the server.

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

void setCardinals(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<uint32_t> &values)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32, uint32_t(values.size()), values.data());
}

int usage()
{
    std::fputs("usage: velbo-dockpanel dock X WIDTH HEIGHT | normal CLASS\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    const bool dock = mode == "dock";
    if ((dock && argc != 5) || (!dock && (mode != "normal" || argc != 3)))
        return usage();

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("velbo-dockpanel: cannot open the display\n", stderr);
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    int x = 100, y = 100, width = 200, height = 100;
    if (dock) {
        x = std::atoi(argv[2]);
        width = std::atoi(argv[3]);
        height = std::atoi(argv[4]);
        y = screen->height_in_pixels - height;
        if (width < 1 || height < 1)
            return usage();
    }

    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(x), int16_t(y), uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    // WM_NORMAL_HINTS with a user-given position and size, so that a window
    // manager leaves the window where it is.
    std::vector<uint32_t> hints(18, 0);
    hints[0] = 1 | 2; // USPosition | USSize
    hints[1] = uint32_t(x);
    hints[2] = uint32_t(y);
    hints[3] = uint32_t(width);
    hints[4] = uint32_t(height);
    setCardinals(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, hints);

    const std::string cls = dock ? std::string("velbo-dockpanel") : std::string(argv[2]);
    const std::string wmClass = cls + '\0' + cls + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());

    const xcb_atom_t type = intern(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t typeValue = intern(c, dock ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_NORMAL");
    setCardinals(c, w, type, XCB_ATOM_ATOM, {typeValue});
    setCardinals(c, w, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, {uint32_t(getpid())});
    if (dock) {
        const uint32_t first = uint32_t(x), last = uint32_t(x + width - 1);
        setCardinals(c, w, intern(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                     {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, first, last});
        setCardinals(c, w, intern(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, {0, 0, 0, uint32_t(height)});
    }

    xcb_map_window(c, w);
    xcb_flush(c);
    // The map request is on the server once a round trip returns; a window
    // manager may still be busy with it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::puts("mapped");
    std::fflush(stdout);

    while (xcb_generic_event_t *event = xcb_wait_for_event(c))
        std::free(event);
    xcb_disconnect(c);
    return 0;
}
