/*
 * Opens an X connection and finds its default screen's root window, handing both over in a
 * Connection that disconnects when destroyed.
 */
#include "X11Connection.h"

#include <xcb/xcb.h>

namespace X11 {

uint32_t rootOf(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // With two screens, number 1 takes one step and leaves rem at 1, a valid screen; number 2 runs
    // rem down to 0, giving XCB_NONE.
    for (int i = 0; it.rem > 0 && i < screenNumber; ++i)
        xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : uint32_t(XCB_NONE);
}

void Connection::Disconnect::operator()(xcb_connection_t *connection) const
{
    xcb_disconnect(connection);
}

Connection Connection::open(const QByteArray &displayName)
{
    Connection out;
    int screenNumber = 0;
    xcb_connection_t *connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // A failed connection is still an object to free.
        xcb_disconnect(connection);
        return out;
    }
    out.m_connection.reset(connection);
    out.m_screenNumber = screenNumber;
    out.m_root = rootOf(connection, screenNumber);
    return out;
}

} // namespace X11
