/*
 * Paints a clickable picture tile and keeps it in step with a choice held outside it. The binding
 * holds the truth: isSelected compares it with the tile's own value, and the button's checked
 * state is a copy, refreshed on construction, click and paint. paintEvent draws the picture from
 * scene, which layers sky, dock, icons and tram in that order, then adds the border and the
 * caption. Scene geometry is kept with y down and flipped by yUp just before drawing.
 */
#include "TrackTile.h"

#include "FocusRing.h"
#include "TramArt.h"
#include "WindowPalette.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"
#include "canvas/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double captionSize = 11;
constexpr double sceneRadius = 7;
// The scene's radius plus the inset, 7 + 3, so the outline and the picture have concentric
// corners.
constexpr double borderRadius = 10;

// The scene's layers, top-left origin and y down as they are laid out.
constexpr QRectF dockRect{20, 40, 64, 19};
constexpr double dockRadius = 5;
constexpr double iconSide = 12;
constexpr double iconRadius = 3;
constexpr double iconGap = 3.5;
// Centres the icons in the dock: four of 12 and three gaps of 3.5 take 58.5 of its 64, leaving
// 2.75 at each side; 3.5 remain above and below.
constexpr QPointF firstIcon{22.75, 43.5};

// The light system colours: red, orange, green, purple.
const QColor iconColours[] = {QColor(255, 59, 48), QColor(255, 149, 0), QColor(52, 199, 89), QColor(175, 82, 222)};

// A top-down rectangle of the scene in the drawing layer's y-up points.
QRectF yUp(const QRectF &r)
{
    // The dock spans y 40 to 59 from the top, so its y-up origin is 62 - 59 = 3.
    return {r.x(), TrackTile::sceneHeight - r.bottom(), r.width(), r.height()};
}

} // namespace

TrackTile::TrackTile(bool onEdge, const QString &title, Binding<bool> selection, QWidget *parent)
    : QAbstractButton(parent)
    , m_onEdge(onEdge)
    , m_selection(std::move(selection))
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setChecked(isSelected());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        m_selection.write(m_onEdge);
        // The button ran nextCheckState before this signal, while the choice still had its old
        // value, so the checked state is read again after the write.
        setChecked(isSelected());
        // Both tiles follow the choice; the other one repaints as its parent does.
        if (parentWidget())
            parentWidget()->update();
    });
}

bool TrackTile::isSelected() const
{
    return m_selection.value() == m_onEdge;
}

void TrackTile::nextCheckState()
{
    // The checked state mirrors the shared choice (the selected trait for
    // assistive technologies); a click does not toggle it by itself.
    setChecked(isSelected());
}

const QImage &TrackTile::tram()
{
    // Kept for the whole process, a null picture included: a failed drawing is not tried again.
    static const QImage picture =
        TramArt::image(tramFamily, QString(), QString(), std::nullopt, 0, true, 0.5, std::nullopt);
    return picture;
}

QRectF TrackTile::tramRect(bool onEdge, const QImage &tram)
{
    if (tram.isNull())
        return {};
    const QSizeF size = TramArt::size(tramFamily);
    // The width is fixed; the height follows the drawing's own proportions.
    const double height = tramWidth * size.height() / size.width();
    // On the dock, the tram is centred at x 52, so its left is 52 - 24 = 28, and its bottom rests
    // on the dock's top at y 40.
    const double left = onEdge ? 2 : dockRect.center().x() - tramWidth / 2;
    const double bottom = onEdge ? sceneHeight : dockRect.top();
    return {left, bottom - height, tramWidth, height};
}

QImage TrackTile::scene(bool onEdge, const QImage &tram, double scale)
{
    auto bitmap = Canvas::Bitmap::forPoints({sceneWidth, sceneHeight}, scale);
    if (!bitmap)
        return {};
    QImage image = std::move(*bitmap);
    {
        // The block ends the context's life before the image gets its pixel ratio and is returned.
        Canvas::Context c(image, scale);
        const Canvas::Gradient sky{{0, Canvas::srgb(0.16, 0.36, 0.86)}, {1, Canvas::srgb(0.45, 0.72, 0.98)}};
        // In y-up points this runs from the top left corner, the darker blue, to the bottom right.
        c.drawLinearGradient(sky, {0, sceneHeight}, {sceneWidth, 0});

        c.setFillColor(Canvas::white(1, 0.45));
        c.fillPath(Canvas::Path::roundedRect(yUp(dockRect), dockRadius, Canvas::RadiusRule::Uniform));
        // The count must match iconColours.
        for (int i = 0; i < 4; ++i) {
            const QRectF icon(firstIcon.x() + i * (iconSide + iconGap), firstIcon.y(), iconSide, iconSide);
            c.setFillColor(iconColours[i]);
            c.fillPath(Canvas::Path::roundedRect(yUp(icon), iconRadius, Canvas::RadiusRule::Uniform));
        }
        if (!tram.isNull()) {
            c.setImageInterpolation(true);
            c.drawImage(tram, yUp(tramRect(onEdge, tram)));
        }
    }
    image.setDevicePixelRatio(scale);
    return image;
}

QFont TrackTile::captionFont() const
{
    // Must come before the font is asked for, here and so in both measuring and painting.
    Canvas::Fonts::ensureRegistered();
    QFont font = Canvas::Fonts::font(isSelected() ? Canvas::FontWeight::Semibold : Canvas::FontWeight::Regular);
    font.setPixelSize(int(captionSize));
    return font;
}

QSize TrackTile::sizeHint() const
{
    const QFontMetricsF metrics(captionFont());
    const double outer = sceneWidth + 2 * inset;
    // A caption wider than the 110 points of picture and insets widens the tile; paintEvent then
    // centres the picture above it.
    const double width = std::max(outer, metrics.horizontalAdvance(text()));
    return {int(std::ceil(width)), int(std::ceil(sceneHeight + 2 * inset + captionGap + metrics.height()))};
}

void TrackTile::paintEvent(QPaintEvent *)
{
    // The other tile may have changed the choice, and this one hears of it only as a repaint.
    // setChecked emits toggled, not clicked, so nothing is written back from here.
    if (isChecked() != isSelected())
        setChecked(isSelected());
    const bool selected = isSelected();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const double outer = sceneWidth + 2 * inset;
    const QRectF border((width() - outer) / 2, 0, outer, sceneHeight + 2 * inset);
    const QRectF sceneRect = border.adjusted(inset, inset, -inset, -inset);
    QPainterPath clip;
    clip.addRoundedRect(sceneRect, sceneRadius, sceneRadius);
    // The rounded clip is for the picture alone; without the restore it would cut off the border
    // and the caption.
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(sceneRect, scene(m_onEdge, tram(), devicePixelRatioF()));
    painter.restore();

    if (selected) {
        // Drawn inside the enlarged outline.
        const double half = borderWidth / 2;
        // The pen is centred on its path, so the path moves in by half its width, 1.5, and the
        // radius shrinks to 8.5. The stroke then exactly fills the inset around the picture.
        painter.setPen(QPen(palette().color(QPalette::Highlight), borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(border.adjusted(half, half, -half, -half), borderRadius - half, borderRadius - half);
    }

    painter.setFont(captionFont());
    painter.setPen(palette().color(selected ? QPalette::WindowText : QPalette::PlaceholderText));
    const QRectF caption(0, border.bottom() + captionGap, width(), height() - border.bottom() - captionGap);
    // Filled by drawText with the area the text really takes, which the focus ring then surrounds.
    QRectF captionBox;
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, text(), &captionBox);

    // Around the caption: the selected tile's border already takes the outline.
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, captionBox.adjusted(-6, -2, 6, 2).intersected(QRectF(rect())), 6,
                         FocusRing::colour(WindowPalette::of(*this), false));
}
