/*
 * Runs the onboarding as a sequence of steps with a single live page, rebuilt on each change.
 * Buttons and shortcuts lead to go() or continueAction(); go() clamps the step and calls
 * showStep(), which makes the page, updates the bar, rail and button, and either swaps pages at
 * once or slides pictures of them. layOut() positions and stacks the children by hand, after a
 * step change and on resize. What must outlive a page, such as the picked stop, is kept in the
 * view.
 */
#include "WelcomeView.h"

#include "Clock.h"
#include "FocusRing.h"
#include "L.h"
#include "PageSlide.h"
#include "ReturnKey.h"
#include "VelboButtonStyle.h"
#include "WelcomeIntroStep.h"
#include "WelcomeLinks.h"
#include "WelcomeMaterial.h"
#include "WelcomePhoneStep.h"
#include "WelcomePlatformStep.h"
#include "WelcomeRail.h"
#include "WelcomeRailDirector.h"
#include "WelcomeReadyStep.h"
#include "WelcomeResources.h"
#include "WelcomeStepDots.h"
#include "WelcomeSymbols.h"
#include "WindowPalette.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr int barInset = 24;
constexpr int barTop = 40;
// Under a title bar of the window manager's own, the bar needs little room above.
constexpr int compactBarTop = 12;
constexpr int barHeight = 32;
constexpr int pageInset = 40;
constexpr int pageTop = 8;
constexpr int pageBottom = 14;
constexpr int continueTrailing = 24;
constexpr int continueBottom = 22;

// The Back chevron: 17 pt, medium weight, secondary colour; invisible and
// disabled on the first step.
class BackButton : public QAbstractButton
{
public:
    explicit BackButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(barHeight, barHeight);
        // In the Tab chain while enabled, as a Linux keyboard user expects.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(L::pick(QStringLiteral("Zpět"), QStringLiteral("Back")));
    }

protected:
    bool event(QEvent *event) override
    {
        // ReturnKey gets the event first; the base class handles it only when ReturnKey does not
        // take it.
        return ReturnKey::pressesButton(*this, event) || QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!isEnabled())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF glyph(QPointF(0, 0), QSizeF(17, 17));
        // Centres the 17 unit glyph in the 32 pixel button, an offset of 7.5 each way.
        painter.translate((width() - 17) / 2.0, (height() - 17) / 2.0);
        QColor colour = palette().color(QPalette::PlaceholderText);
        if (isDown())
            colour = palette().color(QPalette::WindowText);
        painter.save();
        painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(WelcomeSymbols::chevronLeft(glyph));
        painter.restore();
        if (FocusRing::shows(*this)) {
            // The ring is given in widget coordinates, so the glyph's offset has to be dropped
            // first or the ring would sit 7.5 pixels off.
            painter.resetTransform();
            FocusRing::paint(painter, QRectF(rect()), width() / 2.0,
                             FocusRing::colour(WindowPalette::of(*this), false));
        }
    }
};

} // namespace

const QUrl &WelcomeView::appURL()
{
    // Parsed and checked on first use, then shared. An invalid or non-https address ends the
    // program here instead of reaching a caller.
    static const QUrl url = [] {
        const QUrl parsed = WelcomeLinks::appURL();
        if (!parsed.isValid() || parsed.scheme() != u"https")
            qFatal("the phone-app address does not parse");
        return parsed;
    }();
    return url;
}

QString WelcomeView::continueTitle(int step)
{
    switch (step) {
    case 0:
        return L::pick(QStringLiteral("Jdeme na to"), QStringLiteral("Let's go"));
    case 3:
        return L::pick(QStringLiteral("Hotovo"), QStringLiteral("Done"));
    default:
        return L::pick(QStringLiteral("Pokračovat"), QStringLiteral("Continue"));
    }
}

// The inputs are moved into m_inputs first, so the later initialisers read the member and not the
// emptied parameter. That relies on m_inputs being declared before the clock, the folder and the
// step. An out-of-range starting step is clamped.
WelcomeView::WelcomeView(WelcomeInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_clock(m_inputs.clock ? *m_inputs.clock : Clock::system())
    , m_resources(m_inputs.resourceFolder.isEmpty() ? WelcomeResources::folder() : m_inputs.resourceFolder)
    , m_step(std::clamp(m_inputs.step, 0, stepCount - 1))
{
    setMinimumSize(smallestSize);
    m_background = new WelcomeMaterial(this);

    m_back = new BackButton(this);
    connect(m_back, &QAbstractButton::clicked, this, [this] { go(-1); });
    m_dots = new WelcomeStepDots(m_step, stepCount, this);

    m_rail = new WelcomeRail(m_step, m_inputs.animates, m_clock, this);

    m_continue = new VelboButtonStyle(continueTitle(m_step), VelboButtonOptions{true, false, 132.0}, this);
    auto *shadow = new QGraphicsDropShadowEffect(m_continue);
    shadow->setColor(QColor(0, 0, 0, 46));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    m_continue->setGraphicsEffect(shadow);
    connect(m_continue, &QAbstractButton::clicked, this, &WelcomeView::continueAction);

    // These shortcuts are members because showStep() switches them on and off per step; Escape
    // stays enabled throughout and needs no member.
    m_backKey = new QShortcut(this);
    // Ctrl+[, and Alt+Left as other Linux windows go back.
    m_backKey->setKeys({QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), QKeySequence(Qt::ALT | Qt::Key_Left)});
    connect(m_backKey, &QShortcut::activated, this, [this] { go(-1); });
    m_returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    // Return presses the focused button (a segment, the stepper, the
    // switch); Continue only while no button has the focus. The capsules,
    // Back and the phone page's link take it themselves.
    for (QShortcut *key : {m_returnKey, m_enterKey})
        connect(key, &QShortcut::activated, this, [this] {
            if (QAbstractButton *focused = ReturnKey::focusedButton(*this))
                focused->click();
            else
                continueAction();
        });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_inputs.onDone)
            m_inputs.onDone();
    });

    // Comes last because it uses the bar, rail, button and shortcuts created above. With no
    // earlier page, it places the first one without a slide.
    showStep();
}

// This body runs before QWidget deletes the children, so m_rail is still valid here.
WelcomeView::~WelcomeView()
{
    // The rail's pending orders end with the view.
    m_rail->director().close();
}

QAbstractButton &WelcomeView::backButton() const
{
    return *m_back;
}

// On the last step only onDone is called, if set; the step and its page stay as they are.
void WelcomeView::continueAction()
{
    if (m_step >= stepCount - 1) {
        if (m_inputs.onDone)
            m_inputs.onDone();
        return;
    }
    go(1);
}

// The direction is stored before showStep(), which hands it to the slide. A move past either end,
// such as +1 from step 3, clamps to the same step and rebuilds nothing, though the direction is
// still updated.
void WelcomeView::go(int delta)
{
    const int step = std::clamp(m_step + delta, 0, stepCount - 1);
    m_forward = delta > 0;
    if (step == m_step)
        return;
    m_step = step;
    showStep();
}

// Returns a new page for m_step, owned by the view as its parent. Anything a page holds by itself
// is gone once the user leaves it.
QWidget *WelcomeView::makePage()
{
    switch (m_step) {
    case 0:
        return new WelcomeIntroStep(m_resources, this);
    case 1: {
        WelcomePlatformStep::Inputs inputs{m_inputs.history, m_inputs.board, m_pickedID, m_inputs.onPick};
        auto *page = new WelcomePlatformStep(
            std::move(inputs), m_clock,
            m_inputs.pickerServices ? m_inputs.pickerServices() : StopPickerModel::Services{}, this);
        // Remembers the choice so that a platform page built later, after Back for instance,
        // receives it through its inputs.
        connect(page, &WelcomePlatformStep::picked, this, [this](const QString &id) { m_pickedID = id; });
        return page;
    }
    case 2:
        return new WelcomePhoneStep(m_resources, m_clock, this);
    default:
        return new WelcomeReadyStep({m_inputs.boardSize, m_inputs.boardRows, m_inputs.boardSizeNames,
                                     m_inputs.opensAtLogin, m_inputs.setOpensAtLogin},
                                    this);
    }
}

// Replaces the current page with one for m_step, which must already be set. The old page is kept
// until the new one is placed, because a slide needs a picture of both.
void WelcomeView::showStep()
{
    // A slide still under way ends where it was going.
    if (m_slide)
        m_slide->finish();

    QWidget *old = m_page;
    m_page = makePage();
    // Gives the page its final geometry before it is shown and grabbed; otherwise the picture in
    // the slide could differ in size from the page that follows it.
    placePage();
    m_page->show();

    m_back->setEnabled(m_step > 0);
    m_back->update();
    m_backKey->setEnabled(m_step > 0);
    // On the platform step Return belongs to the stop picker.
    m_returnKey->setEnabled(m_step != 1);
    m_enterKey->setEnabled(m_step != 1);
    m_dots->setStep(m_step);
    m_continue->setText(continueTitle(m_step));
    m_continue->adjustSize();
    m_rail->setStep(m_step);

    // Nothing to slide from, animation turned off, or a view not on screen: the pages are swapped
    // directly.
    if (!old || !m_inputs.animates || !isVisible()) {
        delete old;
        layOut();
        return;
    }
    // The slide works on pictures, so the old widget can be deleted right away and the new one
    // hidden until the slide ends.
    PageSlide::Page leaving{old->grab(), old->pos()};
    PageSlide::Page arriving{m_page->grab(), m_page->pos()};
    delete old;
    m_page->hide();
    auto *slide = new PageSlide(std::move(leaving), std::move(arriving), m_forward, this);
    m_slide = slide;
    // Reveals the real page, then retires the slide. deleteLater() is used because the slide is
    // still emitting its signal. m_slide is cleared only if it still points to this slide, so a
    // newer one is not forgotten.
    connect(slide, &PageSlide::finished, this, [this, slide] {
        if (m_page)
            m_page->show();
        slide->hide();
        slide->deleteLater();
        if (m_slide == slide)
            m_slide = nullptr;
    });
    // Sizes the slide to the whole view and stacks it before it is shown.
    layOut();
    slide->show();
    slide->start();
}

// Each pixel missing from the usual height is taken off the space above the bar until the compact
// limit: 600 gives 40, 580 gives 20, and 572 or less gives 12.
int WelcomeView::barTopFor(int height)
{
    return std::clamp(barTop - (usualSize.height() - height), compactBarTop, barTop);
}

QRect WelcomeView::pageArea() const
{
    const int top = barTopFor(height()) + barHeight + pageTop;
    const int bottom = height() - m_rail->height() - pageBottom;
    // QRect's corners are inclusive, hence the -1. At 760 by 600 the area starts at (40, 80) and
    // is 680 wide.
    return QRect(QPoint(pageInset, top), QPoint(width() - pageInset - 1, bottom - 1));
}

QRect WelcomeView::pageGeometry(const QWidget *page) const
{
    QRect area = pageArea();
    // The phone page stands its media on the rail strip's bottom edge, and
    // its QR column reaches past the area's trailing edge.
    if (qobject_cast<const WelcomePhoneStep *>(page)) {
        area.setBottom(height() - 1);
        area.setRight(width() - 1);
    }
    return area;
}

void WelcomeView::placePage()
{
    const QRect geometry = pageGeometry(m_page);
    m_page->setGeometry(geometry);
    // The phone page is larger than the common area, so it is told where that area lies in its own
    // coordinates. Both share their top left corner, so the translated area starts at (0, 0).
    if (auto *phone = qobject_cast<WelcomePhoneStep *>(m_page))
        phone->setPageArea(pageArea().translated(-geometry.topLeft()));
}

// Safe to repeat, as everything is computed from the current size. The rail keeps its own height,
// which pageArea() also reads.
void WelcomeView::layOut()
{
    m_background->setGeometry(rect());
    const int top = barTopFor(height());
    m_back->move(barInset, top);
    const QSize dots = m_dots->sizeHint();
    m_dots->setGeometry((width() - dots.width()) / 2, top + (barHeight - dots.height()) / 2, dots.width(),
                        dots.height());
    m_rail->setGeometry(0, height() - m_rail->height(), width(), m_rail->height());
    if (m_page)
        placePage();
    const QSize button = m_continue->sizeHint();
    m_continue->setGeometry(width() - continueTrailing - button.width(), height() - continueBottom - button.height(),
                            button.width(), button.height());
    // Back to front: ground, rail, pages, bar, button.
    m_rail->raise();
    if (m_page)
        m_page->raise();
    if (m_slide) {
        // The slide covers the whole view, so the bar and the button must be raised after it to
        // stay visible and clickable.
        m_slide->setGeometry(rect());
        m_slide->raise();
    }
    m_back->raise();
    m_dots->raise();
    m_continue->raise();
}

void WelcomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window opens with the focus on Continue rather than on Back, the
    // first in the chain; the platform step's picker has already taken it
    // for its search field.
    if (!window()->focusWidget())
        m_continue->setFocus(Qt::OtherFocusReason);
}

// The view has no QLayout, so the children follow a new size only through this call.
void WelcomeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void WelcomeView::mousePressEvent(QMouseEvent *event)
{
    // The window has no title bar of its own to drag by here: the ground moves it.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        // Hands the drag to the window system. windowHandle() is null until the window has a
        // native handle, hence the check above.
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
