// The ground the windows share: capsule buttons, symbols, palettes and the
// window snapshot.
#include "MenuLook.h"
#include "PopUpPicker.h"
#include "Spring.h"
#include "Symbols.h"
#include "VelboButtonStyle.h"
#include "WindowPalette.h"
#include "WindowSnapshot.h"
#include "canvas/Fonts.h"

#include "PixelProbe.h"

#include <QAbstractItemView>
#include <QEasingCurve>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <memory>

using Scheme = WindowPalette::Scheme;
// Makes the type storable in a QVariant, which is how the test tables below hold it between
// addColumn and QFETCH. The macro needs the complete type and has to stand outside any namespace.
Q_DECLARE_METATYPE(WindowPalette::Scheme)
Q_DECLARE_METATYPE(Symbols::Symbol)
Q_DECLARE_METATYPE(Spring)

class TestWindowGround : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its _data slot by name and calls the test once per row, so
    // renaming one of the two means renaming both.
    void buttonLook_data();
    void buttonLook();
    void buttonHoverLook_data();
    void buttonHoverLook();
    void buttonShadesUnderThePointer();
    void buttonSizes();
    void buttonClicksOnlyInsideTheCapsule();
    void paletteRoundTrip();
    void popupsAndDisabledFollowThePalette_data();
    void popupsAndDisabledFollowThePalette();
    void textFieldMenusFollowTheirWindow_data();
    void textFieldMenusFollowTheirWindow();
    void noPortalMeansLight();
    void symbols_data();
    void symbols();
    void springs_data();
    void springs();
    void snapshotAtScale();
    void snapshotToUnwritablePath();
};

// Pins down how pressing and disabling combine. Pressing shrinks to 0.96 in both styles, but only
// the filled button fades to 0.82; the tinted one deepens its fill from alpha 20 to 36 and keeps
// full opacity. These alphas are 8% and 14% of 255, rounded (20.4 and 35.7).
void TestWindowGround::buttonLook_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<bool>("prominent");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("scale");

    const QColor ink(9, 9, 9);
    QTest::newRow("light prominent") << Scheme::light << true << false << true << ink << QColor(Qt::white) << 1.0
                                     << 1.0;
    QTest::newRow("light prominent pressed")
        << Scheme::light << true << true << true << ink << QColor(Qt::white) << 0.82 << 0.96;
    QTest::newRow("light tinted") << Scheme::light << false << false << true << QColor(9, 9, 9, 20) << ink << 1.0
                                  << 1.0;
    QTest::newRow("light tinted pressed: deeper tint, no fade")
        << Scheme::light << false << true << true << QColor(9, 9, 9, 36) << ink << 1.0 << 0.96;
    QTest::newRow("dark prominent") << Scheme::dark << true << false << true << QColor(Qt::white) << QColor(Qt::black)
                                    << 1.0 << 1.0;
    QTest::newRow("disabled prominent") << Scheme::light << true << false << false << ink << QColor(Qt::white) << 0.4
                                        << 1.0;
    // Only the opacity is taken over by the disabled state: 0.4 replaces the pressed 0.82, while
    // the pressed scale of 0.96 stays.
    QTest::newRow("disabled wins over pressed")
        << Scheme::dark << true << true << false << QColor(Qt::white) << QColor(Qt::black) << 0.4 << 0.96;
}

// Asks lookFor directly, with no widget and no painting, and leaves out its last argument, so
// these rows describe a button without the pointer over it.
void TestWindowGround::buttonLook()
{
    QFETCH(Scheme, scheme);
    QFETCH(bool, prominent);
    QFETCH(bool, pressed);
    QFETCH(bool, enabled);
    VelboButtonStyle::Options options;
    options.prominent = prominent;
    const auto look = VelboButtonStyle::lookFor(WindowPalette::forScheme(scheme), options, pressed, enabled);
    QFETCH(QColor, fill);
    QFETCH(QColor, foreground);
    // The packed 8-bit values are compared because QColor's own equality also looks at the
    // colour's spec and its 16-bit components, so an alpha computed from a fraction could differ
    // from the table's integer one.
    QCOMPARE(look.fill.rgba(), fill.rgba());
    QCOMPARE(look.foreground.rgba(), foreground.rgba());
    QTEST(look.opacity, "opacity");
    QTEST(look.scale, "scale");
}

// The expected fills for a button under the pointer. In light, 9 + 0.12 × (255 − 9) = 38.5,
// rounded to 39; in dark, 255 − 0.12 × 255 = 224.4, rounded to 224.
void TestWindowGround::buttonHoverLook_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<bool>("prominent");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("fill");

    // Filled: 12% of the way from the accent to the label's colour.
    QTest::newRow("light prominent") << Scheme::light << true << false << true << QColor(39, 39, 39);
    QTest::newRow("dark prominent") << Scheme::dark << true << false << true << QColor(224, 224, 224);
    // Tinted: between resting (8%) and pressed (14%).
    QTest::newRow("light tinted") << Scheme::light << false << false << true << QColor(9, 9, 9, 28);
    // The tint is the scheme's accent at alpha 28, about 11% of 255, so light and dark differ in
    // the colour but not in the strength.
    QTest::newRow("dark tinted") << Scheme::dark << false << false << true << QColor(255, 255, 255, 28);
    // Alpha 36 is the pressed fill of buttonLook_data: the hover shade must not be added on top of
    // it.
    QTest::newRow("pressing wins") << Scheme::light << false << true << true << QColor(9, 9, 9, 36);
    QTest::newRow("disabled does not answer") << Scheme::light << true << false << false << QColor(9, 9, 9);
}

void TestWindowGround::buttonHoverLook()
{
    QFETCH(Scheme, scheme);
    QFETCH(bool, prominent);
    QFETCH(bool, pressed);
    QFETCH(bool, enabled);
    QFETCH(QColor, fill);
    VelboButtonStyle::Options options;
    options.prominent = prominent;
    // The final true is the hover flag. Only the fill is compared here; the label's colour, the
    // opacity and the scale are covered by buttonLook without hover.
    const auto look = VelboButtonStyle::lookFor(WindowPalette::forScheme(scheme), options, pressed, enabled, true);
    QCOMPARE(look.fill.rgba(), fill.rgba());
}

// Checks the shade on a real widget, through the pointer's enter and leave events, where
// buttonHoverLook checks only the computed colours.
void TestWindowGround::buttonShadesUnderThePointer()
{
    QWidget window;
    WindowPalette::light().applyTo(window);
    window.resize(300, 120);
    auto *button = new VelboButtonStyle(QStringLiteral("Reset to the panel"),
                                        {.prominent = false, .compact = true, .width = {}}, &window);
    button->move(20, 20);
    // A place to park the pointer. It starts at y = 80, well below the button at y = 20, so moving
    // here makes the pointer leave the button.
    auto *elsewhere = new QWidget(&window);
    elsewhere->setGeometry(20, 80, 40, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The ground at the capsule's left end, clear of the label.
    const QPoint ground(8, button->height() / 2);
    // The grabbed image is in device pixels, so the logical point is multiplied by the ratio: (8,
    // y) is read at (16, 2y) on a screen of ratio 2.
    const auto groundColour = [&] { return button->grab().toImage().pixelColor(ground * button->devicePixelRatio()); };
    QTest::mouseMove(elsewhere);
    // Enter and leave arrive through the event loop, so the state is polled before the colour is
    // read. The pointer may also have been over the button when the window opened, which would
    // spoil the resting sample.
    QTRY_VERIFY(!button->underMouse());
    const QColor resting = groundColour();
    QTest::mouseMove(button);
    QTRY_VERIFY(button->underMouse());
    const QColor hovered = groundColour();
    // Darker is right only for the light scheme applied above, where a deeper tint of the
    // near-black accent lowers the lightness. In the dark scheme the comparison would turn round.
    QVERIFY2(hovered.lightness() < resting.lightness(),
             qPrintable(QStringLiteral("%1 under the pointer, %2 without").arg(hovered.name(), resting.name())));
    QTest::mouseMove(elsewhere);
    QTRY_VERIFY(!button->underMouse());
    // Compared once, without retrying: the resting colour must be back exactly as soon as the
    // pointer has left.
    QCOMPARE(groundColour(), resting);
}

void TestWindowGround::buttonSizes()
{
    VelboButtonStyle large(QStringLiteral("Continue"));
    VelboButtonStyle compact(QStringLiteral("Continue"), {.prominent = false, .compact = true, .width = {}});
    VelboButtonStyle wide(QStringLiteral("Go"), {.prominent = true, .compact = false, .width = 200.0});
    QCOMPARE(large.sizeHint().height(), 48);
    QCOMPARE(compact.sizeHint().height(), 30);
    QVERIFY(compact.sizeHint().width() < large.sizeHint().width());
    // The requested width is the whole width of the button when the label is short; no padding is
    // added to the 200.
    QCOMPARE(wide.sizeHint().width(), 200);
    // The label decides when it is wider than the minimum.
    VelboButtonStyle label(QStringLiteral("A rather long label for a button"),
                           {.prominent = false, .compact = false, .width = 20.0});
    // The bound is 20 + 2 × 24 = 68, so the hint has to exceed even the requested width with
    // padding on both sides.
    QVERIFY(label.sizeHint().width() > 20 + 2 * 24);
}

void TestWindowGround::buttonClicksOnlyInsideTheCapsule()
{
    VelboButtonStyle button(QStringLiteral("Try Again"), {.prominent = false, .compact = true, .width = {}});
    // The button is never shown or laid out, so it must be given its own size before the clicks
    // are aimed at it.
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // Inside the widget's rectangle but outside its rounded end. At the compact height of 30 the
    // end has a radius of 15 around (15, 15), and (1, 1) lies about 19.8 away.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    QCOMPARE(clicked.count(), 1);
    button.setEnabled(false);
    // The same point that counted before, so only the disabled state can keep the count at 1.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    QCOMPARE(clicked.count(), 1);
}

// Writes a palette to a window and reads it back through a child that existed before the palette
// was applied. Each scheme gets a new window, so nothing carries over from the one before.
void TestWindowGround::paletteRoundTrip()
{
    for (const Scheme scheme : {Scheme::light, Scheme::dark}) {
        const WindowPalette p = WindowPalette::forScheme(scheme);
        QWidget window;
        QWidget child(&window);
        p.applyTo(window);
        // Children draw in the window's scheme.
        QCOMPARE(WindowPalette::of(child), p);
    }
}

void TestWindowGround::textFieldMenusFollowTheirWindow_data()
{
    // Borrows the light and dark rows of the other test, so a scheme added there is tested here
    // too.
    popupsAndDisabledFollowThePalette_data();
}

void TestWindowGround::textFieldMenusFollowTheirWindow()
{
    // A text field's own menu is a window of its own, which Qt gives the
    // application's palette: it takes its window's, hovered rows in the accent.
    QFETCH(Scheme, scheme);
    // The static initialiser runs the call once per process although the test runs once per row.
    // The comma drops the call's result and leaves true, which the QVERIFY then uses.
    static const bool following = (MenuLook::followWindows(*QCoreApplication::instance()), true);
    QVERIFY(following);
    const WindowPalette colours = WindowPalette::forScheme(scheme);
    QWidget window;
    auto *field = new QLineEdit(QStringLiteral("Anděl"), &window);
    colours.applyTo(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The caller owns the menu that createStandardContextMenu returns. Declared after the window,
    // it is destroyed first, while the field it acts on still exists.
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    // popup returns at once, where exec would block in its own event loop and the checks below
    // would not run.
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    const QPalette shown = menu->palette();
    QCOMPARE(shown.color(QPalette::Window), colours.window);
    QCOMPARE(shown.color(QPalette::Text), colours.primary);
    QCOMPARE(shown.color(QPalette::Highlight), colours.accent);
    QCOMPARE(shown.color(QPalette::HighlightedText), colours.onAccent);
    // A row that cannot be chosen now reads as faded, in light and in dark.
    QAction *undo = menu->actions().value(0);
    // The field has not been edited, so its first action, undo, is disabled. On an empty menu
    // value(0) gives null, which is caught here before it is used.
    QVERIFY(undo && !undo->isEnabled());
    // actionGeometry is in logical pixels and the picture in device pixels, hence the scaling of
    // both corner and size below.
    const QRect box = menu->actionGeometry(undo);
    const QImage picture = menu->grab().toImage();
    const PixelProbe::Text faded = PixelProbe::textIn(
        picture, QRect(box.topLeft() * picture.devicePixelRatio(), box.size() * picture.devicePixelRatio()));
    // Faded means less than half the contrast that ordinary text has on the same window colour, a
    // bound that adapts to each scheme.
    QVERIFY2(faded.contrast() < PixelProbe::contrast(colours.primary, colours.window) / 2,
             qPrintable(faded.ink.name() + u' ' + faded.ground.name()));
    // QFontInfo gives the family actually matched on this machine, so both sides pass through it
    // instead of comparing requested names.
    QCOMPARE(QFontInfo(menu->font()).family(), QFontInfo(Canvas::Fonts::font(Canvas::FontWeight::Regular)).family());
    // Highlights the first row for the picture that is kept. It comes after the contrast was
    // measured, since a highlight would change that row's ground.
    menu->setActiveAction(menu->actions().value(0));
    PixelProbe::keep(menu->grab().toImage(),
                     QStringLiteral("text-field-menu-") + QLatin1String(scheme == Scheme::dark ? "dark" : "light"));
    menu->hide();
}

void TestWindowGround::noPortalMeansLight()
{
    // The suite runs without a session bus: the answer is light, and later.
    std::optional<Scheme> answer;
    QObject context;
    // The callback writes to a local by reference, so the test has to wait for the answer before
    // it returns.
    SystemColorScheme::request(&context, [&answer](Scheme s) { answer = s; });
    // The callback must not run inside request itself; callers may rely on finishing their own
    // setup first. The answer may come only once the event loop runs, as it does in QTRY_VERIFY.
    QVERIFY(!answer);
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, Scheme::light);
}

void TestWindowGround::symbols_data()
{
    // Each row names one point that must be painted and one that must stay clear, which tells a
    // cut-out shape from a filled one without comparing whole pictures.
    QTest::addColumn<Symbols::Symbol>("symbol");
    // Points on a 20 × 20 box, y down: one inside the ink, one inside a hole.
    QTest::addColumn<QPointF>("ink");
    QTest::addColumn<QPointF>("hole");
    QTest::newRow("ring") << Symbols::Symbol::ring << QPointF(1.4, 10) << QPointF(10, 10);
    QTest::newRow("check mark: disc with the tick cut out")
        << Symbols::Symbol::checkmark << QPointF(10, 4) << QPointF(7.5, 12.5);
    QTest::newRow("clear: disc with the cross cut out") << Symbols::Symbol::clear << QPointF(10, 4) << QPointF(10, 10);
    QTest::newRow("magnifying glass: lens open")
        << Symbols::Symbol::magnifyingGlass << QPointF(17, 17) << QPointF(8.4, 8.4);
    QTest::newRow("location arrow") << Symbols::Symbol::location << QPointF(12, 10) << QPointF(3, 17);
}

void TestWindowGround::symbols()
{
    QFETCH(Symbols::Symbol, symbol);
    QFETCH(QPointF, ink);
    QFETCH(QPointF, hole);
    // Both scales use the same points: (8.4, 8.4) falls in pixel (8, 8) at scale 1 and in (16, 16)
    // at scale 2, because the conversion truncates.
    for (const int scale : {1, 2}) {
        QImage image(20 * scale, 20 * scale, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so without this the alpha checks would read noise.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            painter.scale(scale, scale);
            Symbols::paint(painter, symbol, QRectF(0, 0, 20, 20), QColor(200, 0, 0));
        }
        // The pixel that holds the point.
        const auto pixel = [scale](QPointF p) { return QPoint(int(p.x() * scale), int(p.y() * scale)); };
        const QColor inked = image.pixelColor(pixel(ink));
        // The limits of 200 and 40 out of 255 leave room for antialiasing at the edge of a shape.
        QVERIFY2(inked.alpha() > 200, qPrintable(QStringLiteral("scale %1: no ink").arg(scale)));
        // pixelColor undoes the premultiplied storage, so the red reads as the 200 that was passed
        // to paint.
        QCOMPARE(inked.red(), 200);
        QVERIFY2(image.pixelColor(pixel(hole)).alpha() < 40,
                 qPrintable(QStringLiteral("scale %1: hole filled").arg(scale)));
    }
}

void TestWindowGround::popupsAndDisabledFollowThePalette_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::newRow("light") << Scheme::light;
    QTest::newRow("dark") << Scheme::dark;
}

// Follows a picker through the awkward order of events: made without a parent, then adopted, then
// recoloured twice.
void TestWindowGround::popupsAndDisabledFollowThePalette()
{
    QFETCH(Scheme, scheme);
    const WindowPalette colours = WindowPalette::forScheme(scheme);
    QWidget window;
    // Made before it joins the window, and the window changes its scheme
    // after that, as the settings window does.
    auto *picker = new PopUpPicker;
    picker->addItems({QStringLiteral("Above windows"), QStringLiteral("On the desktop")});
    picker->setParent(&window);
    // The opposite scheme goes first, so a picker that took its colours only once, or kept the
    // application's, would show the wrong ones below.
    WindowPalette::forScheme(scheme == Scheme::dark ? Scheme::light : Scheme::dark).applyTo(window);
    colours.applyTo(window);
    // The pop-up list is a window of its own, yet lists and highlights in the window's colours.
    QCOMPARE(picker->view()->window()->palette().color(QPalette::Window), colours.window);
    const QPalette list = picker->view()->palette();
    QCOMPARE(list.color(QPalette::Base), colours.window);
    QCOMPARE(list.color(QPalette::Text), colours.primary);
    QCOMPARE(list.color(QPalette::Highlight), colours.accent);
    QCOMPARE(list.color(QPalette::HighlightedText), colours.onAccent);
    // Disabled text fades in both schemes.
    const QColor disabled = window.palette().color(QPalette::Disabled, QPalette::WindowText);
    // rgb() ignores alpha: the disabled colour is the primary one, and its fading comes from the
    // alpha checked next.
    QCOMPARE(disabled.rgb(), colours.primary.rgb());
    QVERIFY(disabled.alphaF() < 0.5);
}

// The overshoots follow from the damping ratio ζ by the formula beside the column: a ζ of about
// 0.9 gives 0.0015 and one of about 0.7 gives 0.046. Retuning a spring means updating both of its
// numbers.
void TestWindowGround::springs_data()
{
    QTest::addColumn<Spring>("spring");
    QTest::addColumn<int>("settlingMs");
    QTest::addColumn<double>("overshoot"); // exp(−ζπ / √(1 − ζ²))
    QTest::newRow("page") << Springs::page << 513 << 0.0015;
    QTest::newRow("press") << Springs::press << 393 << 0.046;
}

void TestWindowGround::springs()
{
    QFETCH(Spring, spring);
    QFETCH(int, settlingMs);
    QFETCH(double, overshoot);
    QCOMPARE(spring.settlingTime().count(), settlingMs);
    const double settle = settlingMs / 1000.0;
    // QCOMPARE on doubles allows a relative error, which is nothing at zero, so the start has to
    // be exactly 0.
    QCOMPARE(spring.valueAt(0), 0.0);
    // Just past the settling time the value must be 1 up to rounding, with no remaining
    // oscillation, so an animation ends on its target.
    QCOMPARE(spring.valueAt(settle + 0.001), 1.0);
    QCOMPARE(spring.progressAt(1), 1.0);
    // The highest of 1000 evenly spaced samples stands for the true peak. For the press spring
    // they are about 0.39 ms apart, and the peak must lie within 0.002 of 1.046.
    double peak = 0;
    for (int i = 1; i <= 1000; ++i)
        peak = std::max(peak, spring.valueAt(settle * i / 1000));
    QVERIFY2(std::abs(peak - 1 - overshoot) < 0.002, qPrintable(QString::number(peak)));
    // Close to rest well before the end, so the last frame's step is invisible.
    QVERIFY(std::abs(1 - spring.valueAt(0.85 * settle)) < 0.01);
    // The easing curve is the spring over its settling time.
    const QEasingCurve curve =
        spring == Springs::page ? Springs::curve<Springs::page>() : Springs::curve<Springs::press>();
    // Progress is a fraction of the settling time: 0.5 on the press curve is the spring at about
    // 196 ms. The end point 1.0 is included.
    for (const double p : {0.1, 0.3, 0.5, 1.0})
        QCOMPARE(curve.valueForProgress(p), spring.progressAt(p));
}

// Writes a window that is never shown: its left half has the window's ground and its right half is
// a red child, so both the parent and its children must appear in the picture.
void TestWindowGround::snapshotAtScale()
{
    QTemporaryDir dir;
    QWidget window;
    window.resize(60, 40);
    WindowPalette::dark().applyTo(window);
    QWidget child(&window);
    child.setGeometry(30, 0, 30, 40);
    // Without this a plain child widget does not fill its own background, and the red palette
    // would not show.
    child.setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    child.setPalette(red);

    const QString path = dir.filePath(QStringLiteral("w.png"));
    QVERIFY(WindowSnapshot::write(window, path));
    QImage read(path);
    // The file is expected in device pixels: 60 × 40 becomes 90 × 60 at a ratio of 1.5. A window
    // without a screen counts as ratio 1.
    const double scale = window.screen() ? window.screen()->devicePixelRatio() : 1.0;
    QCOMPARE(read.size(), QSize(qRound(60 * scale), qRound(40 * scale)));
    QCOMPARE(read.pixelColor(5, 5), WindowPalette::dark().window);
    // Measured from the right edge so that it hits the child at any scale: x = 55 at ratio 1, and
    // x = 115, or 57.5 logical, at ratio 2.
    QCOMPARE(read.pixelColor(read.width() - 5, 5), QColor(Qt::red));
}

void TestWindowGround::snapshotToUnwritablePath()
{
    QTemporaryDir dir;
    QWidget window;
    window.resize(10, 10);
    const QString path = dir.filePath(QStringLiteral("missing/folder/w.png"));
    // Neither missing nor folder exists in the new temporary directory. write must report the
    // failure through its result, and it must not have created the path, as the next check
    // confirms.
    QVERIFY(!WindowSnapshot::write(window, path));
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestWindowGround)
#include "tst_windowground.moc"
