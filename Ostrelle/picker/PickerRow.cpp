/*
 * Shows one platform as a row of fixed height and passes clicks on to the picker's model.
 * display() stores the platform with its texts and a snapshot of the model's answers, and
 * paintEvent() draws from these alone. Clicks travel the other way: the row or its ring calls the
 * model, and the look follows once display() is called again. Assistive tools reach the same calls
 * through an accessible interface, which the factory at the end makes for each row.
 */
#include "PickerRow.h"

#include "PickerTexts.h"
#include "StopPickerModel.h"
#include "Symbols.h"
#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double badgeSide = 26;
constexpr double labelSpacing = 10;
constexpr double checkSide = 18;
// The ring's box is 20 wide in a button of 30, so (30 - 20) / 2 = 5 on each side still takes a
// click.
constexpr double ringFrame = 30;
constexpr double ringSide = 20;
constexpr double rowSpacing = 6;
constexpr double inset = 8;

QFont titleFont()
{
    return Canvas::Fonts::font(Canvas::FontWeight::Regular, 13);
}
QFont subtitleFont()
{
    return Canvas::Fonts::font(Canvas::FontWeight::Regular, 11);
}
QFont badgeFont()
{
    return Canvas::Fonts::font(Canvas::FontWeight::Bold, 12);
}

// The several-platforms ring: checked when chosen; dim when it may not act.
class Ring : public QAbstractButton
{
public:
    explicit Ring(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setFixedSize(int(ringFrame), int(ringFrame));
        // A click on the ring leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WindowPalette palette = WindowPalette::of(*this);
        QPainter painter(this);
        const QRectF box(QPointF((ringFrame - ringSide) / 2, (ringFrame - ringSide) / 2), QSizeF(ringSide, ringSide));
        if (isChecked())
            Symbols::paint(painter, Symbols::Symbol::checkmark, box, palette.accent);
        else
            Symbols::paint(painter, Symbols::Symbol::ring, box,
                           WindowPalette::withOpacity(palette.secondary, isEnabled() ? 0.7 : 0.25));
    }
    // Checking is the model's business, not the click's.
    void nextCheckState() override {}
};

} // namespace

PickerRow::PickerRow(StopPickerModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_ring(new Ring(this))
{
    setFixedHeight(rowHeight);
    setCursor(Qt::PointingHandCursor);
    m_ring->hide();
    // Only the row's own element speaks for it.
    m_ring->setAccessibleName(QString());
    // Reads m_platform when the click comes, so a row that was given another platform since
    // toggles the one it shows now.
    connect(m_ring, &QAbstractButton::clicked, this, [this] { m_model.toggle(m_platform); });
}

void PickerRow::display(const StopSearchResult &platform, bool highlighted)
{
    const bool newPlatform = !(platform == m_platform);
    // The texts depend on the platform alone, so a change of highlight or choice does not build
    // them again.
    if (newPlatform) {
        m_platform = platform;
        m_title = PickerTexts::title(platform);
        m_subtitle = PickerTexts::subtitle(platform);
        m_badge = PickerTexts::badgeText(platform);
    }
    m_highlighted = highlighted;
    const Drawn now{m_model.isChosen(platform), m_model.showsRings(), m_model.ringEnabled(platform), highlighted};
    // The list calls this for every row it shows on each refresh; rows that look the same stop
    // here, without a repaint or an accessibility event.
    if (now == m_drawn && !newPlatform)
        return;
    m_drawn = now;
    m_ring->setVisible(now.rings);
    // Sets the check directly from the model's answer. A click cannot change it, as
    // nextCheckState() does nothing, yet still emits clicked().
    m_ring->setChecked(now.chosen);
    m_ring->setEnabled(now.ringEnabled);
    m_ring->setToolTip(PickerTexts::ringTooltip(now.chosen));
    update();
    if (QAccessible::isActive()) {
        // The flag tells which state may have changed, not its new value; that is read from
        // RowAccessible::state().
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

bool PickerRow::isChosen() const
{
    return m_model.isChosen(m_platform);
}

void PickerRow::click(bool commandHeld)
{
    m_model.rowClicked(m_platform, commandHeld);
}

void PickerRow::toggleForAccessibility()
{
    // Without a toggle handler the action ends here and the model is not called.
    if (m_model.inputs().onToggle)
        m_model.toggle(m_platform);
}

QString PickerRow::spokenText() const
{
    return PickerTexts::spoken(m_platform, isChosen());
}

QString PickerRow::namedAction() const
{
    return PickerTexts::rowAction(isChosen());
}

void PickerRow::paintEvent(QPaintEvent *)
{
    const WindowPalette palette = WindowPalette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    if (m_highlighted) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(back, palette.primaryAt(0.10));
    }

    const double midY = height() / 2.0;
    // The badge on its tinted circle.
    const QRectF badge(inset, midY - badgeSide / 2, badgeSide, badgeSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.primaryAt(0.12));
    painter.drawEllipse(badge);
    painter.setPen(palette.primary);
    QFont bf = badgeFont();
    const QFontMetricsF badgeMetrics(bf);
    // A long badge shrinks to stay on its circle.
    const double badgeWidth = badgeMetrics.horizontalAdvance(m_badge);
    // The text may take 26 - 4 = 22. At pixel size 12 a badge 33 wide gets 12 * 22 / 33 = 8; one
    // 44 wide would get 6 and is held at 7, the smallest size used.
    if (badgeWidth > badgeSide - 4)
        bf.setPixelSize(std::max(7, int(bf.pixelSize() * (badgeSide - 4) / badgeWidth)));
    painter.setFont(bf);
    painter.drawText(badge, Qt::AlignCenter, m_badge);

    // Title over subtitle, leading edge after the badge.
    double right = width() - inset;
    // The text ends before whatever stands at the right edge. In a row 300 wide that is 300 - 30 -
    // 6 = 264 with rings, 300 - 8 - 18 - 6 = 268 with a check mark, and 292 with neither.
    if (m_drawn.rings)
        right = width() - ringFrame - rowSpacing;
    else if (m_drawn.chosen)
        right -= checkSide + rowSpacing;
    const double left = badge.right() + labelSpacing;
    // The left edge is 8 + 26 + 10 = 44; a row narrower than the fixed parts gets width 0 rather
    // than a negative one.
    const double textWidth = std::max(0.0, right - left);
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    // Both lines and the gap of 2 between them are centred as one block. Drawing at a point places
    // the baseline, hence the ascent added to each line's top.
    const double block = titleMetrics.height() + 2 + subtitleMetrics.height();
    const double top = midY - block / 2;
    painter.setFont(titleFont());
    painter.setPen(palette.primary);
    painter.drawText(QPointF(left, top + titleMetrics.ascent()),
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont());
    painter.setPen(palette.secondary);
    painter.drawText(QPointF(left, top + titleMetrics.height() + 2 + subtitleMetrics.ascent()),
                     subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));

    if (!m_drawn.rings && m_drawn.chosen)
        Symbols::paint(painter, Symbols::Symbol::checkmark,
                       QRectF(width() - inset - checkSide, midY - checkSide / 2, checkSide, checkSide), palette.accent);
}

void PickerRow::resizeEvent(QResizeEvent *)
{
    // The button touches the right edge and sits (48 - 30) / 2 = 9 from the top. paintEvent()
    // keeps the same 30 free of text.
    m_ring->move(width() - int(ringFrame), (rowHeight - int(ringFrame)) / 2);
}

void PickerRow::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, so that gesture ends
    // without a click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PickerRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs press and release of the left button, the release inside the row: dragging off
    // it cancels. The flag is reset before the model is called, so it is already clear whatever
    // the call sets off.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (clicked)
        click(event->modifiers().testFlag(Qt::ControlModifier));
}

namespace {

// Presents the row to assistive tools as a single selectable button. It keeps no state: each
// answer comes from the row at the time of asking.
class RowAccessible : public QAccessibleWidget
{
public:
    explicit RowAccessible(PickerRow *row)
        : QAccessibleWidget(row, QAccessible::Button)
    {
    }

    // The cast holds because rowFactory() makes this interface only for a PickerRow.
    PickerRow *row() const { return static_cast<PickerRow *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? row()->spokenText() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // Asks the model through the row, not the snapshot that was last painted.
        s.selected = row()->isChosen();
        return s;
    }
    // Its children are not elements of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QStringList actionNames() const override { return {pressAction(), row()->namedAction()}; }
    // The second action's name depends on whether the platform is chosen and is looked up anew
    // here. A name fetched before the choice changed may therefore match neither branch, and then
    // nothing happens.
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            row()->pressForAccessibility();
        else if (name == row()->namedAction())
            row()->toggleForAccessibility();
    }
};

// Qt offers every kind of object to an installed factory; a null answer lets it go on to the
// others.
QAccessibleInterface *rowFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<PickerRow *>(object))
        return new RowAccessible(row);
    return nullptr;
}

} // namespace

void PickerRow::installAccessibility()
{
    // The initialiser of a local static runs on the first call only, however many lists are built.
    static const bool installed = [] {
        QAccessible::installFactory(rowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
