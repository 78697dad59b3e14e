// A stand-in panel for the X11 tests: maps one window and keeps it until
// terminated.
//
//   velbo-dockpanel dock X WIDTH HEIGHT   a dock-type window WIDTH × HEIGHT at
//                                          x = X on the bottom edge of the root
//                                          window, reserving HEIGHT there
//   velbo-dockpanel launcher X WIDTH HEIGHT
//                                          the same without reserving anything,
//                                          as a launcher dock
//   velbo-dockpanel normal CLASS           an ordinary window of WM_CLASS CLASS
//
// Prints "mapped" once the window is on the server, then reads commands on
// its standard input, one a line, and prints "done" once each is on the
// server:
//
//   move X WIDTH HEIGHT   moves and resizes it onto the bottom edge, and
//                         reserves the new height there (not a launcher)
//   place X Y             moves it to X, Y (top-down root pixels), anywhere,
//                         reserving what it did
//   hide, show            unmaps it, maps it again
//   dock                  gives it the dock type, as it stands

#include <xcb/xcb.h>

#include <poll.h>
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

// A launcher reserves nothing.
bool reserves = true;

void setStruts(xcb_connection_t *c, xcb_window_t w, int x, int width, int height)
{
    if (!reserves)
        return;
    static const xcb_atom_t partial = intern(c, "_NET_WM_STRUT_PARTIAL");
    static const xcb_atom_t strut = intern(c, "_NET_WM_STRUT");
    const uint32_t first = uint32_t(x), last = uint32_t(x + width - 1);
    setCardinals(c, w, partial, XCB_ATOM_CARDINAL, {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, first, last});
    setCardinals(c, w, strut, XCB_ATOM_CARDINAL, {0, 0, 0, uint32_t(height)});
}

// Waits until the server has handled every request sent so far.
void sync(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Runs one command line; false for one it does not know.
bool command(xcb_connection_t *c, const xcb_screen_t *screen, xcb_window_t w, const std::string &line)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (line == "dock") {
        setCardinals(c, w, intern(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {intern(c, "_NET_WM_WINDOW_TYPE_DOCK")});
    } else if (std::sscanf(line.c_str(), "move %d %d %d", &x, &width, &height) == 3 && width > 0 && height > 0) {
        const uint32_t geometry[] = {uint32_t(x), uint32_t(screen->height_in_pixels - height), uint32_t(width),
                                     uint32_t(height)};
        xcb_configure_window(
            c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            geometry);
        setStruts(c, w, x, width, height);
    } else if (std::sscanf(line.c_str(), "place %d %d", &x, &y) == 2) {
        const int32_t position[] = {x, y};
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    } else if (line == "hide") {
        xcb_unmap_window(c, w);
    } else if (line == "show") {
        xcb_map_window(c, w);
    } else {
        return false;
    }
    sync(c);
    std::puts("done");
    std::fflush(stdout);
    return true;
}

int usage()
{
    std::fputs("usage: velbo-dockpanel dock|launcher X WIDTH HEIGHT | normal CLASS\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    reserves = mode != "launcher";
    const bool dock = mode == "dock" || mode == "launcher";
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
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wmClass.size()),
                        wmClass.data());

    const xcb_atom_t type = intern(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t typeValue = intern(c, dock ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_NORMAL");
    setCardinals(c, w, type, XCB_ATOM_ATOM, {typeValue});
    setCardinals(c, w, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, {uint32_t(getpid())});
    if (dock)
        setStruts(c, w, x, width, height);

    xcb_map_window(c, w);
    xcb_flush(c);
    // The map request is on the server once a round trip returns; a window
    // manager may still be busy with it.
    sync(c);
    std::puts("mapped");
    std::fflush(stdout);

    // Until terminated, or until the display goes: the server's events are
    // read and dropped, a dock's commands carried out.
    bool reading = true;
    std::string pending;
    for (;;) {
        pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, short(reading ? POLLIN : 0), 0}};
        if (poll(fds, reading ? 2 : 1, -1) < 0)
            continue;
        while (xcb_generic_event_t *event = xcb_poll_for_event(c))
            std::free(event);
        if (xcb_connection_has_error(c))
            break;
        if (reading && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                reading = false; // no more commands; the window stays
                continue;
            }
            pending.append(buffer, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                if (!command(c, screen, w, pending.substr(0, end)))
                    std::fprintf(stderr, "velbo-dockpanel: unknown command %s\n", pending.substr(0, end).c_str());
            }
        }
    }
    xcb_disconnect(c);
    return 0;
}
