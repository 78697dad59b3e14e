/*
 * Shows the model's PickerStatus as a header and one line with at most one button beside it.
 * Clicks go only to the model; nothing here changes its look in answer to them. The new state
 * appears when the owner calls refresh(), which reads the model again, since this widget does not
 * listen to the model's signals itself. The last drawn status is kept, so an unchanged one costs
 * no new layout and no new accessibility event.
 */
#include "PickerStatusArea.h"

#include "FocusRing.h"
#include "L.h"
#include "ReturnKey.h"
#include "VelboButtonStyle.h"
#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One side of the Near You / History switch: a capsule that fills when
// current. Each chip is a button of its own, one stop of the Tab chain, and
// shows as checked exactly while its list is the model's.
class Chip : public QAbstractButton
{
public:
    Chip(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Measured in the semibold font whether current or not, so switching chips does not change
    // their widths and shift the row. A title 51.3 wide gives 75.3 with its 12 of padding at each
    // end, rounded up to 76.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font(true));
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 24)), 26);
    }

protected:
    // Hides QWidget::font(): the weight depends on the checked state, not on the widget's own
    // font.
    static QFont font(bool current)
    {
        return Canvas::Fonts::font(current ? Canvas::FontWeight::Semibold : Canvas::FontWeight::Regular, 13);
    }

    // The Return key is tried first; other events get the button's usual handling.
    bool event(QEvent *event) override
    {
        return ReturnKey::pressesButton(*this, event) || QAbstractButton::event(event);
    }

    // The model's tab, not the click, decides which chip is current.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent *) override
    {
        const WindowPalette palette = WindowPalette::of(*this);
        const bool current = isChecked();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (current) {
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            painter.fillPath(capsule, palette.primaryAt(0.14));
        }
        painter.setFont(font(current));
        painter.setPen(current ? palette.primary : palette.secondary);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), height() / 2.0, FocusRing::colour(palette, false));
    }

    // The corners outside the capsule do not count as the button, although they lie within its
    // rectangle.
    bool hitButton(const QPoint &pos) const override
    {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        return capsule.contains(QPointF(pos));
    }
};

} // namespace

// Members are built in the order the header declares them: m_header must precede the chips and
// m_body must precede the line and buttons, because they are passed on as parents.
PickerStatusArea::PickerStatusArea(StopPickerModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_header(new QWidget(this))
    , m_nearbyChip(new Chip(L::pick(QStringLiteral("Poblíž"), QStringLiteral("Near You")), m_header))
    , m_historyChip(new Chip(L::pick(QStringLiteral("Historie"), QStringLiteral("History")), m_header))
    , m_title(new QLabel(L::pick(QStringLiteral("Poblíž"), QStringLiteral("Near You")), this))
    , m_body(new QWidget(this))
    , m_line(new QLabel(m_body))
    , m_retry(new VelboButtonStyle(L::pick(QStringLiteral("Zkusit znovu"), QStringLiteral("Try Again")),
                                   {false, true, std::nullopt}, m_body))
    , m_useLocation(new VelboButtonStyle(L::pick(QStringLiteral("Použít polohu"), QStringLiteral("Use My Location")),
                                         {true, true, std::nullopt}, m_body))
{
    // Maximum lets the area shrink below its size hint but not grow past it, so spare height goes
    // elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *chips = new QHBoxLayout(m_header);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    chips->addWidget(m_nearbyChip);
    chips->addWidget(m_historyChip);
    chips->addStretch(1);
    m_header->setAccessibleName(L::pick(QStringLiteral("Seznam"), QStringLiteral("List")));
    column->addWidget(m_header);

    m_title->setFont(Canvas::Fonts::font(Canvas::FontWeight::Semibold, 13));
    column->addWidget(m_title);

    auto *body = new QHBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    m_line->setWordWrap(true);
    m_line->setFont(Canvas::Fonts::font(Canvas::FontWeight::Regular, 13));
    // A palette role rather than a fixed colour, so the line follows changes of the palette.
    m_line->setForegroundRole(QPalette::PlaceholderText);
    body->addWidget(m_line, 1);
    m_useLocation->setSymbol(Symbols::Symbol::location);
    body->addWidget(m_retry, 0, Qt::AlignVCenter);
    body->addWidget(m_useLocation, 0, Qt::AlignVCenter);
    column->addWidget(m_body);

    connect(m_nearbyChip, &QAbstractButton::clicked, this, [this] { m_model.setTab(StopPickerModel::Tab::nearby); });
    connect(m_historyChip, &QAbstractButton::clicked, this, [this] { m_model.setTab(StopPickerModel::Tab::history); });
    connect(m_useLocation, &QAbstractButton::clicked, this, [this] { m_model.useMyLocation(); });
    // One button serves two failures. m_retryFor remembers which one refresh() last drew, so the
    // click repeats the step that the visible text speaks of.
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (m_retryFor == PickerStatus::Body::retryLocation)
            m_model.retryLocation();
        else if (m_retryFor == PickerStatus::Body::retryNearby)
            m_model.retryNearby();
    });
    // m_drawn is still empty here, so this first call draws everything.
    refresh();
}

// Safe to call after any change of the model: it compares the whole status with the last one
// drawn.
void PickerStatusArea::refresh()
{
    const PickerStatus status = m_model.status();
    const bool onNearby = m_model.tab() == StopPickerModel::Tab::nearby;
    // Set before the early return, because the tab is not part of the status: with platforms in
    // both lists the two tabs give equal statuses, and the chips would otherwise keep the old
    // mark.
    m_nearbyChip->setChecked(onNearby);
    m_historyChip->setChecked(!onNearby);
    if (status == m_drawn)
        return;
    m_drawn = status;

    m_header->setVisible(status.header == PickerStatus::Header::chips);
    m_title->setVisible(status.header == PickerStatus::Header::title);
    m_body->setVisible(status.body != PickerStatus::Body::none);
    m_line->setText(status.text);

    using Body = PickerStatus::Body;
    m_retryFor = status.body;
    m_retry->setVisible(status.body == Body::retryLocation || status.body == Body::retryNearby);
    m_useLocation->setVisible(status.body == Body::locationPrompt);
    // Tells assistive technology that the line reads differently now; the event is built only
    // while accessibility is in use.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_line, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
