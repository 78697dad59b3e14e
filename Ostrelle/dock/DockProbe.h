#pragma once

#include "DesktopInfo.h"

#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

// Samples the panel once a second on a thread of its own, so that the
// window-system round trips never hold up the main thread, and announces on
// the main thread when the panel appeared, disappeared, moved or changed
// size. The geometry and the overlay's clock read the last sample.
//
// A dock that reserves no band counts once it has shown with the pointer
// elsewhere, at the first sample or in two samples in a row, and from then
// on for as long as it shows. A panel that hides whenever the pointer leaves
// it shows only under the pointer, and for a moment after: the board stays
// where it is instead of jumping onto it each time it shows.
//
// A dock that draws far less than its window and zooms its launchers under
// the pointer takes input on the zoomed ones too: its shelf seems to grow
// while the pointer is over it. A shelf that rose and grew around the one
// before, on the same bottom, counts once it has been seen with the pointer
// off it in two samples in a row; until then the shelf as it was stands, and
// the board and the vehicles keep their place.
//
// One probe serves the process; the shell makes it and hands it to whoever
// reads it. Give it a desktop source of its own (its own display connection):
// the source is used from the sampling thread and from any caller of sample().
class DockProbe : public QObject
{
    Q_OBJECT

public:
    struct Sample
    {
        // A panel is on screen. Before the first sample: assumed so.
        bool showing = true;
        // The panel at the bottom of the dock's screen, in desktop points;
        // none for a dock without a band that does not count yet.
        std::optional<QRectF> frame;

        bool operator==(const Sample &) const = default;
    };

    explicit DockProbe(std::unique_ptr<DesktopInfo> desktop,
                       std::chrono::milliseconds interval = std::chrono::seconds(1), QObject *parent = nullptr);
    ~DockProbe() override;

    // Starts sampling every interval, the first one interval from now. A
    // second call does nothing.
    void start();

    // Takes one sample now, on the calling thread. When it differs from the
    // previous one, changed() follows on this object's thread. The first
    // sample ever stored is never a change.
    void sample();

    bool sampled() const;
    // The last sample as stored; the start values before any.
    Sample last() const;
    // The last sample, taking the first one on the spot when none exists.
    Sample current();
    // The screens as the last sample read them (taking the first sample on
    // the spot when none exists): the main thread lays out from these
    // instead of asking the display server again.
    QList<DesktopInfo::Screen> screens();

    const DesktopInfo &desktop() const { return *m_desktop; }

Q_SIGNALS:
    // Emitted on this object's (the main) thread, after the sample that
    // caused it is stored, so a handler reads the new values.
    void changed();

private:
    // A dock standing on the bottom edge without a band, over the samples.
    struct Standing
    {
        quint32 window = 0;
        // Samples in a row that found the pointer off it.
        int pointerAway = 0;
        bool counts = false;
    };

    // A dock's shelf, drawn far smaller than its window, over the samples.
    struct Shelf
    {
        quint32 window = 0;
        // The shelf that counts.
        QRectF resting;
        // Samples in a row that found it grown with the pointer off it.
        int grownAway = 0;
    };

    // Whether `dock` counts now; under m_lock.
    bool counts(const DesktopInfo::DockWindow &dock, const std::optional<QPointF> &pointer);
    // The shelf that counts, given the one `window` shows now; under m_lock.
    QRectF shelf(quint32 window, const QRectF &shown, const std::optional<QPointF> &pointer);

    const std::unique_ptr<DesktopInfo> m_desktop;
    const std::chrono::milliseconds m_interval;

    mutable QMutex m_lock;
    bool m_sampled = false;
    Sample m_last;
    QList<DesktopInfo::Screen> m_screens;
    std::optional<Standing> m_standing;
    std::optional<Shelf> m_shelf;

    QThread m_thread;
    bool m_started = false;
};
