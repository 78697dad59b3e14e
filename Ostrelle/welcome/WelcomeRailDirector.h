#pragma once

#include "Clock.h"
#include "TimingCurve.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the onboarding's rail does: for each step a tram rolls in from the
// right, stops and opens its doors; a change of step shuts them, rolls it out
// to the left and orders the next step's tram. Every timed callback carries
// the order token current when it was scheduled and acts only while that
// token is still the latest, so a quick run of step changes leaves only the
// last tram. The clock is injected; the widget only paints what this holds.
class WelcomeRailDirector : public QObject
{
    Q_OBJECT

public:
    struct Visitor
    {
        QString family;
        QString line;
        QString headsign;
        QString fleet;
    };

    // One tram per step; step 2 has none.
    static const std::array<std::optional<Visitor>, 4> &visitors();

    // Points of picture per metre are 1.3 times the family table's scale-1
    // points; the pictures are drawn at 2.6, two pixels per shown point.
    static constexpr double pictureScale = 2.6;
    static constexpr double shownScale = 1.3;
    static constexpr double stripHeight = 90.948;
    static constexpr double trackTop = 88.948;
    static constexpr double trackHeight = 2;
    static constexpr double pictureOffset = 32;
    static constexpr double startX = 800;
    static constexpr double standX = 0;
    static constexpr double exitX = -920;

    // A door picture of a visitor, doors from 0 (closed) to 1 (open); a null
    // image is left out of the frames.
    using PictureSource = std::function<QImage(const Visitor &visitor, double doors)>;
    // The family table's picture, facing left, at pictureScale.
    static QImage drawPicture(const Visitor &visitor, double doors);

    WelcomeRailDirector(Clock &clock, bool animates, PictureSource pictures = drawPicture, QObject *parent = nullptr);
    ~WelcomeRailDirector() override;

    // The strip came on screen: the step's tram arrives after 0.3 s; its
    // pictures are drawn then.
    void appear(int step);
    // The onboarding moved to another step.
    void setStep(int step);
    // The view goes: no pending callback acts any more.
    void close();

    bool animates() const { return m_animates; }
    const QList<QImage> &frames() const { return m_frames; }
    const QString &family() const { return m_family; }
    int doorFrame() const { return m_doorFrame; }
    int orders() const { return m_orders; }
    // The picture's horizontal position now (its left edge is at x + 32 pt).
    double x() const;
    // Whether the tram is moving now, so the widget needs frames.
    bool isMoving() const;
    // The picture, when one shows.
    std::optional<QImage> currentPicture() const;
    // The shown size of the picture in points.
    QSizeF shownSize() const;

Q_SIGNALS:
    // Pictures, door frame or a movement changed.
    void changed();

private:
    struct Motion
    {
        double from = startX;
        double to = startX;
        std::chrono::milliseconds start{0};
        std::chrono::milliseconds duration{0};
        TimingCurve curve = TimingCurve::linear();
    };

    void arrive(int step, double delay);
    void leave(int nextStep);
    // The pictures of the tram that arrived last, unless drawn already.
    void drawFrames();
    // Runs `action` after `seconds` while `token` is still the latest order.
    void after(double seconds, int token, std::function<void()> action);
    void jumpTo(double x);
    void moveTo(double x, double seconds, TimingCurve curve);
    double xAt(std::chrono::milliseconds when) const;

    Clock &m_clock;
    bool m_animates;
    PictureSource m_pictures;
    QList<QImage> m_frames;
    std::optional<Visitor> m_undrawn; // arrived, its pictures not drawn yet
    QString m_family;
    int m_doorFrame = 0;
    int m_orders = 0;
    Motion m_motion;
    // Dropping a handle cancels its callback: none outlives this object.
    std::vector<std::unique_ptr<Clock::Timer>> m_timers;
};
