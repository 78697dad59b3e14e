#pragma once

#include "MissingTool.h"
#include "PrivateBus.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class WaylandPointer;

// A Wayland desktop of the test's own: a headless compositor with XWayland,
// its own runtime folder and session bus, real pointer input through the
// compositor's own input path, and clients that report the clicks they get.
// Every process is a child of the test, stopped by its PID.
//
//   WaylandSession session;
//   if (const QString missing = WaylandSession::missing(WaylandSession::Compositor::sway); !missing.isEmpty())
//       VELBO_MISSING_TOOL(qPrintable(missing));
//   QVERIFY2(session.start(WaylandSession::Compositor::sway, {1440, 900}), qPrintable(session.failure()));
//   auto target = session.launchClickTarget();          // a native window over the whole screen
//   QVERIFY2(target, qPrintable(session.failure()));
//   session.click({300, 200});
//   QTRY_COMPARE(target->presses().size(), 1);
//   // An application as the session runs it: DISPLAY is XWayland's.
//   process.setProcessEnvironment(session.clientEnvironment(baseEnvironment));
class WaylandSession
{
public:
    enum class Compositor { sway, mutter, kwin, gnome };

    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    static QString name(Compositor compositor);
    // Why the compositor cannot run here (a program missing), empty when it can.
    static QString missing(Compositor compositor);

    // Starts the compositor with one output of `size` and XWayland, and the
    // pointer device; false (with failure() telling why) when any part does
    // not come up.
    bool start(Compositor compositor, QSize size);
    void stop();
    bool isRunning() const;
    Compositor compositor() const { return m_compositor; }
    const QString &failure() const { return m_failure; }

    // The Wayland socket's absolute path, XWayland's ":N", the bus's address.
    const QString &waylandDisplay() const { return m_waylandDisplay; }
    const QByteArray &xDisplay() const { return m_xDisplay; }
    QString busAddress() const { return m_bus.address(); }
    // The compositor's process id, for waits that follow its work.
    qint64 processId() const;

    // `base` as a client of this session sees it: the Wayland socket, the X
    // display, the session bus, a runtime folder of the clients' own, and the
    // session type a desktop sets.
    QProcessEnvironment
    clientEnvironment(const QProcessEnvironment &base = QProcessEnvironment::systemEnvironment()) const;
    // Starts a client; `readyLine`, when given, is awaited on its standard
    // output. Null when it does not start.
    std::unique_ptr<QProcess> launch(const QString &program, const QStringList &arguments,
                                     const QByteArray &readyLine = {});

    // Real pointer input: the pointer to `at` (compositor pixels from the top
    // left), a button (a Linux input code) down or up. Each returns once the
    // compositor has taken it; false when the device is gone.
    static constexpr quint32 leftButton = 0x110;
    static constexpr quint32 rightButton = 0x111;
    bool moveTo(QPoint at);
    bool press(quint32 button = leftButton);
    bool release(quint32 button = leftButton);
    bool click(QPoint at, quint32 button = leftButton);

    // A native Wayland client maximised over the output (velbo-clicktarget),
    // which reports every button press it gets.
    class ClickTarget
    {
    public:
        ~ClickTarget();
        ClickTarget(const ClickTarget &) = delete;
        ClickTarget &operator=(const ClickTarget &) = delete;
        // The presses so far, each where it came in the window.
        QList<QPoint> presses();

    private:
        friend class WaylandSession;
        ClickTarget() = default;
        std::unique_ptr<QProcess> m_process;
        QByteArray m_output;
    };
    // Null when it does not start; failure() tells why. Returned once its
    // window takes clicks: a click at `probe` reached it.
    std::unique_ptr<ClickTarget> launchClickTarget(QPoint probe = {200, 200});

    // A picture of the output as the user sees it (sway, KWin, GNOME Shell);
    // null otherwise.
    QImage screenshot();
    // Pixels of `area` that differ between two pictures of the output,
    // leaving out those `leaveOut` (when given) draws anything on.
    static qsizetype changedPixels(const QImage &before, const QImage &after, const QRect &area,
                                   const QImage &leaveOut = {});

    // Terminates by PID, then kills after a grace period.
    static void stopProcess(QProcess &process);

    // sway only. X windows tile as on a user's desktop when `tiles`; by
    // default the session floats them, so a test's windows stand where they
    // ask. Takes effect at the next start().
    void setTilesXWindows(bool tiles) { m_tilesXWindows = tiles; }
    // sway's tree of containers (swaymsg -t get_tree); empty when it does
    // not answer or the compositor is another.
    QJsonObject swayTree() const;
    // The application windows in sway's tree: where sway shows them.
    struct SwayWindow
    {
        qint64 pid = 0;
        QString title;
        // Its container on the output, and the window's own size in it.
        QRect rect;
        QSize content;
        bool floating = false;
    };
    QList<SwayWindow> swayWindows() const;
    // A native Wayland window titled `title` that takes the place the
    // compositor gives it (tiled under sway); null when it does not start.
    std::unique_ptr<QProcess> launchWindow(const QString &title);
    // waybar along the bottom edge, `height` pixels, with its tray alone at
    // the right end, on `background`; returned once it watches for tray
    // items. Null (failure() tells why) when it does not come up.
    std::unique_ptr<QProcess> launchTrayBar(int height, QColor background);

    // KWin only: Plasma's shell as its desktop lays itself out the first
    // time, a desktop and one panel along the bottom edge with the
    // application launcher at its left end (its tooltips off, so that only
    // a click opens anything). Returned once the panel stands and its
    // launcher has opened its menu on a click and closed it again.
    class PlasmaShell
    {
    public:
        ~PlasmaShell();
        PlasmaShell(const PlasmaShell &) = delete;
        PlasmaShell &operator=(const PlasmaShell &) = delete;
        // The panel on the output, and where its launcher takes a click.
        QRect panel() const { return m_panel; }
        QPoint launcher() const;
        // The output as the shell showed it with nothing open.
        const QImage &desktop() const { return m_desktop; }
        // Whether `picture` of the output shows a menu or popup over the
        // desktop (as `desktop` shows it, else as it was at the start),
        // leaving out what `leaveOut` draws on.
        bool showsPopup(const QImage &picture, const QImage &leaveOut = {}, const QImage &desktop = {}) const;
        // Whether the shell still runs; when not, how it ended and the end of
        // its log.
        bool isRunning() const;
        QString howItEnded() const;

    private:
        friend class WaylandSession;
        PlasmaShell() = default;
        std::unique_ptr<QProcess> m_activities;
        std::unique_ptr<QProcess> m_shell;
        QRect m_panel;
        QImage m_desktop;
        QString m_log;
    };
    // Why Plasma's shell cannot run here, empty when it can.
    static QString missingPlasmaShell();
    // Clicks at `at` until `done` holds (false when it never does): a click
    // may come before its target takes clicks, or while the last one still
    // takes effect, so each try waits longer.
    bool clickUntil(QPoint at, const std::function<bool()> &done, int timeoutMs);
    // Null (failure() tells why) when it does not come up.
    std::unique_ptr<PlasmaShell> launchPlasmaShell();

private:
    bool fail(const QString &why);
    QImage kwinScreenshot();
    QImage gnomeShellScreenshot();
    // XWayland's root's _NET_WORKAREA; null when it has none.
    QRect workArea() const;
    bool startSway(QSize size);
    bool startMutter(QSize size);
    bool startKWin(QSize size);
    bool startGnomeShell(QSize size);
    // Closes the overview GNOME Shell opens at its start.
    bool closeOverview();
    // Pointer input through mutter's remote desktop session.
    bool useRemoteDesktopPointer(QSize size);
    bool awaitXDisplay();
    bool makeFolders();
    QProcessEnvironment compositorEnvironment() const;
    // Waits for the file the compositor's first command writes; its lines.
    bool awaitSessionFile(const QString &path, QStringList &lines);
    std::unique_ptr<QProcess> startCompositorProcess(const QString &program, const QStringList &arguments,
                                                     const QProcessEnvironment &environment, bool unprivileged);
    QString compositorLog() const;

    Compositor m_compositor = Compositor::sway;
    QString m_failure;
    QTemporaryDir m_dir;
    PrivateBus m_bus;
    // GNOME Shell's system bus.
    PrivateBus m_systemBus;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<WaylandPointer> m_pointer;
    QString m_waylandDisplay;
    QByteArray m_xDisplay;
    QString m_xAuthority;
    QString m_swaySocket;
    QSize m_size;
    bool m_tilesXWindows = false;
};

// Skips (or, with CI=true, fails) when the compositor cannot run here.
#define VELBO_REQUIRE_COMPOSITOR(compositor)                                                                           \
    do {                                                                                                               \
        if (const QString missing = WaylandSession::missing(compositor); !missing.isEmpty())                           \
            VELBO_MISSING_TOOL(qPrintable(missing));                                                                   \
    } while (false)
