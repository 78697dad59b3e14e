/*
 * Keeps a scrolling column of rows in step with the platforms the model shows. Each highlight
 * change runs refresh(), which matches rows to platforms by id, reuses those set free and lays all
 * out from the top; only then is the highlighted row scrolled into view. An optional overlay fades
 * the lower end of the list and is placed again on every resize.
 */
#include "PickerRowList.h"

#include "PickerRow.h"
#include "StopPickerModel.h"
#include "WindowPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include <memory>

namespace {

// The last tenth of the list fades into the ground behind the picker: the
// window's, under a tint of the primary colour where the picker lies on one.
class FadeOverlay : public QWidget
{
public:
    explicit FadeOverlay(QWidget *parent)
        : QWidget(parent)
    {
        // The overlay lies over the last rows, so clicks must pass through it to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    double tint = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WindowPalette palette = WindowPalette::of(*this);
        const QColor over = palette.primaryAt(tint);
        const double a = over.alphaF();
        // Blends the tint over the window colour into one opaque colour: ground 0.9 under ink 0 at
        // alpha 0.1 gives 0.9 * 0.9 = 0.81.
        const auto mix = [a](double ground, double ink) { return float(ground * (1 - a) + ink * a); };
        const QColor ground =
            QColor::fromRgbF(mix(palette.window.redF(), over.redF()), mix(palette.window.greenF(), over.greenF()),
                             mix(palette.window.blueF(), over.blueF()));
        QLinearGradient fade(0, 0, 0, height());
        // Both ends share one colour, so only the opacity changes on the way down.
        fade.setColorAt(0, WindowPalette::withOpacity(ground, 0));
        fade.setColorAt(1, ground);
        QPainter(this).fillRect(rect(), fade);
    }
};

constexpr double fadingPart = 0.1;

} // namespace

PickerRowList::PickerRowList(StopPickerModel &model, bool fades, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_content(new QWidget)
{
    PickerRow::installAccessibility();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    // The keyboard stays in the search field: a click on a row picks and
    // typing goes on searching; the arrow keys reach the list through it.
    setFocusPolicy(Qt::NoFocus);
    setWidget(m_content);
    // setWidget() turns the content's background filling on, so it has to be turned off after that
    // call for the ground to show through.
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    if (fades)
        m_fade = new FadeOverlay(this);
    connect(&m_model, &StopPickerModel::highlightChanged, this, [this] {
        refresh();
        scrollToHighlight();
    });
    refresh();
}

// With rows A, B, C and a new list B, D, row B stays, A and C become spare, D takes one of them
// and the other is hidden. Rows are not deleted here, so there are as many as the longest list so
// far needed.
void PickerRowList::refresh()
{
    const QList<StopSearchResult> &shown = m_model.shown();
    const std::optional<QString> &highlight = m_model.highlightedID();
    QHash<QString, PickerRow *> kept;
    kept.reserve(shown.size());
    QList<const StopSearchResult *> newcomers;
    for (const StopSearchResult &platform : shown) {
        // A platform listed twice gets one row.
        if (kept.contains(platform.id))
            continue;
        // Taking the row out leaves in m_rows just those whose platform is gone. A missing row
        // gives null, which holds the newcomer's place until the second loop fills it.
        PickerRow *row = m_rows.take(platform.id);
        kept.insert(platform.id, row);
        if (!row)
            newcomers.append(&platform);
    }
    // Rows whose platform left the list wait for the newcomers.
    for (PickerRow *row : std::as_const(m_rows))
        m_spare.append(row);
    for (const StopSearchResult *platform : std::as_const(newcomers)) {
        PickerRow *row = m_spare.isEmpty() ? new PickerRow(m_model, m_content) : m_spare.takeLast();
        kept.insert(platform->id, row);
    }
    for (PickerRow *row : std::as_const(m_spare))
        row->hide();

    QList<PickerRow *> order;
    order.reserve(kept.size());
    QSet<QString> placed;
    placed.reserve(kept.size());
    // Walks the model's list again because the hash has no order; a repeated platform keeps its
    // first place.
    for (const StopSearchResult &platform : shown) {
        if (placed.contains(platform.id))
            continue;
        placed.insert(platform.id);
        PickerRow *row = kept.value(platform.id);
        row->display(platform, highlight == platform.id);
        row->show();
        order.append(row);
    }
    m_rows = std::move(kept);
    m_order = std::move(order);
    layoutRows();
}

// Gives the content its size, as the scroll area does not: five rows make 5 * 48 = 240. If that
// brings up a scroll bar, the narrower viewport leads back here through resizeEvent().
void PickerRowList::layoutRows()
{
    const int width = viewport()->width();
    int y = 0;
    for (PickerRow *row : std::as_const(m_order)) {
        row->setGeometry(0, y, width, PickerRow::rowHeight);
        y += PickerRow::rowHeight;
    }
    m_content->resize(width, y);
}

void PickerRowList::scrollToHighlight()
{
    if (const auto &id = m_model.highlightedID())
        if (PickerRow *row = m_rows.value(*id))
            ensureWidgetVisible(row, 0, 0);
}

void PickerRowList::setFadeTint(double primaryOpacity)
{
    // m_fade is only ever set to a FadeOverlay, so the cast holds; a list built without fading
    // ignores the tint.
    if (auto *fade = static_cast<FadeOverlay *>(m_fade)) {
        fade->tint = primaryOpacity;
        fade->update();
    }
}

void PickerRowList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutRows();
    if (m_fade) {
        const QRect area = viewport()->geometry();
        const int fadeHeight = int(area.height() * fadingPart);
        // QRect::bottom() is the last row of pixels, hence the + 1: a viewport 345 high from 0 has
        // bottom 344 and fade height 34, so the fade starts at 311. As a child of the scroll area,
        // not of the content, it stays put while rows scroll.
        m_fade->setGeometry(area.left(), area.bottom() + 1 - fadeHeight, area.width(), fadeHeight);
        m_fade->raise();
    }
}
