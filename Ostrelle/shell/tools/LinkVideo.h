#pragma once

#include <QImage>
#include <QSizeF>

#include <array>
#include <optional>

// The frames of the link video: the link board with the ring, and a Tatra T3
// 170 points high that rolls in from the right, opens and closes its doors
// and drives off to the left, twelve seconds at 30 frames a second.
namespace LinkVideo {

inline constexpr int framesPerSecond = 30;
inline constexpr int frameCount = 360;
inline constexpr double tramHeight = 170;
// The door pictures drawn: closed, a quarter, half, three quarters, open.
inline constexpr std::array<double, 5> doorOpenings = {0, 0.25, 0.5, 0.75, 1};

// Where the tram stands at a moment: its left edge and how far its doors are open.
struct Pose
{
    double x = 0;
    double doors = 0;

    friend bool operator==(const Pose &, const Pose &) = default;
};

// The tram at t seconds, drawn `drawnWidth` points wide; none before it
// enters and once its right edge is more than 20 points past the left edge.
std::optional<Pose> pose(double t, double drawnWidth);

// The available opening nearest to doors; on a tie the smaller one.
double nearestOpening(double doors);

// Draws the frames from one board picture and the five door pictures with
// their shadows, each made once.
class Frames
{
public:
    Frames();

    // False when the board's bitmap could not be made.
    bool isValid() const { return !m_background.isNull(); }
    // The tram's drawn width in points.
    double tramWidth() const { return m_tramSize.width(); }

    // Frame n (at n / 30 s), 1200 x 630 premultiplied ARGB; null when no
    // bitmap can be made.
    QImage frame(int n) const;

private:
    struct Sprite
    {
        QImage image; // the picture and its shadow, `margin` pixels around it
        int margin = 0;
    };
    Sprite makeSprite(double doors) const;

    QImage m_background;
    QSizeF m_tramSize;
    std::array<Sprite, doorOpenings.size()> m_sprites;
};

} // namespace LinkVideo
