#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The touch bar's pictures: its symbols (white on transparency, 18 points
// square at two pixels per point) and the whole bar as one picture.
namespace TouchBarPictures {

inline constexpr double scale = 2.0;
inline constexpr double symbolPoints = 18.0;

enum class Glyph { enterFullScreen, leaveFullScreen, magnifyingGlass, arrows, sun, gear, sparkles };

// The symbol; the sparkles in `tint` (the others are white).
QImage symbol(Glyph glyph, const QColor &tint = Qt::white);

// The first `count` user-perceived characters of text.
QString leadingCharacters(const QString &text, int count);

// The arrows with a disc of `discColour` to their right carrying the first
// two characters of `badge`; (w + 26) × 20 points.
QImage badgeImage(const QImage &arrows, const QString &badge, const QColor &discColour);

// One control of the bar picture, left to right.
struct Item
{
    enum class Kind { space, imageButton, titleButton };
    Kind kind = Kind::space;
    double spaceWidth = 0; // points, for a space
    QImage image;
    QString title;
    std::optional<QColor> bezel;
};

// The bar: controls 30 points high, 8 apart, inside insets of 12 at the
// sides and 8 above and below, on black.
QImage bar(const QList<Item> &items);

} // namespace TouchBarPictures
