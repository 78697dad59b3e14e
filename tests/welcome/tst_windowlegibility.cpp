// What a reader sees of every window, in both languages and both palettes:
// no text cut by its frame or by what holds it, every text readable against
// what is actually painted behind it (WCAG AA), and headings on one line.
#include "ConfigHome.h"
#include "FakeClock.h"
#include "FakeColorSchemeSource.h"
#include "PickerFixture.h"
#include "RingArea.h"
#include "SettingsFixture.h"
#include "WelcomeFixture.h"

#include "L.h"
#include "MoveOffer.h"
#include "PickerRow.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "StopPickerView.h"
#include "StopPickerWindow.h"
#include "StyledText.h"
#include "SwitchToggle.h"
#include "VelboButtonStyle.h"
#include "WelcomePhoneStep.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"
#include "WindowPalette.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

using Scheme = WindowPalette::Scheme;
// Lets addColumn and QFETCH carry a scheme. The macro has to stand outside any namespace, hence
// its place above the unnamed one.
Q_DECLARE_METATYPE(WindowPalette::Scheme)

namespace {

// Boxes measured in window coordinates must be multiplied by this before a pixel is looked up in a
// picture.
constexpr double renderScale = 2; // stems of small text reach their full colour

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The order of the colours does not matter. Equal colours give 1, and black on white gives (1 +
// 0.05) / (0 + 0.05) = 21, the largest value possible.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text a reader is meant to read, with the font it is set in.
struct Text
{
    // Not owned; valid as long as the window it was found in.
    QWidget *widget;
    QString text;
    QFont font;
    bool heading = false;
};

// Classes are tried in turn and the first that fits wins, so one widget gives at most one text.
// Widgets scrolled out of sight are included, as isVisibleTo() asks only whether they are hidden.
QList<Text> textsOf(QWidget &window)
{
    QList<Text> texts;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        // Disabled controls are left out: WCAG asks no contrast of them.
        if (!w->isVisibleTo(&window) || !w->isEnabled() || w->width() <= 0)
            continue;
        if (auto *styled = qobject_cast<StyledText *>(w)) {
            // A heading is known by its capitals alone, so a styled text set in all uppercase must
            // also fit on one line.
            const bool heading = styled->style().font.capitalization() == QFont::AllUppercase;
            texts.append({w, styled->text(), styled->style().font, heading});
        } else if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty()) {
            texts.append({w, label->text(), label->font()});
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // An empty field shows its placeholder, so that is the text held to the contrast.
            texts.append({w, edit->text().isEmpty() ? edit->placeholderText() : edit->text(), edit->font()});
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            texts.append({w, combo->currentText(), combo->font()});
        } else if (auto *button = qobject_cast<QAbstractButton *>(w);
                   button && !button->text().isEmpty() && button->text().size() > 1) {
            // A button with a single character is passed over and is not checked at all.
            texts.append({w, button->text(), button->font()});
        } else if (qobject_cast<PickerRow *>(w)) {
            // The row is taken as one text, named by what it tells a screen reader.
            texts.append({w, w->accessibleName(), w->font()});
        }
    }
    return texts;
}

QString nameOf(const Text &t)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(t.widget->metaObject()->className()), t.text.left(40));
}

// The part of the widget that its ancestors leave visible, in the window.
QRect visiblePart(QWidget *widget, QWidget &window)
{
    // Starts from the whole widget and cuts it by each holder up to the window. A text 200 wide at
    // the left edge of a holder 150 wide comes out 150 wide, which then differs from its own
    // frame.
    QRect part(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        part &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
        // What lies above the window does not clip it, so the walk ends here.
        if (p == &window)
            break;
    }
    return part;
}

QScrollArea *enclosingScrollArea(QWidget *widget)
{
    // Gives the nearest scroll area, or null for a widget that is not inside one.
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p))
            return scroll;
    return nullptr;
}

// The height the text needs at the widget's width, and whether it fits across.
struct Need
{
    // Zero means that there is no demand in this direction, since 0 passes any comparison with the
    // widget's size.
    int width = 0;
    int height = 0;
};

// Wrapped text can always be made to fit across, so only its height is asked for; text on one line
// needs its width as well.
Need needOf(const Text &t)
{
    if (auto *styled = qobject_cast<StyledText *>(t.widget))
        return {0, styled->heightForWidth(styled->width())};
    if (auto *label = qobject_cast<QLabel *>(t.widget)) {
        const QRect inside = label->contentsRect();
        if (label->wordWrap())
            return {0, label->heightForWidth(label->width())};
        const QFontMetrics metrics(label->font());
        // The label's own margins are added to the line: with a label 30 high, 20 of it inside,
        // and a line of 16, the need is 16 + 10 = 26.
        return {metrics.horizontalAdvance(label->text()), metrics.height() - inside.height() + label->height()};
    }
    if (qobject_cast<VelboButtonStyle *>(t.widget) || qobject_cast<QAbstractButton *>(t.widget)) {
        // The height is capped at what the button has, so a button can fail only across, never
        // below.
        const QSize hint = t.widget->sizeHint();
        return {hint.width(), std::min(hint.height(), t.widget->height())};
    }
    if (auto *combo = qobject_cast<QComboBox *>(t.widget))
        return {combo->sizeHint().width(), combo->sizeHint().height()};
    // Line edits and picker rows end up here: they are checked for being cut by their holder and
    // for contrast, not for a size.
    return {};
}

// Large text in the sense of WCAG: 18 point, or 14 point in bold, at 96 dots per inch. 18 x 96 /
// 72 gives 24 pixels.
bool isLarge(const QFont &font)
{
    // pixelSize() is -1 for a font set in points, so the points are converted then.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 24 || (pixels >= 18.66 && font.weight() >= QFont::Bold);
}

// The ground behind a text is the colour most of its box shows; the text's
// colour is the pixel in the box that stands out most against it.
std::pair<QRgb, QRgb> groundAndInk(const QImage &picture, QRect box)
{
    // From window coordinates to pixels of the picture: a box at 10,5 of 100 x 20 becomes one at
    // 20,10 of 200 x 40. What falls outside the picture is cut off, so the lookups below stay in
    // range.
    box = QRect(QPoint(int(box.left() * renderScale), int(box.top() * renderScale)),
                QSize(int(box.width() * renderScale), int(box.height() * renderScale)))
              .intersected(picture.rect());
    // Keyed by colour with the alpha forced to opaque. The map is walked in a fixed order, so two
    // colours with equal counts give the same ground on every run.
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    int most = -1;
    for (const auto &[colour, count] : counts)
        if (count > most)
            most = count, ground = colour;
    // Begins at the ground, so a box of a single colour yields ink equal to ground, a ratio of 1,
    // and fails. Smoothed edges lie between the two colours and lose to the full stroke.
    QRgb ink = ground;
    for (const auto &[colour, count] : counts)
        if (contrast(colour, ground) > contrast(ink, ground))
            ink = colour;
    return {ground, ink};
}

QImage picture(QWidget &window)
{
    // Twice the window's size with a pixel ratio to match: the window paints in its own
    // coordinates but with twice the detail, so 700 x 500 gives 1400 x 1000 pixels.
    QImage image(window.size() * renderScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(renderScale);
    // Laid under everything first, so a part that paints nothing shows the window's colour and not
    // leftover memory.
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// The most a pixel of `around` changed from `before` to `after` (contrast).
double largestChange(const QImage &before, const QImage &after, QRect around)
{
    // 1 is the contrast of a colour with itself, so an unchanged area returns 1. Pixels outside
    // the picture are skipped, and both pictures must have the same size. Being a contrast, it
    // does not see a change of hue at equal luminance.
    double best = 1;
    for (int y = int(around.top() * renderScale); y < int(around.bottom() * renderScale); ++y)
        for (int x = int(around.left() * renderScale); x < int(around.right() * renderScale); ++x)
            if (before.rect().contains(x, y))
                best = std::max(best, contrast(before.pixel(x, y), after.pixel(x, y)));
    return best;
}

// Each channel may differ by up to 3 of 255: 250 passes for 253, 249 does not. Alpha is not looked
// at.
bool near(QRgb pixel, const QColor &colour)
{
    const auto close = [](int a, int b) { return std::abs(a - b) <= 3; };
    return close(qRed(pixel), colour.red()) && close(qGreen(pixel), colour.green())
        && close(qBlue(pixel), colour.blue());
}

// One window of the application as a test builds it.
struct Shown
{
    // Destroyed in reverse order: the offer before the desktop that answers it, the window before
    // the service and the clock given to it. The pointers also keep those objects at their
    // addresses when a Shown is returned by value.
    std::unique_ptr<PickerFixture> picker;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakePickerService> service;
    std::unique_ptr<QWidget> window;
    // The move offer: its box belongs to it; the desktop answers its scheme.
    std::unique_ptr<FakeColorSchemeSource> desktop;
    std::unique_ptr<MoveOffer> offer;

    // Either the offer or the window is set. The offer's box exists only after offerMove(), which
    // moveOffer() calls before it returns.
    QWidget &top() const { return offer ? *static_cast<QWidget *>(offer->offer()) : *window; }
};

// Two platforms share a name and differ in their lines, and the last goes without the final two
// arguments, so lists show both fuller and sparer entries.
QList<StopSearchResult> somePlatforms()
{
    return {platform(QStringLiteral("U1040Z1P"), QStringLiteral("Anděl"), {QStringLiteral("4"), QStringLiteral("9")},
                     QStringLiteral("A"), QStringLiteral("Na Knížecí")),
            platform(QStringLiteral("U1040Z2P"), QStringLiteral("Anděl"), {QStringLiteral("137")}, QStringLiteral("B"),
                     QStringLiteral("Smíchovské nádraží")),
            platform(QStringLiteral("U529Z1P"), QStringLiteral("Palmovka"), {QStringLiteral("8")})};
}

Shown welcome(int step, QSize size, Scheme scheme)
{
    Shown shown;
    shown.clock = std::make_unique<FakeClock>();
    shown.service = std::make_unique<FakePickerService>();
    auto window = std::make_unique<WelcomeWindow>();
    WelcomeInputs inputs = stillWelcomeInputs(step, *shown.clock, *shown.service, true);
    inputs.history = somePlatforms();
    window->setView(new WelcomeView(std::move(inputs)));
    // Applied once the view is in the window and before it is shown, so that the first painting is
    // already in the scheme under test.
    WindowPalette::forScheme(scheme).applyTo(*window);
    window->resize(size);
    window->show();
    shown.window = std::move(window);
    return shown;
}

Shown picker(Scheme scheme)
{
    Shown shown;
    shown.clock = std::make_unique<FakeClock>();
    shown.service = std::make_unique<FakePickerService>();
    auto window = std::make_unique<StopPickerWindow>();
    StopPickerInputs inputs;
    // The same platform is first in the history below, which is what makes one of the rows a
    // chosen one.
    inputs.currentIDs = {QStringLiteral("U1040Z1P")};
    inputs.history = somePlatforms();
    inputs.mode = std::make_shared<StopPickerMode>(true);
    inputs.onPick = [](const StopSearchResult &) {};
    inputs.onToggle = [](const StopSearchResult &) {};
    StopPickerView &view = window->present(std::move(inputs), pickerServices(*shown.clock, *shown.service));
    window->setScheme(scheme);
    window->show();
    // Rows to read: the history, one of them chosen.
    view.model().setTab(StopPickerModel::Tab::history);
    shown.window = std::move(window);
    return shown;
}

// The panel along the bottom of the small screens the windows must fit.
constexpr int panelHeight = 30;

// The work area has to be set before this is called, as show() does. The last argument, when
// given, is handed to the view as a service.
Shown settings(Scheme scheme, bool moved, std::optional<QString> managerWithoutDesktopLevel = std::nullopt)
{
    Shown shown;
    auto window = std::make_unique<SettingsWindow>();
    SettingsActions actions = stillSettingsActions(moved);
    SettingsView::Services services = stillSettingsServices(QStringLiteral("velbo-legibility-test"), std::nullopt);
    services.managerWithoutDesktopLevel = std::move(managerWithoutDesktopLevel);
    window->present(new SettingsView(std::move(actions), std::move(services)));
    window->setScheme(scheme);
    shown.window = std::move(window);
    return shown;
}

// The offer to move a copy that runs from removable media, in the scheme
// the desktop answers.
Shown moveOffer(Scheme scheme)
{
    Shown shown;
    shown.desktop = std::make_unique<FakeColorSchemeSource>(scheme == Scheme::dark ? ColorSchemeSource::Scheme::dark
                                                                                   : ColorSchemeSource::Scheme::light);
    // The source is process-wide and is set before the offer is made, so the offer can find its
    // scheme from the start.
    SystemColorScheme::setSource(shown.desktop.get());
    shown.offer = std::make_unique<MoveOffer>(MoveOffer::Asked{}, MoveOffer::Services{});
    shown.offer->offerMove(AppLocation::Misplaced::diskImage, [] {});
    return shown;
}

// The sizes a window takes: the welcome window from its smallest (a small
// screen under a panel) through its usual size to maximised on a 1440 x 900
// screen under a panel; settings at their own size and on a
// 1280 x 720 screen under a panel; the others have one size.
QList<QSize> sizesOf(const QString &window)
{
    // An invalid size means the window's own. For settings a valid size is that of the screen, not
    // of the window, so 1280 x 720 is never compared with the window itself.
    if (window == u"settings")
        return {QSize(), QSize(1280, 720)};
    if (window == u"picker" || window == u"offer")
        return {QSize()};
    return {WelcomeView::smallestSize, QSize(760, 545), WelcomeView::usualSize, QSize(1200, 820), QSize(1440, 851)};
}

// The position is the step number: show() turns "phone" into step 2 by its index. Another order
// here would open the wrong pages under the old names.
const QStringList welcomeSteps{QStringLiteral("intro"), QStringLiteral("platform"), QStringLiteral("phone"),
                               QStringLiteral("ready")};

// Builds any window by its name in a data row. For settings it first sets the work area, which
// stays in force until cleanup() clears it; 1280 x 720 leaves 690 above the panel.
Shown show(const QString &window, QSize size, Scheme scheme)
{
    if (window == u"picker")
        return picker(scheme);
    if (window == u"settings" && size.isValid()) {
        // A small screen, and every row and the longest texts the form can have.
        WindowPlacement::setWorkAreaForTesting(QRect(0, 0, size.width(), size.height() - panelHeight));
        return settings(scheme, true, QStringLiteral("i3"));
    }
    if (window == u"settings") {
        // A screen with room for all of it.
        WindowPlacement::setWorkAreaForTesting(QRect(0, 0, 1920, 1080 - panelHeight));
        return settings(scheme, true);
    }
    if (window == u"offer")
        return moveOffer(scheme);
    return welcome(int(welcomeSteps.indexOf(window)), size.isValid() ? size : WelcomeView::usualSize, scheme);
}

// A control as a failure names it: its class and what it reads.
QString controlName(const QWidget &control)
{
    // The accessible name comes first; a button without one is named by its text.
    QString reads = control.accessibleName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control); button && reads.isEmpty())
        reads = button->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(control.metaObject()->className()), reads);
}

QString sizeName(QSize size)
{
    return size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : QStringLiteral("own size");
}

// One row per window and palette, for the tests that take the window's
// name and its scheme.
void addWindowRows(const QStringList &windows)
{
    // Tests that use these rows must fetch "window" and "scheme" under just these names. Four
    // windows give eight rows.
    QTest::addColumn<QString>("window");
    QTest::addColumn<Scheme>("scheme");
    for (const QString &window : windows)
        for (const Scheme scheme : {Scheme::light, Scheme::dark})
            QTest::addRow("%s %s", qPrintable(window), scheme == Scheme::dark ? "dark" : "light") << window << scheme;
}

} // namespace

class TestWindowLegibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check here makes Qt Test skip all the tests, so none runs without the configuration
    // folder being reset.
    void initTestCase() { QVERIFY(m_home.reset()); }
    // Runs after each data row, also when a check ended it early, so a failing row cannot pass its
    // language, scheme or work area on to the next.
    void cleanup()
    {
        L::overrideForTesting(std::nullopt);
        SystemColorScheme::setSource(nullptr);
        WindowPlacement::setWorkAreaForTesting(std::nullopt);
    }

    void everyTextReads_data();
    void everyTextReads();
    void popUpListsInThePalette_data();
    void popUpListsInThePalette();
    void focusShowsOnEveryControl_data();
    void focusShowsOnEveryControl();
    void focusRingOnlyFromTheKeyboard_data();
    void focusRingOnlyFromTheKeyboard();
    void switchRingAroundItsTrack_data();
    void switchRingAroundItsTrack();
    void phoneColumnFromWrappedHeights_data();
    void phoneColumnFromWrappedHeights();

private:
    ConfigHome m_home;
};

void TestWindowLegibility::everyTextReads_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("czech");
    QTest::addColumn<Scheme>("scheme");
    // Every size in two languages and two palettes: four steps with five sizes, two for settings
    // and one each for the picker and the offer make 24, times four is 96 rows.
    const QStringList windows =
        welcomeSteps + QStringList{QStringLiteral("picker"), QStringLiteral("settings"), QStringLiteral("offer")};
    for (const QString &window : windows)
        for (const QSize size : sizesOf(window))
            for (const bool czech : {false, true})
                for (const Scheme scheme : {Scheme::light, Scheme::dark})
                    QTest::addRow("%s %s %s %s", qPrintable(window), qPrintable(sizeName(size)), czech ? "cs" : "en",
                                  scheme == Scheme::dark ? "dark" : "light")
                        << window << size << czech << scheme;
}

void TestWindowLegibility::everyTextReads()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);
    QFETCH(bool, czech);
    QFETCH(Scheme, scheme);
    // Set before the window is built, so that its texts are made in the language under test.
    L::overrideForTesting(czech);

    Shown shown = show(window, size, scheme);
    QWidget &w = shown.top();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (window == u"settings") {
        // Title bar and footer on the screen, clear of the panel; the
        // rest is reached by scrolling.
        const QRect area = WindowPlacement::workArea(w);
        // The frame counts the title bar, which the window's own geometry leaves out.
        const QRect frame = w.frameGeometry();
        QVERIFY2(area.contains(frame),
                 qPrintable(QStringLiteral("framed %1x%2 at %3,%4 is not inside the free %5x%6")
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(area.width())
                                .arg(area.height())));
        auto *footer = w.findChild<QWidget *>(QStringLiteral("footer"));
        QVERIFY(footer);
        // What is visible of the footer has to equal the whole of it, so even one row of pixels
        // cut off fails.
        QCOMPARE(visiblePart(footer, w), QRect(footer->mapTo(&w, QPoint(0, 0)), footer->size()));
    } else if (size.isValid()) {
        // A layout that needs more room than this would have pushed the window past the size asked
        // for.
        QCOMPARE(w.size(), size);
    }
    const WindowPalette colours = WindowPalette::forScheme(scheme);
    // The colours may arrive after the box is shown, so the first check is repeated while events
    // run.
    if (window == u"offer") {
        // The offer stands on the windows' ground, with their buttons.
        QTRY_COMPARE(w.palette().color(QPalette::Window), colours.window);
        for (QAbstractButton *button : static_cast<QMessageBox &>(w).buttons())
            QVERIFY2(qobject_cast<VelboButtonStyle *>(button), qPrintable(button->text()));
    }
    // No focus ring or text cursor to stand in for a text's colour.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QImage image = picture(w);
    // LEGIBILITY_PICTURES=folder keeps the pictures for a look.
    if (const QString folder = qEnvironmentVariable("LEGIBILITY_PICTURES"); !folder.isEmpty())
        image.save(folder + u'/' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                   + QStringLiteral(".png"));

    const QList<Text> texts = textsOf(w);
    // Guards the loop below: if no texts were found, it would pass without checking anything.
    QVERIFY(texts.size() >= 3);
    for (const Text &t : texts) {
        const QString name = nameOf(t);
        // A text in a scrolling part is read once scrolled to.
        if (QScrollArea *scroll = enclosingScrollArea(t.widget)) {
            // Scrolling moves the widgets, so the picture is taken anew and the frame below is
            // measured after it. With the old picture the colours would be read from the wrong
            // place.
            scroll->ensureWidgetVisible(t.widget, 0, 0);
            image = picture(w);
        }
        // Nothing cut: the frame holds the wrapped text, and what holds the
        // frame shows all of it.
        const Need need = needOf(t);
        // One pixel is allowed for rounding, here and for the height: a text that needs 101 passes
        // in a widget of 100, one that needs 102 does not.
        QVERIFY2(need.width <= t.widget->width() + 1, qPrintable(name + QStringLiteral(" is cut across")));
        QVERIFY2(need.height <= t.widget->height() + 1, qPrintable(name + QStringLiteral(" is cut below")));
        const QRect frame(t.widget->mapTo(&w, QPoint(0, 0)), t.widget->size());
        QVERIFY2(visiblePart(t.widget, w) == frame, qPrintable(name + QStringLiteral(" is cut by its holder")));
        if (t.heading) {
            auto *styled = static_cast<StyledText *>(t.widget);
            QVERIFY2(styled->lineRects(styled->width()).size() == 1, qPrintable(name + QStringLiteral(" wraps")));
        }
        // Readable against what is painted behind it.
        const auto [ground, ink] = groundAndInk(image, frame);
        // Stricter than contrast: a label of the offer on a panel of some other colour fails even
        // if it reads well.
        if (window == u"offer" && qobject_cast<QLabel *>(t.widget))
            QVERIFY2(near(ground, colours.window), qPrintable(name + QStringLiteral(" is not on the window's ground")));
        const double ratio = contrast(ground, ink);
        // The limits of WCAG AA: 3 for large text, 4.5 for the rest, so 24 pixel text at 3.5
        // passes and 13 pixel text does not.
        const double needed = isLarge(t.font) ? 3.0 : 4.5;
        if (qEnvironmentVariableIsSet("LEGIBILITY_TRACE"))
            qInfo() << name << QColor(ink).name() << QColor(ground).name() << ratio;
        QVERIFY2(ratio >= needed,
                 qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                .arg(name, QColor(ink).name(), QColor(ground).name())
                                .arg(ratio, 0, 'f', 2)));
    }
}

void TestWindowLegibility::focusShowsOnEveryControl_data()
{
    addWindowRows(QStringList{QStringLiteral("phone"), QStringLiteral("ready"), QStringLiteral("picker"),
                              QStringLiteral("settings")});
}

void TestWindowLegibility::focusShowsOnEveryControl()
{
    QFETCH(QString, window);
    QFETCH(Scheme, scheme);
    L::overrideForTesting(false);
    Shown shown = show(window, QSize(), scheme);
    QWidget &w = shown.top();
    w.show();
    w.activateWindow();
    // A widget gets the focus for real only in the active window; without this wait hasFocus()
    // below could fail.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // As after a Tab: the styles draw the ring only for the keyboard.
    w.setAttribute(Qt::WA_KeyboardFocusChange);
    int controls = 0;
    for (QWidget *control : w.findChildren<QWidget *>()) {
        // Takes what the Tab key can reach; a control that accepts focus by click alone is left
        // out.
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(&w) || !control->isEnabled())
            continue;
        ++controls;
        // The control before still has its ring, which would otherwise be part of the picture
        // taken next.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        const QImage before = picture(w);
        control->setFocus(Qt::TabFocusReason);
        QVERIFY(control->hasFocus());
        const QImage after = picture(w);
        // The ring stands out from what was there before by 3 : 1 somewhere.
        const QRect around = ringArea(*control, w);
        const double best = largestChange(before, after, around);
        QVERIFY2(best >= 3,
                 qPrintable(QStringLiteral("%1: focus shows at %2:1").arg(controlName(*control)).arg(best, 0, 'f', 2)));
    }
    // Without this, a window whose controls all lost their tab focus would pass with nothing
    // tried.
    QVERIFY(controls >= 2);
}

void TestWindowLegibility::popUpListsInThePalette_data()
{
    addWindowRows(welcomeSteps + QStringList{QStringLiteral("picker"), QStringLiteral("settings")});
}

void TestWindowLegibility::popUpListsInThePalette()
{
    QFETCH(QString, window);
    QFETCH(Scheme, scheme);
    L::overrideForTesting(false);
    Shown shown = show(window, QSize(), scheme);
    QWidget &w = shown.top();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const WindowPalette colours = WindowPalette::forScheme(scheme);
    const QList<QComboBox *> pickers = w.findChildren<QComboBox *>();
    // The other windows may have no list at all, in which case the row passes; for settings the
    // count makes sure that the loop has work.
    if (window == u"settings")
        QCOMPARE(pickers.size(), 2);
    for (QComboBox *combo : pickers) {
        if (!combo->isVisibleTo(&w))
            continue;
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        // The open list is a window of its own, so it is waited for and pictured apart from the
        // one it belongs to.
        QWidget *list = view->window();
        QVERIFY(list != &w);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const QImage image = picture(*list);
        if (const QString folder = qEnvironmentVariable("LEGIBILITY_PICTURES"); !folder.isEmpty())
            image.save(folder + u'/' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u'-'
                       + combo->objectName() + QStringLiteral(".png"));
        // The chosen row in the accent, the others on the window's ground;
        // each row's text readable on its own ground.
        for (int row = 0; row < combo->count(); ++row) {
            QRect box = view->visualRect(combo->model()->index(row, combo->modelColumn()));
            // The row's box is given in the viewport, but the picture is of the whole popup: a row
            // at 24 in a viewport that starts 4 down lies at 28.
            box.moveTopLeft(view->viewport()->mapTo(list, box.topLeft()));
            const auto [ground, ink] = groundAndInk(image, box);
            const QColor expected = row == combo->currentIndex() ? colours.accent : colours.window;
            const QString name = QStringLiteral("%1 \"%2\"").arg(combo->objectName(), combo->itemText(row));
            QVERIFY2(near(ground, expected),
                     qPrintable(QStringLiteral("%1 on %2, not %3").arg(name, QColor(ground).name(), expected.name())));
            const double ratio = contrast(ground, ink);
            // Rows get no allowance for large text; 4.5 holds for them all, the chosen one on the
            // accent included.
            QVERIFY2(ratio >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                    .arg(name, QColor(ink).name(), QColor(ground).name())
                                    .arg(ratio, 0, 'f', 2)));
        }
        combo->hidePopup();
        // Waits until the list is gone, so the next one does not open while it is still on the
        // screen.
        QTRY_VERIFY(!list->isVisible());
    }
}

void TestWindowLegibility::focusRingOnlyFromTheKeyboard_data()
{
    addWindowRows(QStringList{QStringLiteral("intro"), QStringLiteral("phone"), QStringLiteral("ready"),
                              QStringLiteral("settings"), QStringLiteral("offer")});
}

// The control that has the focus when a window opens shows no ring: it
// would read as a second choice. The first Tab shows one.
void TestWindowLegibility::focusRingOnlyFromTheKeyboard()
{
    QFETCH(QString, window);
    QFETCH(Scheme, scheme);
    L::overrideForTesting(false);
    Shown shown = show(window, QSize(), scheme);
    QWidget &w = shown.top();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Waits for the palette first: a change of colours between the two pictures below would pass
    // for a ring.
    if (window == u"offer")
        QTRY_COMPARE(w.palette().color(QPalette::Window), WindowPalette::forScheme(scheme).window);
    if (window == u"settings")
        QVERIFY(QApplication::focusWidget());
    // The picture with the focus must equal the one without it to the pixel. A window that opens
    // with nothing focused skips this part, except settings, which must have a focus.
    if (QWidget *first = QApplication::focusWidget()) {
        const QImage opened = picture(w);
        first->clearFocus();
        QVERIFY2(picture(w) == opened, qPrintable(controlName(*first) + QStringLiteral(" shows a ring on opening")));
    }
    const QImage unfocused = picture(w);
    // A real key press, where focusShowsOnEveryControl sets the keyboard attribute by hand: this
    // shows that Tab itself brings out the ring.
    QTest::keyClick(&w, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    QVERIFY(next);
    const QRect around = ringArea(*next, w);
    QVERIFY2(largestChange(unfocused, picture(w), around) >= 3,
             qPrintable(controlName(*next) + QStringLiteral(" shows no ring after Tab")));
}

void TestWindowLegibility::switchRingAroundItsTrack_data()
{
    addWindowRows(QStringList{QStringLiteral("ready"), QStringLiteral("settings")});
}

// The ring of a switch that is on goes around its track, in a colour that
// stands out from the window's ground: inside, it would read as a smaller
// switch in the track's own colours.
void TestWindowLegibility::switchRingAroundItsTrack()
{
    QFETCH(QString, window);
    QFETCH(Scheme, scheme);
    L::overrideForTesting(false);
    Shown shown = show(window, QSize(), scheme);
    QWidget &w = shown.top();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.setAttribute(Qt::WA_KeyboardFocusChange);
    const QColor ground = WindowPalette::forScheme(scheme).window;
    int checked = 0;
    for (SwitchToggle *toggle : w.findChildren<SwitchToggle *>()) {
        // A switch that is off has no place in this test, so it is passed over.
        if (!toggle->isVisibleTo(&w) || !toggle->isChecked())
            continue;
        ++checked;
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        const QImage before = picture(w);
        toggle->setFocus(Qt::TabFocusReason);
        const QImage after = picture(w);
        const QSizeF trackSize(SwitchToggle::trackSize);
        // The track is centred in its widget: one of 40 x 20 in a widget of 60 x 30 starts 10 in
        // and 5 down.
        const QRectF track(
            QPointF(toggle->mapTo(&w, QPoint(0, 0)))
                + QPointF((toggle->width() - trackSize.width()) / 2, (toggle->height() - trackSize.height()) / 2),
            trackSize);
        // The capsule, less the pixel its edge blends into.
        QPainterPath inside;
        // The radius shrinks with the shape to keep the ends round: a track 20 high becomes 18,
        // and 20 / 2 - 1 = 9 is half of that.
        inside.addRoundedRect(track.adjusted(1, 1, -1, -1), track.height() / 2 - 1, track.height() / 2 - 1);
        double best = 1;
        // Looks up to 8 pixels beyond the track on each side; a ring drawn farther out would not
        // be found.
        const QRect around = track.toAlignedRect().adjusted(-8, -8, 8, 8);
        for (int y = int(around.top() * renderScale); y < int(around.bottom() * renderScale); ++y)
            for (int x = int(around.left() * renderScale); x < int(around.right() * renderScale); ++x) {
                // Only what the focus changed belongs to the ring; the track and the ground around
                // it are the same in both pictures.
                if (before.pixel(x, y) == after.pixel(x, y))
                    continue;
                // The middle of the pixel, back in window coordinates: column 41 of the picture
                // lies at 41.5 / 2 = 20.75.
                const QPointF at((x + 0.5) / renderScale, (y + 0.5) / renderScale);
                QVERIFY2(
                    !inside.contains(at),
                    qPrintable(QStringLiteral("%1: the ring is drawn inside the track").arg(toggle->accessibleName())));
                // Measured against the window's ground, not against the pixel before. With no ring
                // at all it stays at 1 and the check after the loop fails.
                best = std::max(best, contrast(after.pixel(x, y), ground.rgb()));
            }
        QVERIFY2(best >= 3,
                 qPrintable(QStringLiteral("%1: the ring shows at %2:1 on the window's ground")
                                .arg(toggle->accessibleName())
                                .arg(best, 0, 'f', 2)));
    }
    QVERIFY(checked >= 1);
}

void TestWindowLegibility::phoneColumnFromWrappedHeights_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<QSize>("size");
    for (const bool czech : {false, true})
        for (const QSize size : {WelcomeView::usualSize, QSize(960, 700), QSize(1200, 820), QSize(1600, 1000)})
            QTest::addRow("%s %dx%d", czech ? "cs" : "en", size.width(), size.height()) << czech << size;
}

void TestWindowLegibility::phoneColumnFromWrappedHeights()
{
    QFETCH(bool, czech);
    QFETCH(QSize, size);
    L::overrideForTesting(czech);
    // One palette is enough here, since the test compares positions and sizes, not colours.
    Shown shown = welcome(2, size, Scheme::light);
    QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
    auto *page = shown.window->findChild<WelcomePhoneStep *>();
    QVERIFY(page);
    StyledText &heading = page->heading();
    StyledText &lead = page->leadText();
    QCOMPARE(heading.lineRects(heading.width()).size(), 1);
    QCOMPARE(lead.width(), 300);
    // The text has to wrap at this width, or the height check below would hold for a single line
    // and say nothing of wrapping.
    QVERIFY(lead.lineRects(300).size() >= 2);
    QCOMPARE(lead.height(), lead.heightForWidth(300));
    // bottom() is the last row inside the heading, so one more is the first row under it, and then
    // a gap of 10: a heading at 100 with a height of 30 ends at 129, and the lead may start at
    // 140.
    QVERIFY(lead.y() >= heading.geometry().bottom() + 1 + 10);
    // The QR column stands where it stands whether or not the note shows.
    const QRect column = page->qrColumn().geometry();
    // Makes the note appear. The column was measured before, so one pushed aside by the note fails
    // the comparison.
    page->share();
    QCOMPARE(page->qrColumn().geometry(), column);
    QVERIFY(!page->shareNote().geometry().intersects(column));
    QVERIFY(!page->qrColumn().geometry().intersects(lead.geometry()));
}

QTEST_MAIN(TestWindowLegibility)
#include "tst_windowlegibility.moc"
