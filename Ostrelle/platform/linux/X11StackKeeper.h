#pragma once

#include "Clock.h"
#include "WindowShaper.h"
#include "X11Connection.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Keeps one window the window manager does not manage (override-redirect) at
// its place in the stacking order, as the window manager would keep a
// managed one in its layer:
//
// - above windows: over every other managed window, under the panels above
//   those: a panel that shows (also one that pops up over a maximised window)
//   stands over the board and takes its own clicks;
// - full screen: over every managed window, panels included;
// - desktop: over the desktop's own windows, under every other managed one.
//
// Windows of no manager (menus, tooltips) that are above it stay there.
//
// A window manager frames a managed window, and its frame takes the pointer
// wherever the window's input shape would let it through; an unmanaged window
// has no frame. So the overlay stays unmanaged and its stacking is kept here.
//
// Listens on a connection of its own for the root's children being mapped,
// moved and restacked, and for the manager's lists of its clients changing,
// and checks the order only then: nothing runs while the desktop stands
// still. A program that keeps restacking over ours gets no duel: the keeper
// stands back for a pause and looks once more when it ends, whether or not
// anything changed meanwhile.
class X11StackKeeper final
{
public:
    using Level = WindowShaper::Level;

    // Connects to the display named (DISPLAY when empty); null when no X
    // server answers. `clock` times the pauses and must outlive the keeper.
    static std::unique_ptr<X11StackKeeper> connect(const QByteArray &displayName = {}, Clock &clock = Clock::system());
    ~X11StackKeeper();
    X11StackKeeper(const X11StackKeeper &) = delete;
    X11StackKeeper &operator=(const X11StackKeeper &) = delete;

    // Keeps `window` at `level` from now on, and puts it there at once.
    // Several windows may be kept, each at its own level.
    void keep(uint32_t window, Level level);
    // Stops keeping `window`.
    void forget(uint32_t window);

    // Called from the event loop when a compositing manager takes over the
    // screen (a window manager with its own, replaced, starts one).
    void setOnCompositorStart(std::function<void()> f) { m_onCompositorStart = std::move(f); }

private:
    X11StackKeeper(X11::Connection connection, Clock &clock);
    void readEvents();
    // Whether any event read calls for a look at the order.
    bool takeEvents();
    void restack();
    uint32_t atom(const char *name);

    // A window the window manager keeps, and the root's child that holds
    // it: its frame, or itself.
    struct Client
    {
        uint32_t window = 0;
        uint32_t topLevel = 0;
        bool isDesktop = false;
        bool isPanel = false;
    };
    // The shown clients, bottom to top as stacked, ours left out.
    QList<Client> shownClients(const QList<uint32_t> &stack);
    // Where a kept window has to go: over `sibling` (to the bottom when it
    // is none) or under `below`; neither while it stands right.
    struct Placement
    {
        std::optional<uint32_t> sibling;
        std::optional<uint32_t> below;
    };
    Placement placement(uint32_t window, Level level, const QList<uint32_t> &stack, const QList<Client> &shown) const;
    bool isKept(uint32_t window) const;
    void findTopLevels(QList<Client> &clients);

    X11::Connection m_connection;
    Clock &m_clock;
    uint32_t m_root = 0;
    // WM_S<n>: owned while a window manager runs.
    uint32_t m_managerSelection = 0;
    // _NET_CLIENT_LIST and _NET_CLIENT_LIST_STACKING.
    uint32_t m_clientList = 0;
    uint32_t m_clientListStacking = 0;
    // _NET_WM_CM_S<n>, whose new owners XFixes tells of.
    uint32_t m_compositorSelection = 0;
    uint8_t m_xfixesFirstEvent = 0;
    bool m_compositorStarted = false;
    std::function<void()> m_onCompositorStart;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<QByteArray, uint32_t> m_atoms;
    struct Kept
    {
        uint32_t window = 0;
        Level level = Level::aboveWindows;
        // The sibling it was last seen above; none known yet.
        std::optional<uint32_t> above;
    };
    QList<Kept> m_kept;
    // Restacks of the current burst, and when it began (or, once the keeper
    // stands back, when the pause began).
    int m_burst = 0;
    std::chrono::milliseconds m_burstStart{0};
    // The look at the end of a pause, and the pause, which grows while each
    // look starts another burst.
    std::unique_ptr<Clock::Timer> m_lookAgain;
    std::chrono::milliseconds m_pause{0};
    bool m_looking = false;
    bool m_burstFromLook = false;
};
