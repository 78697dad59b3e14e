#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The overlay's small pictures besides the board and the vehicles: LED signs
// (the hover label and the delay signs), the round hover buttons and the dim
// pill, and the glint. Every picture carries its devicePixelRatio (pixels per
// point), so the scene places it in points.
namespace OverlayPictures {

// The red of the delay signs.
const QColor &delayRed();
// The colour of a sign's smaller second text.
const QColor &detailColour();

// An LED sign: the text at pitch 1.75 in `colour` on a plate with corners
// rounded by 6 points, and when `detail` is not empty a smaller sign (pitch
// 1.4, corners 5) 4 points to its right, vertically centred on it.
struct Sign
{
    // The main sign's size in points: the box the sign is placed by.
    QSizeF bounds;
    // Main sign and detail in one picture; null only when neither text has
    // any dots (a detail beside a dotless text still shows).
    QImage image;
    // Where the picture lies relative to the box's lower-left corner, points,
    // y up: it reaches past the box's right edge when there is a detail.
    QRectF imageRect;
};
// `scale`: pixels per point the pictures are rendered at (the backing scale,
// times 1.5 in full screen).
Sign sign(const QString &text, const QColor &colour, const QString &detail, double scale);

// The text of a delay sign: "Delay 4 min" for a reported delay, "Delay +2 min"
// for a slipped one, in Czech when the process speaks Czech.
QString delayText(bool slipped, int minutes);

enum class Symbol { magnifyingGlass, enterFullScreen, leaveFullScreen, switchPlatform, gear, close };

// A round hover button, 20 × 20 points: dark disc with a light rim and the
// white symbol fitted into its icon frame.
QImage roundButton(Symbol symbol, double scale);

// The dim pill: 20 points high, as wide as its text in Inter semibold 10.5
// plus 16; light with dark text while dimmed, dark with light text otherwise.
QImage dimButton(const QString &text, bool dimmed, double scale);
double dimButtonWidth(const QString &text);

// The symbol alone, white on transparency, fitted (aspect kept) into a square
// of `pixels`; what roundButton() paints. Null for a non-positive size.
QImage symbol(Symbol symbol, int pixels);

// The glint: a white four-pointed star with a disc at its centre, 36 × 36
// pixels (devicePixelRatio 1). Made once.
const QImage &glintImage();

} // namespace OverlayPictures
