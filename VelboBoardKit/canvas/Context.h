#pragma once

#include "canvas/Gradient.h"
#include "canvas/Path.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <span>
#include <vector>

class QPainter;

namespace Canvas {

class Coverage;
class Rasterizer;
class TextLine;

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Compositing of what is drawn onto what is there: the mode acts only where the shape covers (and the clip lets
// through); elsewhere the destination is untouched, also for the modes that
// would otherwise clear it (SourceIn, DestinationIn, Copy, Clear).
enum class BlendMode {
    Normal, // source over
    Multiply,
    Screen,
    SourceIn,   // source where the destination is, tinted by its alpha
    SourceAtop, // source confined to the destination's pixels
    DestinationOver,
    DestinationIn,
    DestinationOut,
    Copy, // source replaces the destination
    Clear,
};

struct Shadow
{
    QPointF offset;  // device pixels, y up: +y moves the shadow up
    double blur = 0; // device pixels; Gaussian with sigma = blur / 2
    QColor color;

    friend bool operator==(const Shadow &, const Shadow &) = default;
};

// A y-up graphics context painting into a QImage: drawings are written in
// y-up user coordinates with a current transform, path and state stack.
//
// Coordinates: user space is y-up. The base transform maps a user point
// (x, y) to the image pixel (x * scale, height - y * scale), so the origin is
// the image's lower left corner. ctm() is the current transformation into
// y-up pixels (the CTM: scale(scale) at first);
// transform() is the full mapping into QImage pixel coordinates (y down).
//
// Conventions no drawing can forget: antialiasing is always on (paths,
// text, smooth image scaling unless switched off); every fill and clip uses
// the non-zero winding rule; the default line cap and join are ROUND (every
// drawing here asks for round); the miter limit is 10. Strokes are outlined in
// user space and filled, and text is filled as glyph outlines, so every edge
// gets the same exact-area antialiasing and a mirrored drawing is the mirror
// image of the plain one.
//
// State: save() and restore() cover the transform, clip, colours, line
// settings, alpha, blend mode, shadow and image interpolation. A restore()
// without a matching save() is ignored.
//
// Clipping: clips are antialiased, like the shapes they cut. A clip that is
// a rectangle on whole device pixels stays a plain rectangle (QPainter's own
// clip, exact and free). Any other clip becomes a coverage mask (the clip
// path rendered antialiased, non-zero winding) over the clip's bounding
// pixels, inside the clip before it. Drawings under such a clip go
// straight onto the surface, limited to the clip's bounds, once the pixels
// the clip covers only partly (or not at all) have been set aside; when the
// drawings under the clip are done (the clip was restored, or a drawing
// needs another clip), those pixels become coverage times what was drawn
// plus the rest of what was there. So every blend mode acts on the real
// destination, and the cost is a pass over the clip's edges, not over the
// drawings. A nested clip restores with its own path's coverage inside its
// parent's, so every edge is antialiased once. Treating the drawings under a
// clip as one group differs from masking each on its own only where drawings
// overlap on an edge pixel, and there it leaves no seam. (QPainter's path
// clip is aliased, which leaves stair-stepped edges on every clipped body
// panel and glass pane.)
//
// Shadows are in device space: offset and blur are device pixels whatever
// the current transform. The shape (or a whole transparency layer) is
// rendered offscreen over its bounds plus the blur margin, its alpha blurred
// with a Gaussian of sigma = blur / 2, tinted with the shadow colour (alpha
// times the shape's alpha) and drawn under the shape, both through the clip.
// Offsets are rounded to whole pixels.
//
// Transparency layers: everything drawn between beginTransparencyLayer() and
// endTransparencyLayer() is composited as one group with the alpha, blend
// mode, shadow and clip in effect at the begin; inside the layer alpha is 1,
// the mode Normal and there is no shadow. A restore() that reaches below a
// layer's begin ends the layer first; the destructor ends open layers.
//
// Threads: a Context and its image belong to one thread at a time; painting
// QImages on worker threads is safe. Painted text needs a QGuiApplication.
// Read the image once the Context is gone: open layers are composited then.
class Context
{
public:
    // Paints into image (kept by reference: it must outlive the Context).
    // A null image gives an invalid context on which every call does nothing.
    explicit Context(QImage &image, double scale = 1.0);
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    bool isValid() const;
    QImage &image() { return *m_target; }
    QSize pixelSize() const;
    double baseScale() const { return m_baseScale; }

    // Graphics state
    void save();
    void restore();
    int saveDepth() const;

    void translate(double dx, double dy);
    void translate(QPointF d) { translate(d.x(), d.y()); }
    void scale(double sx, double sy);
    void rotate(double radians); // counter-clockwise in y-up space
    // Applies t in user space first: ctm = t * ctm (Qt's row-vector order;
    // QTransform(a, b, c, d, tx, ty) is the affine map x' = a x + c y + tx,
    // y' = b x + d y + ty).
    void concat(const QTransform &t);
    QTransform ctm() const;
    QTransform transform() const;
    // The base transform (user space at construction to image pixels, y down).
    QTransform baseTransform() const;

    void setFillColor(const QColor &c);
    void setStrokeColor(const QColor &c);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    void setAlpha(double alpha); // global alpha, clamped to 0...1
    void setBlendMode(BlendMode mode);
    void setShadow(QPointF offset, double blur, const QColor &color);
    void clearShadow();
    void setImageInterpolation(bool smooth);

    QColor fillColor() const;
    QColor strokeColor() const;
    double lineWidth() const;
    LineCap lineCap() const;
    LineJoin lineJoin() const;
    double alpha() const;
    BlendMode blendMode() const;
    bool hasShadow() const;

    // Drawing
    void fillPath(const Path &path);
    void strokePath(const Path &path);
    void fillRect(const QRectF &rect);
    // Every rect its own fill with the fill colour, in one pass (the board's
    // thousands of dots).
    void fillRects(std::span<const QRectF> rects);
    void strokeRect(const QRectF &rect);
    void fillEllipse(const QRectF &rect);
    void strokeEllipse(const QRectF &rect);
    void strokeLine(QPointF from, QPointF to);

    // Clipping: narrows the clip to the intersection with the new area. An
    // empty path or rect clips everything away until restore().
    void clip(const Path &path);
    void clipToRect(const QRectF &rect);
    void clipToRects(std::span<const QRectF> rects);
    // The clip's bounds in user space (the whole image when unclipped).
    QRectF clipBoundingBox() const;

    // Paints the gradient between start and end (location 0 at start, 1 at
    // end) and nothing beyond them: outside the band between the two lines
    // through the end points, perpendicular to start-end, nothing is drawn.
    // An invalid gradient or coincident end points draw nothing.
    void drawLinearGradient(const Gradient &gradient, QPointF start, QPointF end);

    // Draws image stretched over rect, upright in y-up space: the image's top
    // row lies along the rect's top edge (y + height).
    void drawImage(const QImage &image, const QRectF &rect);

    void beginTransparencyLayer();
    void endTransparencyLayer();

    // Draws a measured text line with its baseline origin at position, in
    // user space: glyphs upright in y-up space, one user unit per point of
    // the font. The line's own colour is used, not the fill colour.
    void drawTextLine(const TextLine &line, QPointF position);

    // Shapes, stroke outlines and text layouts are kept for reuse across
    // contexts and threads (a vehicle run draws the same vehicle five times).
    // Forgets them all, so the next drawing starts cold (for measurements).
    static void clearCaches();

    struct State;
    struct Surface;
    struct Op;
    struct ClipMask;

private:
    State &state();
    const State &state() const;
    Surface &surface();
    QTransform deviceTransform() const;
    void render(const Op &op);
    void renderDirect(const Op &op, QRect area);
    void fillDeviceRects(const Op &op, QRect area);
    void paintShape(const Op &op, QRect area);
    void renderOffscreen(const Op &op, QRect limit);
    void drawn(QRect area);
    void intersectClip(std::shared_ptr<const Coverage> coverage);
    void enterClipGroup(const std::shared_ptr<const ClipMask> &mask);
    void closeClipGroup();
    void closeClipGroups();
    void endLayer();

    QImage *m_target;
    double m_baseScale;
    std::vector<State> m_states;
    std::vector<std::unique_ptr<Surface>> m_surfaces;
    std::unique_ptr<Rasterizer> m_rasterizer;
};

} // namespace Canvas
