#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace X11 {

// The root window of a screen of the display; none when it has no such screen.
uint32_t rootOf(xcb_connection_t *connection, int screenNumber);

// A connection of one's own to an X display, beside Qt's: its event selection
// and extension versions leave Qt's alone. Closed when it goes.
class Connection
{
public:
    // Connects to the display named (DISPLAY when empty); an empty connection
    // when no X server answers.
    static Connection open(const QByteArray &displayName = {});

    Connection() = default;

    explicit operator bool() const { return m_connection != nullptr; }
    xcb_connection_t *get() const { return m_connection.get(); }
    int screenNumber() const { return m_screenNumber; }
    // The root window of the display's default screen.
    uint32_t root() const { return m_root; }

private:
    struct Disconnect
    {
        void operator()(xcb_connection_t *connection) const;
    };

    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    int m_screenNumber = 0;
    uint32_t m_root = 0;
};

} // namespace X11
