/*
 * Builds the settings form and passes each change on to the bindings it was given. The constructor
 * copies the row count, vehicle switch, track choice and language into members, builds three
 * sections into a scrolling body and puts the footer below it. The setters compare with those
 * copies, update the controls and then write; board size, level and taskbar icon are instead read
 * from their bindings each time. Hiding or showing a row makes the body ask for a new layout,
 * which FormScroll turns into a new size hint for the window. Texts are picked once while
 * building, so a language change needs a relaunch.
 */
#include "SettingsView.h"

#include "AppInfo.h"
#include "BoardSizes.h"
#include "FocusRing.h"
#include "FormGroup.h"
#include "LoginItem.h"
#include "PopUpPicker.h"
#include "SegmentedControl.h"
#include "Stepper.h"
#include "SwitchToggle.h"
#include "TabularNumber.h"
#include "TrackTile.h"
#include "VelboButtonStyle.h"
#include "WelcomeLinks.h"
#include "WindowPalette.h"
#include "WindowShaper.h"
#include "canvas/Fonts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int bodySize = 13;
constexpr int subheadlineSize = 11;

// The size is in pixels, not points, so it does not scale with the font DPI. Registration comes
// first, because the font asked for next is one of the application's own.
QFont uiFont(int size, Canvas::FontWeight weight = Canvas::FontWeight::Regular)
{
    Canvas::Fonts::ensureRegistered();
    QFont font = Canvas::Fonts::font(weight);
    font.setPixelSize(size);
    return font;
}

// Returns a label without a parent; the layout it is added to must take it over. The secondary
// tint is a palette role, not a fixed colour, so it follows a palette change by itself.
QLabel *text(const QString &content, int size = bodySize, bool secondary = false,
             Canvas::FontWeight weight = Canvas::FontWeight::Regular)
{
    auto *label = new QLabel(content);
    label->setFont(uiFont(size, weight));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Word wrap makes the label's height depend on its width. This is why FormScroll asks the body for
// heightForWidth() rather than a plain size hint.
QLabel *note(const QString &content)
{
    QLabel *label = text(content, subheadlineSize, true);
    label->setWordWrap(true);
    return label;
}

// A title with its explanation under it.
QWidget *titled(const QString &title, const QString &subtitle)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(text(title));
    column->addWidget(note(subtitle));
    return box;
}

// `leading`, flexible space, `trailing`.
QWidget *row(QWidget *leading, QWidget *trailing, Qt::Alignment alignment = Qt::AlignVCenter)
{
    // Only `leading` has a stretch factor, so it takes the spare width and pushes `trailing` to
    // the right edge at its own size. `trailing` may be null; the row then holds `leading` alone.
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(leading, 1, alignment);
    if (trailing)
        line->addWidget(trailing, 0, alignment);
    return box;
}

QLabel *sectionHeader(const QString &title)
{
    QLabel *label = text(title, subheadlineSize, true, Canvas::FontWeight::Semibold);
    // The same 12 px as FormGroup's row inset, so the header lines up with the text of the rows
    // beneath it. Change both together, and the footer's margin too.
    label->setContentsMargins(12, 0, 0, 0);
    return label;
}

// The footer's link: its text, then an arrow pointing up and right.
class LinkButton : public QAbstractButton
{
public:
    explicit LinkButton(const QString &title)
    {
        setText(title);
        setAccessibleName(title);
        setFont(uiFont(bodySize));
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        // Must agree with the measures in paintEvent(): a text 150 px wide asks for 150 + 3 + 9 =
        // 162 px. A smaller hint would cut the arrow off.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + gap + arrowSide, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = palette().color(QPalette::Highlight);
        painter.setPen(colour);
        const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
        painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        const QRectF box(textWidth + gap, (height() - arrowSide) / 2.0, arrowSide, arrowSide);
        QPainterPath arrow;
        // Two strokes in a 9 px box: the shaft from (1.5, 7.5) to (7.5, 1.5), then the head from
        // (3, 1.5) through that tip to (7.5, 6). The 1.5 px inset leaves room for the pen's width
        // and round caps.
        arrow.moveTo(box.left() + 1.5, box.bottom() - 1.5);
        arrow.lineTo(box.right() - 1.5, box.top() + 1.5);
        arrow.moveTo(box.left() + 3, box.top() + 1.5);
        arrow.lineTo(box.right() - 1.5, box.top() + 1.5);
        arrow.lineTo(box.right() - 1.5, box.bottom() - 3);
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arrow);
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), 4, FocusRing::colour(WindowPalette::of(*this), false));
    }

private:
    static constexpr int gap = 3;
    static constexpr int arrowSide = 9;
};

// The sections of the form, scrolling when the screen leaves less room than
// they need. It asks for their whole height; the window gives it less only
// on a small screen. Then its bar takes the body's right margin, so the rows
// keep their width and wrap as they do without it.
class FormScroll : public QScrollArea
{
public:
    // Takes `body` over through setWidget(). The body needs a layout of its own with its margins
    // already set, as resizeEvent() rewrites the right one.
    explicit FormScroll(QWidget *body)
    {
        setObjectName(QStringLiteral("formScroll"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // The window's ground shows through, in either palette.
        viewport()->setAutoFillBackground(false);
        body->setAutoFillBackground(false);
        setWidget(body);
        body->installEventFilter(this);
        styleBar();
        // The controls take the focus, not the area; whichever gets it, by
        // Tab from anywhere or by a click, is scrolled into view.
        setFocusPolicy(Qt::NoFocus);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // The signal reports focus changes in the whole application, and `now` is null when
            // focus leaves it. Only a widget inside the body may be scrolled to; 8 px stay free
            // above or below it.
            if (now && widget()->isAncestorOf(now))
                ensureWidgetVisible(now, 0, 8);
        });
    }

    // Measures the body at the full form width, so that wrapped notes count with all their lines.
    // The result is the height at which nothing has to scroll, and resizeEvent() compares against
    // it.
    QSize sizeHint() const override
    {
        const QWidget *body = widget();
        const int height =
            body->hasHeightForWidth() ? body->heightForWidth(SettingsView::formWidth) : body->sizeHint().height();
        return {SettingsView::formWidth, height};
    }

    // Lets the window squeeze the sections down to 120 px, or to their whole height if that is
    // less. SettingsView::setHeightLimit() relies on this floor through the view's own minimum
    // size.
    QSize minimumSizeHint() const override { return {SettingsView::formWidth, std::min(sizeHint().height(), 120)}; }

protected:
    // Showing or hiding a row, such as the position row or the tiles, posts a LayoutRequest to the
    // body. updateGeometry() then makes the outer layout ask sizeHint() again. The event is passed
    // on, never swallowed, because the base class needs it to resize the body.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Rows came or went: the window follows.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

    // The bar's style sheet holds fixed rgba values taken from the palette, so it has to be built
    // again when the palette changes.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            styleBar();
        QScrollArea::changeEvent(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        // Decided from the whole height, so that the bar never comes and
        // goes with the wrapping it causes.
        const bool scrolls = event->size().height() < sizeHint().height();
        // The event carries the viewport's size. With the horizontal bar always off, showing the
        // vertical one takes width but no height, so the measured height stays the same whichever
        // policy is set here.
        setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QMargins margins = widget()->layout()->contentsMargins();
        // The bar takes barWidth from the viewport and the margin gives the same amount back. Were
        // bodyMargin 20, it would become 8, and 8 + 12 keeps the rows as wide as before. A margin
        // narrower than the bar stops at 0.
        margins.setRight(scrolls ? std::max(0, SettingsView::bodyMargin - barWidth) : SettingsView::bodyMargin);
        widget()->layout()->setContentsMargins(margins);
        QScrollArea::resizeEvent(event);
    }

private:
    // A slim rounded thumb in the window's text colour on its ground, no
    // arrows: the platform's grey bar is lost on the dark ground.
    void styleBar()
    {
        const WindowPalette colours = WindowPalette::of(*this);
        const QColor thumb = colours.primaryAt(0.45);
        const QColor pressed = colours.primaryAt(0.6);
        const auto rgba = [](const QColor &c) {
            return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
        };
        // The 3 px margins at the sides leave 12 - 6 = 6 px for the thumb, and half of that, 3, is
        // the radius that rounds its ends fully. Both follow barWidth, but the 6 must match the
        // margins written in the sheet.
        verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 4px 3px 4px 3px; }"
                           "QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: 32px; }"
                           "QScrollBar::handle:vertical:pressed { background: %4; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(barWidth)
                .arg(rgba(thumb))
                .arg((barWidth - 6) / 2)
                .arg(rgba(pressed)));
    }

    static constexpr int barWidth = 12;
};

} // namespace

// Gathers the real services. What stays empty shapes the form: without `loginItem` the login row
// is not built, and without `shortVersion` the footer names a development build. A bare build gets
// neither.
SettingsView::Services SettingsView::Services::system()
{
    Services services{Defaults::standard(), Relauncher::system(), std::nullopt, {}, std::nullopt};
    if (LoginItem::isAvailable())
        services.loginItem = Binding<bool>{[] { return LoginItem::isEnabled(); }, [](bool on) { LoginItem::set(on); }};
    services.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    const QString shortVersion = QString::fromUtf8(AppInfo::shortVersion);
    if (!Defaults::isBareBuild() && !shortVersion.isEmpty())
        services.shortVersion = shortVersion;
    services.managerWithoutDesktopLevel = WindowShaper::managerWithoutDesktopLevel();
    return services;
}

SettingsView::SettingsView(SettingsActions actions, QWidget *parent)
    : SettingsView(std::move(actions), Services::system(), parent)
{
}

// The initialisers read m_actions and m_services, not the parameters, which have been moved from
// by then; both members must therefore be declared before those that use them. A stored row count
// out of range is shown clamped but not written back until the user steps it.
SettingsView::SettingsView(SettingsActions actions, Services services, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_services(std::move(services))
    , m_isBoardMoved(m_actions.isBoardMoved)
    , m_rows(std::clamp(m_actions.boardRows.value(), minimumRows, maximumRows))
    , m_language(L::choice(m_services.defaults))
    , m_vehicles(m_actions.showsVehicles.value())
    , m_onEdge(m_actions.runsOnScreenEdge.value())
{
    setFixedWidth(formWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    outer->setSpacing(0);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(bodyMargin, 20, bodyMargin, 12);
    form->setSpacing(6);
    buildBoardSection(form);
    form->addSpacing(10);
    buildVehiclesSection(form);
    form->addSpacing(10);
    buildGeneralSection(form);
    // Created after the sections, so the body is complete when it is handed over. paintEvent()
    // uses m_scroll without a null check and depends on it being set here.
    m_scroll = new FormScroll(body);
    outer->addWidget(m_scroll, 1);
    buildFooter(outer);
}

// A limit below the view's minimum is raised to that minimum. If the footer and the squeezed
// sections need 170 px, for instance, a limit of 100 becomes 170.
void SettingsView::setHeightLimit(int height)
{
    // The sections scroll; the footer stays in view.
    setMaximumHeight(std::max(height, minimumSizeHint().height()));
}

QString SettingsView::version(const std::optional<QString> &shortVersion)
{
    if (shortVersion)
        return QStringLiteral("Velbo ") + *shortVersion;
    return L::pick(QStringLiteral("Vývojové sestavení"), QStringLiteral("Development build"));
}

// The size control has no copy in the view: it is set from its binding here, after a click and on
// each watched change. The watch gets `segments` as its context, so it ends with the control that
// its callback captures. The stepper works on m_rows through setRows() instead.
void SettingsView::buildBoardSection(QBoxLayout *form)
{
    form->addWidget(sectionHeader(L::pick(QStringLiteral("Tabule"), QStringLiteral("Board"))));
    auto *group = new FormGroup;

    // Size: one segment per board size, bound to the overlay directly.
    QStringList names;
    for (const BoardPlacement::Size &size : BoardPlacement::boardSizes())
        names.append(size.name);
    auto *segments = new SegmentedControl(names);
    segments->setObjectName(QStringLiteral("boardSize"));
    for (int i = 0; i < segments->count(); ++i)
        segments->segment(i)->setObjectName(QStringLiteral("boardSize%1").arg(i));
    segments->setCurrentIndex(m_actions.boardSize.value());
    // Choosing the current size again writes nothing. The index is read back from the binding
    // afterwards, so the control shows the size that is in force, even if the write did not take
    // the one clicked.
    connect(segments, &SegmentedControl::activated, this, [this, segments](int index) {
        if (index != m_actions.boardSize.value())
            m_actions.boardSize.write(index);
        segments->setCurrentIndex(m_actions.boardSize.value());
    });
    // A size chosen elsewhere (the onboarding, the board) shows here too.
    if (m_actions.watchBoardSize)
        m_actions.watchBoardSize(segments,
                                 [this, segments] { segments->setCurrentIndex(m_actions.boardSize.value()); });
    group->addRow(row(text(L::pick(QStringLiteral("Velikost"), QStringLiteral("Size"))), segments));

    // Rows: a stepper over the view's copy.
    auto *stepper = new QWidget;
    auto *stepperRow = new QHBoxLayout(stepper);
    stepperRow->setContentsMargins(0, 0, 0, 0);
    stepperRow->setSpacing(8);
    m_rowsValue = new TabularNumber(m_rows);
    m_rowsValue->setFont(uiFont(bodySize));
    m_rowsValue->setForegroundRole(QPalette::PlaceholderText);
    m_rowsValue->setObjectName(QStringLiteral("rowsValue"));
    auto *steps = new Stepper;
    QToolButton *down = &steps->down();
    down->setObjectName(QStringLiteral("rowsDown"));
    down->setAccessibleName(L::pick(QStringLiteral("Méně"), QStringLiteral("Fewer")));
    QToolButton *up = &steps->up();
    up->setObjectName(QStringLiteral("rowsUp"));
    up->setAccessibleName(L::pick(QStringLiteral("Více"), QStringLiteral("More")));
    m_rowsDown = down;
    m_rowsUp = up;
    connect(down, &QToolButton::clicked, this, [this] { setRows(m_rows - 1); });
    connect(up, &QToolButton::clicked, this, [this] { setRows(m_rows + 1); });
    stepperRow->addWidget(m_rowsValue);
    stepperRow->addWidget(steps);
    // The same limits as in setRows(), which keeps the buttons right after each step; this sets
    // them for the first display, when the count may already be at an end of its range.
    down->setEnabled(m_rows > minimumRows);
    up->setEnabled(m_rows < maximumRows);
    group->addRow(row(text(L::pick(QStringLiteral("Zobrazené odjezdy"), QStringLiteral("Departures shown"))), stepper));

    // Position: only while the board is away from its place.
    auto *reset = new VelboButtonStyle(L::pick(QStringLiteral("Vrátit k panelu"), QStringLiteral("Reset to the panel")),
                                       VelboButtonOptions{false, true, std::nullopt});
    reset->setObjectName(QStringLiteral("resetPosition"));
    m_positionRow = row(text(L::pick(QStringLiteral("Umístění"), QStringLiteral("Position"))), reset);
    m_positionRow->setObjectName(QStringLiteral("positionRow"));
    m_positionRow->setVisible(m_isBoardMoved);
    // The reset callback may be empty, yet the row goes either way. The moved state was read once
    // when the view was built, so a board dragged away later does not bring the row back in this
    // view.
    connect(reset, &QAbstractButton::clicked, this, [this] {
        if (m_actions.resetBoardPosition)
            m_actions.resetBoardPosition();
        m_isBoardMoved = false;
        m_positionRow->setVisible(false);
    });
    group->addRow(m_positionRow);
    form->addWidget(group);
}

void SettingsView::buildVehiclesSection(QBoxLayout *form)
{
    form->addWidget(sectionHeader(L::pick(QStringLiteral("Vozidla"), QStringLiteral("Vehicles"))));
    auto *group = new FormGroup;

    auto *toggle = new SwitchToggle;
    toggle->setObjectName(QStringLiteral("showsVehicles"));
    // Set before the signal is connected, so showing the stored state does not count as a change.
    // The same order holds for the login and taskbar switches, which would otherwise write during
    // building.
    toggle->setChecked(m_vehicles);
    const QString title = L::pick(QStringLiteral("Zobrazovat vozidla"), QStringLiteral("Show vehicles"));
    toggle->setAccessibleName(title);
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) { setVehicles(on); });
    group->addRow(row(titled(title,
                             L::pick(QStringLiteral("Před každým odjezdem přijede tramvaj, autobus nebo vlak. "
                                                    "Po vypnutí zůstane jen tabule."),
                                     QStringLiteral("A tram, bus or train rolls in before each departure. "
                                                    "Off, only the board is shown."))),
                      toggle));

    m_runAlong = new QWidget;
    m_runAlong->setObjectName(QStringLiteral("runAlong"));
    auto *column = new QVBoxLayout(m_runAlong);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *tiles = new QWidget;
    auto *tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(8);
    // Both tiles share this one binding. Reading gives the view's copy, and writing goes through
    // setOnEdge(), so choosing one tile also changes what the other one reads.
    const Binding<bool> selection{[this] { return m_onEdge; }, [this](bool onEdge) { setOnEdge(onEdge); }};
    auto *dockTile = new TrackTile(false, L::pick(QStringLiteral("Panelu"), QStringLiteral("The panel")), selection);
    dockTile->setObjectName(QStringLiteral("dockTile"));
    auto *edgeTile =
        new TrackTile(true, L::pick(QStringLiteral("Okraji obrazovky"), QStringLiteral("Screen's edge")), selection);
    edgeTile->setObjectName(QStringLiteral("edgeTile"));
    tileRow->addWidget(dockTile);
    tileRow->addWidget(edgeTile);
    column->addWidget(row(text(L::pick(QStringLiteral("Jezdí po"), QStringLiteral("Run along"))), tiles, Qt::AlignTop));
    column->addWidget(note(L::pick(
        QStringLiteral("Šířka panelu se odhaduje. Když vozidla zastavují jinde, zvolte spodní okraj obrazovky; "
                       "tabule se přesune také."),
        QStringLiteral("The panel's width is estimated. If vehicles stop in the wrong place, choose the screen's "
                       "bottom edge; the board moves there too."))));
    m_runAlong->setVisible(m_vehicles);
    group->addRow(m_runAlong);
    form->addWidget(group);
}

void SettingsView::buildGeneralSection(QBoxLayout *form)
{
    form->addWidget(sectionHeader(L::pick(QStringLiteral("Obecné"), QStringLiteral("General"))));
    auto *group = new FormGroup;

    // Where the board lives, bound to the overlay directly.
    auto *level = new PopUpPicker;
    level->setObjectName(QStringLiteral("boardLevel"));
    level->setFont(uiFont(bodySize));
    level->addItem(L::pick(QStringLiteral("Nad okny"), QStringLiteral("Above windows")), false);
    level->addItem(L::pick(QStringLiteral("Na ploše"), QStringLiteral("On the desktop")), true);
    // Positions 0 and 1 must match the order of the two items added above. The handler goes by the
    // item's bool data instead, so only this line depends on the order.
    level->setCurrentIndex(m_actions.staysOnDesktop.value() ? 1 : 0);
    // activated() comes from the user's choice and not from setCurrentIndex(), but also when the
    // current item is picked again; hence the comparison before writing.
    connect(level, &QComboBox::activated, this, [this, level](int index) {
        const bool onDesktop = level->itemData(index).toBool();
        if (onDesktop != m_actions.staysOnDesktop.value())
            m_actions.staysOnDesktop.write(onDesktop);
    });
    // The manager changes only the explanation; the picker is built the same way in both cases.
    // arg() belongs to the first branch alone, so both of its translations need a %1.
    const std::optional<QString> &manager = m_services.managerWithoutDesktopLevel;
    const QString subtitle = manager
        ? L::pick(QStringLiteral("Se správcem oken %1 není volba „Na ploše“ dostupná: tabule zůstává nad okny."),
                  QStringLiteral("“On the desktop” is not available with the %1 window manager: the board "
                                 "stays above windows."))
              .arg(*manager)
        : L::pick(QStringLiteral("Na ploše tabuli i vozidla překryjí ostatní okna."),
                  QStringLiteral("On the desktop, other windows cover the board and its vehicles."));
    group->addRow(
        row(titled(L::pick(QStringLiteral("Tabule se zobrazuje"), QStringLiteral("Board is shown")), subtitle), level));

    // An empty binding means no login item, and the row is left out altogether rather than
    // disabled. The state is read once, here.
    if (m_services.loginItem) {
        auto *login = new SwitchToggle;
        login->setObjectName(QStringLiteral("opensAtLogin"));
        const QString title = L::pick(QStringLiteral("Spouštět po přihlášení"), QStringLiteral("Open at login"));
        login->setAccessibleName(title);
        login->setChecked(m_services.loginItem->value());
        // The toggle keeps what the user chose, also when the switch failed.
        connect(login, &QCheckBox::toggled, this, [this](bool on) { m_services.loginItem->write(on); });
        group->addRow(row(text(title), login));
    }

    auto *taskbarIcon = new SwitchToggle;
    taskbarIcon->setObjectName(QStringLiteral("showsInTaskbar"));
    const QString taskbarTitle =
        L::pick(QStringLiteral("Zobrazit ikonu na hlavním panelu"), QStringLiteral("Show icon in the taskbar"));
    taskbarIcon->setAccessibleName(taskbarTitle);
    taskbarIcon->setChecked(m_actions.showsInTaskbar.value());
    connect(taskbarIcon, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_actions.showsInTaskbar.value())
            m_actions.showsInTaskbar.write(on);
    });
    group->addRow(row(text(taskbarTitle), taskbarIcon));

    auto *language = new PopUpPicker;
    language->setObjectName(QStringLiteral("language"));
    language->setFont(uiFont(bodySize));
    // Each item carries the choice's raw value as its data, which the handler turns back into a
    // choice; data it does not recognise changes nothing. The language names stay untranslated.
    // The item just added is the last one, hence count() - 1 for the current choice.
    for (const L::Choice choice : L::allChoices) {
        QString label;
        switch (choice) {
        case L::Choice::system:
            label = L::pick(QStringLiteral("Podle systému"), QStringLiteral("Same as the system"));
            break;
        case L::Choice::english:
            label = QStringLiteral("English");
            break;
        case L::Choice::czech:
            label = QStringLiteral("Čeština");
            break;
        }
        language->addItem(label, L::rawValue(choice));
        if (choice == m_language)
            language->setCurrentIndex(language->count() - 1);
    }
    connect(language, &QComboBox::activated, this, [this, language](int index) {
        if (const auto choice = L::choiceFromRawValue(language->itemData(index).toString()))
            chooseLanguage(*choice);
    });
    group->addRow(row(titled(L::pick(QStringLiteral("Jazyk"), QStringLiteral("Language")),
                             L::pick(QStringLiteral("Velbo se kvůli změně znovu otevře."),
                                     QStringLiteral("Velbo reopens to switch."))),
                      language));
    form->addWidget(group);
}

// Receives the outer layout, not the scrolling form, so the footer stays in place while the
// sections move. Its fixed height leaves spare room to the scroll area, and bodyMargin + 12 lines
// its text up with the text in the rows.
void SettingsView::buildFooter(QBoxLayout *form)
{
    QLabel *versionText = text(version(m_services.shortVersion), bodySize, true);
    versionText->setObjectName(QStringLiteral("version"));
    auto *link =
        new LinkButton(L::pick(QStringLiteral("Velbo do telefonu"), QStringLiteral("Get Velbo on your phone")));
    link->setObjectName(QStringLiteral("appLink"));
    connect(link, &QAbstractButton::clicked, this, [this] {
        if (m_services.openUrl)
            m_services.openUrl(WelcomeLinks::appURL());
    });
    QWidget *footer = row(versionText, link);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setContentsMargins(bodyMargin + 12, 10, bodyMargin + 12, 0);
    footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    form->addWidget(footer);
}

// The bar policy serves as the flag for scrolling: FormScroll::resizeEvent() sets it to always on
// only when the sections do not fit.
void SettingsView::paintEvent(QPaintEvent *)
{
    // While the sections scroll, a hairline shows where they pass under the footer.
    if (m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn)
        return;
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.1f);
    // QRect::bottom() is the last row inside the area: at top 0 and height 400 it is 399, so the
    // line lies at 400, just below. Inside the area the child would be painted over it.
    painter.fillRect(QRect(0, m_scroll->geometry().bottom() + 1, width(), 1), line);
}

// At the upper end a step up is clamped back to the present count and returns early, so nothing is
// written. Otherwise the copy, the number and both buttons are brought up to date before the
// binding is called.
void SettingsView::setRows(int rows)
{
    rows = std::clamp(rows, minimumRows, maximumRows);
    if (rows == m_rows)
        return;
    m_rows = rows;
    m_rowsValue->setValue(rows);
    m_rowsDown->setEnabled(rows > minimumRows);
    m_rowsUp->setEnabled(rows < maximumRows);
    m_actions.boardRows.write(rows);
}

// Hiding the track choice does not reset it: m_onEdge stays, and the same tile is selected when
// vehicles are switched on again.
void SettingsView::setVehicles(bool shows)
{
    if (shows == m_vehicles)
        return;
    m_vehicles = shows;
    m_runAlong->setVisible(shows);
    m_actions.showsVehicles.write(shows);
}

// The tiles read m_onEdge through their binding and are not told of a change. Updating their
// container repaints both, so the old choice loses its mark as the new one gains it.
void SettingsView::setOnEdge(bool onEdge)
{
    if (onEdge == m_onEdge)
        return;
    m_onEdge = onEdge;
    m_runAlong->update();
    m_actions.runsOnScreenEdge.write(onEdge);
}

// The choice must be stored before the relaunch, as a new view reads its language from these
// defaults. Picking the language already chosen returns early and so does not reopen the
// application.
void SettingsView::chooseLanguage(L::Choice choice)
{
    if (choice == m_language)
        return;
    m_language = choice;
    L::setChoice(choice, m_services.defaults);
    L::relaunchInNewLanguage(m_services.defaults, m_services.relauncher);
}
