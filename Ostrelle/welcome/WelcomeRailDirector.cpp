/*
 * Plays a tram's visit as a set of one-shot timers: arrive rolls it in and opens the doors frame
 * by frame, leave shuts them, rolls it out and then calls arrive for the next step. Both take a
 * new order number, which puts the callbacks of the previous order out of action. Movement is not
 * stepped by timers: m_motion holds the ends, start and duration, and xAt works out the position
 * from the clock.
 */
#include "WelcomeRailDirector.h"

#include "TramArt.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using std::chrono::milliseconds;

constexpr double firstArrival = 0.3;
constexpr double rollInSeconds = 2.4;
constexpr TimingCurve rollIn{0.15, 0.75, 0.3, 1.0};
// Counted from the start of the roll-in, which takes 2.4 s. The first opening frame comes one
// openStep later, at 2.61 s, so the tram has then stood for 0.21 s.
constexpr double doorsOpenAfter = 2.5;
constexpr double openStep = 0.11;
constexpr double closeStep = 0.07;
constexpr double rollOutAfterShut = 0.1;
constexpr double rollOutSeconds = 1.1;
constexpr TimingCurve rollOut{0.6, 0, 0.9, 0.6};
// Longer than the roll-out's 1.1 s, because arrive clears the pictures and would otherwise make
// the tram vanish on its way out.
constexpr double nextOrderAfterRollOut = 1.15;
constexpr double nextArrivalDelay = 0.05;

milliseconds toMs(double seconds)
{
    // Rounding keeps a product that lands just under a whole millisecond from losing one.
    return milliseconds(std::llround(seconds * 1000));
}

} // namespace

const std::array<std::optional<WelcomeRailDirector::Visitor>, 4> &WelcomeRailDirector::visitors()
{
    static const std::array<std::optional<Visitor>, 4> list{
        Visitor{QStringLiteral("tram_skoda_15t_yellow"), QStringLiteral("22"), QStringLiteral("Bílá Hora"),
                QStringLiteral("9367")},
        Visitor{QStringLiteral("tram_tatra_t3_classic"), QStringLiteral("17"), QStringLiteral("Vozovna Kobylisy"),
                QStringLiteral("7001")},
        std::nullopt,
        Visitor{QStringLiteral("tram_lubricating_5572"), QString(), QString(), QStringLiteral("5572")},
    };
    return list;
}

QImage WelcomeRailDirector::drawPicture(const Visitor &visitor, double doors)
{
    return TramArt::image(visitor.family, visitor.line, visitor.headsign, visitor.fleet, doors, true, pictureScale,
                          std::nullopt);
}

WelcomeRailDirector::WelcomeRailDirector(Clock &clock, bool animates, PictureSource pictures, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_animates(animates)
    , m_pictures(std::move(pictures))
{
}

WelcomeRailDirector::~WelcomeRailDirector()
{
    close();
}

void WelcomeRailDirector::close()
{
    ++m_orders;
    m_timers.clear();
}

void WelcomeRailDirector::appear(int step)
{
    arrive(step, firstArrival);
}

void WelcomeRailDirector::setStep(int step)
{
    leave(step);
}

void WelcomeRailDirector::arrive(int step, double delay)
{
    const int token = ++m_orders;
    const auto &list = visitors();
    // Steps outside the list take the nearest entry: -1 gives the first, 7 the last.
    const auto &visitor = list[std::clamp<int>(step, 0, int(list.size()) - 1)];
    if (!visitor) {
        m_frames.clear();
        Q_EMIT changed();
        return;
    }
    m_family = visitor->family;
    m_frames.clear();
    m_undrawn = *visitor;

    if (!m_animates) {
        drawFrames();
        jumpTo(standX);
        // The last picture has the doors widest open: five pictures give frame 4. With none this
        // is -1, which currentPicture treats as nothing to show.
        m_doorFrame = int(m_frames.size()) - 1;
        Q_EMIT changed();
        return;
    }
    m_doorFrame = 0;
    jumpTo(startX);
    // Off the edge nothing of the tram shows: its pictures are drawn as it
    // sets off, which keeps them out of the window's first frames (and out of
    // the application's start-up, where the onboarding opens at once).
    after(delay, token, [this] {
        // Drawing comes before moveTo, which reads the clock, so slow drawing delays the start
        // instead of skipping the first part of the roll-in.
        drawFrames();
        moveTo(standX, rollInSeconds, rollIn);
    });
    for (int k = 1; k < TramArt::doorFrames; ++k) {
        // With the first arrival's delay of 0.3 s, frame 1 shows at 2.91 s and frame 2 at 3.02 s.
        after(delay + doorsOpenAfter + k * openStep, token, [this, k] {
            if (k >= m_frames.size())
                return; // fewer pictures: the last one stays
            m_doorFrame = k;
            Q_EMIT changed();
        });
    }
    Q_EMIT changed();
}

void WelcomeRailDirector::drawFrames()
{
    if (!m_undrawn)
        return;
    // Emptying m_undrawn as it is read makes a second call return early, so a visitor is drawn
    // once whether the roll-in or leave comes first.
    const Visitor visitor = *std::exchange(m_undrawn, std::nullopt);
    for (int i = 0; i < TramArt::doorFrames; ++i) {
        QImage picture = m_pictures ? m_pictures(visitor, i * 0.25) : QImage();
        if (!picture.isNull())
            m_frames.append(std::move(picture));
    }
}

void WelcomeRailDirector::leave(int nextStep)
{
    // A tram still waiting off the edge crosses on its pictures.
    drawFrames();
    if (!m_animates || m_frames.isEmpty()) {
        arrive(nextStep, 0);
        return;
    }
    const int token = ++m_orders;
    // Closing starts from the frame showing now, so half-open doors shut from where they are. For
    // m = 2, frame 1 shows at 0.07 s and frame 0 at 0.14 s, the roll-out starts at 0.24 s and the
    // next order comes at 1.39 s.
    const int m = m_doorFrame;
    for (int j = 0; j < m; ++j) {
        after((j + 1) * closeStep, token, [this, m, j] {
            m_doorFrame = m - 1 - j;
            Q_EMIT changed();
        });
    }
    const double t = std::max(m, 0) * closeStep + rollOutAfterShut;
    after(t, token, [this] { moveTo(exitX, rollOutSeconds, rollOut); });
    after(t + nextOrderAfterRollOut, token, [this, nextStep] { arrive(nextStep, nextArrivalDelay); });
}

void WelcomeRailDirector::after(double seconds, int token, std::function<void()> action)
{
    // Fired handles stay until the next order prunes them.
    std::erase_if(m_timers, [](const auto &timer) { return !timer->isActive(); });
    m_timers.push_back(m_clock.singleShot(toMs(seconds), [this, token, action = std::move(action)] {
        if (m_orders == token)
            action();
    }));
}

void WelcomeRailDirector::jumpTo(double x)
{
    // A duration of zero makes xAt return the target at once and isMoving answer false.
    m_motion = Motion{x, x, m_clock.monotonic(), milliseconds(0), TimingCurve::linear()};
}

void WelcomeRailDirector::moveTo(double x, double seconds, TimingCurve curve)
{
    const milliseconds now = m_clock.monotonic();
    // Starting from the present position lets a tram interrupted during its roll-in turn to the
    // exit without a jump.
    m_motion = Motion{xAt(now), x, now, toMs(seconds), curve};
    Q_EMIT changed();
}

double WelcomeRailDirector::xAt(milliseconds when) const
{
    // This also keeps a zero duration out of the division below. On the way from 800 to 0, a curve
    // value of 0.75 gives 800 - 800 * 0.75 = 200.
    if (m_motion.duration.count() <= 0 || when >= m_motion.start + m_motion.duration)
        return m_motion.to;
    const double t = double((when - m_motion.start).count()) / double(m_motion.duration.count());
    return m_motion.from + (m_motion.to - m_motion.from) * m_motion.curve.valueAt(t);
}

double WelcomeRailDirector::x() const
{
    return xAt(m_clock.monotonic());
}

bool WelcomeRailDirector::isMoving() const
{
    return m_motion.duration.count() > 0 && m_clock.monotonic() < m_motion.start + m_motion.duration;
}

std::optional<QImage> WelcomeRailDirector::currentPicture() const
{
    // Also covers the time before the pictures are drawn, when the list is empty.
    if (m_doorFrame < 0 || m_doorFrame >= m_frames.size())
        return std::nullopt;
    return m_frames.at(m_doorFrame);
}

QSizeF WelcomeRailDirector::shownSize() const
{
    // No family is set until the first visitor arrives; a fixed one supplies the size until then.
    const QSizeF size = TramArt::size(m_family.isEmpty() ? QStringLiteral("tram_skoda_15t_yellow") : m_family);
    return size * shownScale;
}
