/*
 * Broadcasts on the X root window that the launch with a given startup id is over. createNative
 * picks the sender: one on Qt's own X connection, or one that does nothing where there is none. On
 * complete, removeMessage turns the id into a terminated text cut into pieces, and each goes out
 * in order as one client message, the first under the begin atom and the others under the
 * continuing one.
 */
#include "LaunchFeedback.h"

#include "XcbReply.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// The bytes a format 8 client message holds; removeMessage cuts to this size, so the copy in
// complete cannot overrun the event.
constexpr qsizetype piece = 20;

class NoFeedback final : public LaunchFeedback
{
public:
    void complete(const QByteArray &) override {}
};

class X11LaunchFeedback final : public LaunchFeedback
{
public:
    explicit X11LaunchFeedback(xcb_connection_t *connection)
        : m_connection(connection)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Each lookup waits for the server's reply; a failed one leaves XCB_NONE, and complete
        // then sends nothing.
        m_begin = atom("_NET_STARTUP_INFO_BEGIN");
        m_more = atom("_NET_STARTUP_INFO");
    }

    ~X11LaunchFeedback() override
    {
        if (m_window != XCB_NONE)
            xcb_destroy_window(m_connection, m_window);
    }

    void complete(const QByteArray &startupId) override
    {
        if (startupId.isEmpty() || m_begin == XCB_NONE || m_more == XCB_NONE)
            return;
        // The pieces of one message share a window of the sender's own.
        if (m_window == XCB_NONE) {
            // Made at the first message and kept for later ones; it is never mapped, since only
            // its id is needed.
            m_window = xcb_generate_id(m_connection);
            const uint32_t overrideRedirect = 1;
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, -100, -100, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                              &overrideRedirect);
        }
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = m_window;
        event.type = m_begin;
        for (const QByteArray &part : removeMessage(startupId)) {
            // The event is reused, so a shorter last piece would otherwise carry bytes of the one
            // before.
            std::memset(event.data.data8, 0, piece);
            std::memcpy(event.data.data8, part.constData(), size_t(part.size()));
            xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char *>(&event));
            event.type = m_more;
        }
        // xcb buffers requests; unflushed, the message could wait for unrelated traffic.
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        X11::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    }

    // Borrowed from Qt and never closed here, so it must outlive this object.
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_begin = XCB_NONE;
    xcb_atom_t m_more = XCB_NONE;
};

} // namespace

QList<QByteArray> LaunchFeedback::removeMessage(const QByteArray &startupId)
{
    // The id quoted as the protocol reads a value: in double quotes, with
    // quotes and backslashes escaped.
    QByteArray text = "remove: ID=\"";
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    text += "\"";
    // The terminator counts towards the pieces: a plain id of 6 characters makes 20 bytes and one
    // piece, one of 7 makes 21, and the second piece is the terminator alone.
    text += '\0';
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < text.size(); at += piece)
        pieces.append(text.mid(at, piece));
    return pieces;
}

std::unique_ptr<LaunchFeedback> LaunchFeedback::createNative()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return std::make_unique<NoFeedback>();
    return std::make_unique<X11LaunchFeedback>(x11->connection());
}
