/*
 * Composes the phone, the watch and the video frames from the same parts: a bitmap at two pixels
 * per point, a Canvas context scoped to a block, and a board picture from BoardRenderer. phone()
 * and videoFrame() share drawScreen(), the first with a fixed tram pose and the second with the
 * one tramPose() gives for the frame's time. watch() lays out its own screen with a shorter board
 * and no tram. When no bitmap can be made, each of the three returns a null image.
 */
#include "DevicePictures.h"

#include "BoardRenderer.h"
#include "TramArt.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

using Canvas::Path;
using Canvas::RadiusRule;

const QString tramFamily = QStringLiteral("tram_tatra_t3_classic");
constexpr double tramHeight = 62; // points on the phone's screen
constexpr double railY = 34;      // the rail's top, from the screen's bottom
// The tram's left edge while it stands at the stop, in points from the screen's left.
constexpr double standX = 14;

const QColor screenTop = Canvas::rgb255(24, 27, 34);
const QColor screenBottom = Canvas::rgb255(10, 11, 14);

// Cleared to transparent so that whatever lies outside the rounded shapes stays see-through. A
// failed allocation is passed on as nullopt for the caller to handle.
std::optional<QImage> bitmap(QSizeF points)
{
    std::optional<QImage> image = Canvas::Bitmap::forPoints(points, DevicePictures::pixelsPerPoint);
    if (image)
        image->fill(Qt::transparent);
    return image;
}

// Starts fast and settles slowly: half the time covers 0.875 of the way. The clamp holds the ends
// for times outside 0 to 1.
double easeOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// The mirror of easeOut, starting slowly: half the time covers 0.125 of the way.
double easeIn(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * t;
}

// The width follows from the artwork's own proportions, so only tramHeight sets the size on
// screen.
QSizeF tramShownSize()
{
    const QSizeF size = TramArt::size(tramFamily);
    return {size.width() * tramHeight / size.height(), tramHeight};
}

// The door pictures of the tram at the screen's scale, made once.
const std::array<QImage, TramArt::doorFrames> &tramPictures()
{
    // Built on the first call and kept for the life of the program, so the video's frames reuse
    // the pictures instead of drawing the tram each time.
    static const std::array<QImage, TramArt::doorFrames> pictures = [] {
        std::array<QImage, TramArt::doorFrames> list;
        const double scale = tramHeight / TramArt::size(tramFamily).height() * DevicePictures::pixelsPerPoint;
        // The step of 0.25 pairs with the factor 4 that drawScreen() uses to pick a picture;
        // change one with the other.
        for (int i = 0; i < TramArt::doorFrames; ++i)
            list[i] = TramArt::image(tramFamily, QStringLiteral("22"), QStringLiteral("Bílá Hora"),
                                     QStringLiteral("9367"), i * 0.25, true, scale, std::nullopt);
        return list;
    }();
    return pictures;
}

// The phone's screen: the board at the top, a rail at the bottom and the
// tram on it. The screen fills `area`.
void drawScreen(Canvas::Context &context, const QRectF &area, std::optional<DevicePictures::TramPose> tram)
{
    // With y up, QRectF's bottom() is the larger y and so the upper edge on screen, and top() the
    // lower one. The gradient therefore starts at bottom(), and the positions below follow the
    // same rule.
    context.drawLinearGradient(Canvas::Gradient{{0, screenTop}, {1, screenBottom}}, QPointF(0, area.bottom()),
                               QPointF(0, area.top()));

    // The board, as wide as the screen allows.
    const BoardContent content = DevicePictures::phoneBoard();
    const QSizeF board = BoardRenderer::size(content.rowCount);
    const double width = area.width() - 24;
    const double height = board.height() * width / board.width();
    // The board is rendered for the width it is shown at: one 400 points wide and shown at 200
    // gets a scale of 2 * 200 / 400 = 1.
    const QImage picture = BoardRenderer::image(content, DevicePictures::pixelsPerPoint * width / board.width());
    // The rectangle's y is the board's lower edge, which puts its upper edge 56 points below the
    // top of the screen.
    const QRectF boardRect(area.left() + 12, area.bottom() - 56 - height, width, height);
    context.save();
    // The negative offset drops the shadow downwards, as y is up. The restore keeps it off the
    // rail and the tram.
    context.setShadow(QPointF(0, -6), 14, Canvas::srgb(0, 0, 0, 0.5));
    context.drawImage(picture, boardRect);
    context.restore();

    // The rail.
    context.setFillColor(Canvas::white(1, 0.35));
    context.fillRect(QRectF(area.left(), area.top() + railY - 2, area.width(), 2));
    context.setFillColor(Canvas::white(1, 0.08));
    context.fillRect(QRectF(area.left(), area.top(), area.width(), railY - 2));

    if (tram) {
        const auto &pictures = tramPictures();
        // Rounds the door opening to the nearest picture: 0.6 gives 2.4 and so picture 2, 0.7
        // gives 2.8 and so picture 3. The clamp keeps the index inside the array.
        const int frame = std::clamp(int(std::lround(tram->doors * 4)), 0, TramArt::doorFrames - 1);
        const QImage &image = pictures[frame];
        if (!image.isNull()) {
            const QSizeF size = tramShownSize();
            context.drawImage(image, QRectF(QPointF(area.left() + tram->x, area.top() + railY), size));
        }
    }
}

} // namespace

BoardContent DevicePictures::phoneBoard()
{
    return BoardContent(QStringLiteral("Malostranské náměstí"), QStringLiteral("A"),
                        {{QStringLiteral("22"), QStringLiteral("Bílá Hora"), QStringLiteral("1 min")},
                         {QStringLiteral("12"), QStringLiteral("Sídliště Barrandov"), QStringLiteral("3 min")},
                         {QStringLiteral("20"), QStringLiteral("Divoká Šárka"), QStringLiteral("6 min")},
                         {QStringLiteral("15"), QStringLiteral("Kotlářka"), QStringLiteral("9 min")}},
                        QStringLiteral("St 16. 12."), QStringLiteral("15:42"), 4);
}

BoardContent DevicePictures::watchBoard()
{
    BoardContent content = phoneBoard();
    // Rows and rowCount are cut together because the board's size is taken from rowCount, not from
    // the list.
    content.rows = content.rows.mid(0, 2);
    content.rowCount = 2;
    return content;
}

std::optional<DevicePictures::TramPose> DevicePictures::tramPose(double t)
{
    const double width = tramShownSize().width();
    // At this x the tram's left edge is on the screen's right edge, just out of view. The exit
    // position likewise lies a full tram width and 4 points beyond the left edge.
    const double enter = videoSize.width();
    const double exit = -width - 4;
    // Rolls in for 1.8 s, opens its doors at 2.0 to 2.4 s, shuts them at 4.0
    // to 4.4 s, rolls out from 4.5 s and is gone at 5.6 s.
    if (t < 1.8)
        return TramPose{enter + (standX - enter) * easeOut(t / 1.8), 0};
    if (t < 4.5) {
        // The switch at 3 s falls while the doors are fully open, where both formulas give 1, so
        // there is no jump. At 2.2 s the opening is 0.5, at 4.1 s it is 0.75.
        const double doors = t < 3 ? std::clamp((t - 2.0) / 0.4, 0.0, 1.0) : std::clamp((4.4 - t) / 0.4, 0.0, 1.0);
        return TramPose{standX, doors};
    }
    if (t < 5.6)
        return TramPose{standX + (exit - standX) * easeIn((t - 4.5) / 1.1), 0};
    // From frame 135 on (135 / 24 = 5.625 s) the rail is empty. Frame 0 has the tram still out of
    // view, so the loop closes without a jump.
    return std::nullopt;
}

QImage DevicePictures::phone()
{
    std::optional<QImage> image = bitmap(phoneSize);
    if (!image)
        return {};
    {
        Canvas::Context context(*image, pixelsPerPoint);
        const QRectF body(QPointF(0, 0), phoneSize);
        // Body: a dark frame with a lighter edge.
        context.setFillColor(Canvas::rgb255(38, 40, 45));
        context.fillPath(Path::roundedRect(body, 40, RadiusRule::Uniform));
        context.setFillColor(Canvas::rgb255(12, 12, 14));
        // Each inset is taken off the radius as well, 40 - 3 here and 40 - 10 for the screen,
        // which keeps the corners concentric.
        context.fillPath(Path::roundedRect(body.adjusted(3, 3, -3, -3), 37, RadiusRule::Uniform));
        // Side buttons.
        context.setFillColor(Canvas::rgb255(58, 60, 66));
        context.fillPath(Path::roundedRect(QRectF(0, 220, 3, 40), 1.5, RadiusRule::Uniform));
        // Screen.
        const QRectF screen = body.adjusted(10, 10, -10, -10);
        context.save();
        context.clip(Path::roundedRect(screen, 30, RadiusRule::Uniform));
        drawScreen(context, screen, TramPose{standX, 1});
        context.restore();
        // Front camera.
        context.setFillColor(Canvas::rgb255(4, 4, 5));
        // Drawn after the screen's clip is lifted and on top of the screen, in the 56 points left
        // free above the board.
        context.fillEllipse(QRectF(body.center().x() - 5, body.top() + phoneSize.height() - 26, 10, 10));
    }
    return *image;
}

QImage DevicePictures::watch()
{
    std::optional<QImage> image = bitmap(watchSize);
    if (!image)
        return {};
    {
        Canvas::Context context(*image, pixelsPerPoint);
        const double caseHeight = 220;
        // The case is 12 points narrower than the picture to leave room for the crown on the
        // right, and centred in height so the strap shows 35 points at each end.
        const QRectF caseRect(0, (watchSize.height() - caseHeight) / 2, watchSize.width() - 12, caseHeight);
        // Strap above and below.
        context.setFillColor(Canvas::rgb255(52, 55, 61));
        context.fillPath(
            Path::roundedRect(QRectF(caseRect.center().x() - 62, 0, 124, watchSize.height()), 20, RadiusRule::Uniform));
        // Crown.
        context.setFillColor(Canvas::rgb255(70, 72, 78));
        // Starts 2 points inside the case's edge. The case is painted later and covers the
        // overlap, so no gap shows, and the strap's middle is hidden the same way.
        context.fillPath(Path::roundedRect(QRectF(caseRect.right() - 2, caseRect.center().y() + 20, 14, 36), 5,
                                           RadiusRule::Uniform));
        // Case and screen.
        context.setFillColor(Canvas::rgb255(34, 36, 40));
        context.fillPath(Path::roundedRect(caseRect, 54, RadiusRule::Uniform));
        context.setFillColor(Canvas::rgb255(8, 8, 10));
        context.fillPath(Path::roundedRect(caseRect.adjusted(6, 6, -6, -6), 48, RadiusRule::Uniform));
        const QRectF screen = caseRect.adjusted(14, 14, -14, -14);
        context.save();
        context.clip(Path::roundedRect(screen, 40, RadiusRule::Uniform));
        context.drawLinearGradient(Canvas::Gradient{{0, screenTop}, {1, screenBottom}}, QPointF(0, screen.bottom()),
                                   QPointF(0, screen.top()));
        const BoardContent content = watchBoard();
        const QSizeF board = BoardRenderer::size(content.rowCount);
        const double width = screen.width() - 10;
        const double height = board.height() * width / board.width();
        const QImage picture = BoardRenderer::image(content, pixelsPerPoint * width / board.width());
        context.drawImage(picture, QRectF(screen.left() + 5, screen.center().y() - height / 2, width, height));
        context.restore();
    }
    return *image;
}

QImage DevicePictures::videoFrame(int n)
{
    std::optional<QImage> image = bitmap(videoSize);
    if (!image)
        return {};
    {
        Canvas::Context context(*image, pixelsPerPoint);
        // The cast to double keeps the division from truncating to whole seconds. The screen fills
        // the entire bitmap, with no rounding or frame.
        drawScreen(context, QRectF(QPointF(0, 0), videoSize), tramPose(double(n) / videoFramesPerSecond));
    }
    return *image;
}
