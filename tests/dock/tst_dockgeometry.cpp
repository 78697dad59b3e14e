/*
 * Checks the arithmetic that turns a desktop's screens and panels into the board's ground, on
 * made-up screens and with no display server. Panels are first reduced to whether one shows and to
 * a single frame; that pair, as a DockProbe::Sample, and the screens then give a geometry measured
 * from the frame, estimated from the band, or laid along the screen's edge. Rectangles are in
 * desktop points with y up from the primary screen's bottom, save for the fromTopDown inputs and
 * the availableFrame table, where y runs down. Qt Test runs a _data function before the test it is
 * named after, and no test leaves state for another.
 */
#include "DockGeometry.h"
#include "FakeDesktopInfo.h"
#include "X11DesktopInfo.h"

#include <QTest>

using Screen = DesktopInfo::Screen;
using Dock = DesktopInfo::DockWindow;
using Estimate = DesktopInfo::EstimateInputs;
using Strut = X11DesktopInfo::StrutPartial;

// The tables carry these types in their columns, and addColumn and QFETCH work only with types the
// meta-type system knows. A new column type needs its line here too.
Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(QList<Screen>)
Q_DECLARE_METATYPE(QList<Dock>)
Q_DECLARE_METATYPE(Estimate)
Q_DECLARE_METATYPE(DockGeometry)
Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(std::optional<QRect>)
Q_DECLARE_METATYPE(QList<Strut>)

char *toString(const DockGeometry &g)
{
    // QCOMPARE finds this overload by the argument's type, so it has to stay in DockGeometry's own
    // namespace, outside the unnamed one. Qt Test frees the text with delete[], hence qstrdup.
    // Only the screen's name is printed: two geometries whose screens differ in frame alone read
    // the same in a failure message.
    return qstrdup(QStringLiteral("{screen %1, groundY %2, pill %3…%4, %5}")
                       .arg(g.screen.name)
                       .arg(g.groundY)
                       .arg(g.pillMinX)
                       .arg(g.pillMaxX)
                       .arg(g.isExact ? QStringLiteral("exact") : QStringLiteral("not exact"))
                       .toUtf8()
                       .constData());
}

namespace {

// Two numbers of this screen recur in the tables: a third of its height is 300, the limit for a
// panel's position and height, and its middle is x = 720, on which estimated pills are centred.
const QRectF laptop(0, 0, 1440, 900);

// `band` is the height reserved along the bottom edge. Without a displayID the screen has no
// identifier, which matters to the rows of on_data().
Screen screen(const QString &id, const QRectF &frame, double band = 0, std::optional<quint32> displayID = {})
{
    return FakeDesktopInfo::screen(frame, band, displayID, id);
}

// Sets the bottom strut only; rows with a top panel add struts.top themselves. inputBounds stays
// unset, and then the window's own frame counts as the panel.
Dock dock(const QRectF &frame, double bottomStrut = 0)
{
    Dock d;
    d.frame = frame;
    d.struts.bottom = bottomStrut;
    return d;
}

// A dock that takes input on `input` only, inside its larger window.
Dock inputOn(Dock d, const QRectF &input)
{
    d.inputBounds = input;
    return d;
}

// Spells out an expected result: ground and pill ends are relative to the screen `s`, not to the
// desktop, and `exact` is true only for values measured from a panel's frame.
DockGeometry geometry(const Screen &s, double ground, double minX, double maxX, bool exact)
{
    return {s, ground, minX, maxX, exact};
}

// Estimate inputs with `extra` running applications and defaults for the rest. Any number above 0
// also widens the separators from 13 to 26 points.
Estimate running(int extra)
{
    Estimate e;
    e.extra = extra;
    return e;
}

} // namespace

// Qt Test pairs the slots by name, x_data() with x(). Renaming one without the other leaves the
// test without its columns, and QFETCH then aborts the run.
class TestDockGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dockScreen_data();
    void dockScreen();
    void current_data();
    void current();
    void currentWithoutScreens();
    void on_data();
    void on();
    void readDockFrame_data();
    void readDockFrame();
    void standingDock_data();
    void standingDock();
    void estimatedPillWidth_data();
    void estimatedPillWidth();
    void fromTopDown_data();
    void fromTopDown();
    void availableFrame_data();
    void availableFrame();
};

void TestDockGeometry::dockScreen_data()
{
    QTest::addColumn<QList<Screen>>("screens");
    // An index into the same row's list, so that a row need not repeat the whole expected screen.
    QTest::addColumn<int>("expected"); // index, -1 for none

    const Screen a = screen(QStringLiteral("A"), laptop);
    const Screen b = screen(QStringLiteral("B"), QRectF(1440, 0, 1920, 1080));
    const Screen bRaised = screen(QStringLiteral("B"), QRectF(1440, 0, 1920, 1080), 48);
    QTest::newRow("no screens") << QList<Screen>{} << -1;
    QTest::newRow("panel at a side or hidden: the first") << QList<Screen>{a, b} << 0;
    QTest::newRow("bottom band on the second") << QList<Screen>{a, bRaised} << 1;
    // With the next row this fixes the limit: a band has to be more than 1 point high, so 1 falls
    // back to the first screen while 1.5 picks the second.
    QTest::newRow("raised by one point is no band")
        << QList<Screen>{a, screen(QStringLiteral("B"), QRectF(1440, 0, 1920, 1080), 1)} << 0;
    QTest::newRow("raised by more than one point")
        << QList<Screen>{a, screen(QStringLiteral("B"), QRectF(1440, 0, 1920, 1080), 1.5)} << 1;
    // The order of the list decides, not the height: 30 on the first screen wins over 48 on the
    // second.
    QTest::newRow("bands on both: the first") << QList<Screen>{screen(QStringLiteral("A"), laptop, 30), bRaised} << 0;
}

void TestDockGeometry::dockScreen()
{
    QFETCH(QList<Screen>, screens);
    QFETCH(int, expected);
    const std::optional<Screen> found = DockGeometry::dockScreen(screens);
    // The -1 has to be dealt with before at(), which asserts on a negative index.
    if (expected < 0)
        QVERIFY(!found);
    else
        QCOMPARE(found, std::optional<Screen>(screens.at(expected)));
}

// The rows cover three outcomes. A usable frame is measured: ground 2 above its top, pill 6 past
// each end. A band without a usable frame is estimated: ground 3 below the band's top, pill
// centred. Without a band or a showing panel, the pill is 520 wide, centred, with its ground at 3.
void TestDockGeometry::current_data()
{
    QTest::addColumn<QList<Screen>>("screens");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<std::optional<QRectF>>("frame");
    QTest::addColumn<Estimate>("estimate");
    QTest::addColumn<DockGeometry>("expected");

    const Screen banded = screen(QStringLiteral("A"), laptop, 48);
    // A typed empty value: the row operator checks the argument's type against the column's, so a
    // bare std::nullopt would not fit.
    const std::optional<QRectF> none;

    // Ground 48 + 2 = 50; pill from 400 - 6 = 394 to 400 + 640 + 6 = 1046.
    QTest::newRow("measured panel") << QList<Screen>{banded} << true << std::optional(QRectF(400, 0, 640, 48))
                                    << Estimate{} << geometry(banded, 50, 394, 1046, true);

    const Screen flat = screen(QStringLiteral("A"), laptop);
    // The frame is 48 wide and starts at y = 300, so it cannot be measured, and with no band there
    // is nothing to estimate from: 720 ± 260 gives 460 and 980.
    QTest::newRow("panel at a side or hidden: no band")
        << QList<Screen>{flat} << true << std::optional(QRectF(0, 300, 48, 300)) << Estimate{}
        << geometry(flat, 3, 460, 980, false);
    // A panel that does not show overrides both its frame and the band still reserved: the result
    // is the plain edge, not an estimate.
    QTest::newRow("panel not showing") << QList<Screen>{banded} << false << std::optional(QRectF(400, 0, 640, 48))
                                       << Estimate{} << geometry(banded, 3, 460, 980, false);

    // A launcher dock reserves no band: standing on the bottom edge, it is
    // measured all the same.
    QTest::newRow("dock on the bottom edge, no band: measured")
        << QList<Screen>{flat} << true << std::optional(QRectF(567, 0, 306, 49)) << Estimate{}
        << geometry(flat, 51, 561, 879, true);
    // Ground counts from the dock's top, gap included: 2 + 49 + 2 = 53. Two points is the largest
    // gap that still counts as standing on the edge; the next row has three.
    QTest::newRow("dock 2 points above the edge: measured")
        << QList<Screen>{flat} << true << std::optional(QRectF(567, 2, 306, 49)) << Estimate{}
        << geometry(flat, 53, 561, 879, true);
    QTest::newRow("dock 3 points above the edge: along the edge")
        << QList<Screen>{flat} << true << std::optional(QRectF(567, 3, 306, 49)) << Estimate{}
        << geometry(flat, 3, 460, 980, false);
    QTest::newRow("dock partly below the edge: along the edge")
        << QList<Screen>{flat} << true << std::optional(QRectF(567, -20, 306, 49)) << Estimate{}
        << geometry(flat, 3, 460, 980, false);
    // Without a band the height has to tell a dock from what a hidden panel leaves behind; 3
    // points is too low to stand on.
    QTest::newRow("a hidden panel's strip on the edge: along the edge")
        << QList<Screen>{flat} << true << std::optional(QRectF(567, 0, 306, 3)) << Estimate{}
        << geometry(flat, 3, 460, 980, false);
    QTest::newRow("dock on the edge, not showing: along the edge")
        << QList<Screen>{flat} << false << std::optional(QRectF(567, 0, 306, 49)) << Estimate{}
        << geometry(flat, 3, 460, 980, false);
    // The width limit holds without a band too: 50 is too narrow, as in the banded row further
    // down, where 51 is enough.
    QTest::newRow("dock on the edge, 50 wide: along the edge")
        << QList<Screen>{flat} << true << std::optional(QRectF(567, 0, 50, 49)) << Estimate{}
        << geometry(flat, 3, 460, 980, false);
    // A third of 900 is 300, so 301 is just too high. Such a window is no dock, though it stands
    // on the edge.
    QTest::newRow("window on the edge higher than a third of the screen: along the edge")
        << QList<Screen>{flat} << true << std::optional(QRectF(567, 0, 306, 301)) << Estimate{}
        << geometry(flat, 3, 460, 980, false);
    // Two limits are at work: dockScreen() takes 9.5 points for a band, but it is too low to
    // measure or estimate from, so the edge values apply.
    const Screen thin = screen(QStringLiteral("A"), laptop, 9.5);
    QTest::newRow("band under 10 points") << QList<Screen>{thin} << true << std::optional(QRectF(400, 0, 640, 9.5))
                                          << Estimate{} << geometry(thin, 3, 460, 980, false);

    // Estimates: tile = max(band − 22, 32); 13 points of separators without
    // running applications, 26 with; tiles = pinned + 1 + extra + others + 1.
    const Screen band70 = screen(QStringLiteral("A"), laptop, 70);
    // The tile is 70 - 22 = 48, with 5 more between tiles, hence 53. The ground is 70 - 3 = 67,
    // the pill 720 ± 68.5.
    QTest::newRow("no panel frame: estimated, band 70") // 13 + 53 × 2 + 18 = 137
        << QList<Screen>{band70} << true << none << Estimate{} << geometry(band70, 67, 651.5, 788.5, false);
    const Screen band40 = screen(QStringLiteral("A"), laptop, 40);
    // 40 - 22 = 18 is under the minimum, so the tile is 32 and each step 37. Three running
    // applications make 5 tiles; the pill is 720 ± 114.5.
    QTest::newRow("no panel frame: estimated, band 40, three running") // 26 + 37 × 5 + 18 = 229
        << QList<Screen>{band40} << true << none << running(3) << geometry(band40, 37, 605.5, 834.5, false);
    const Screen narrow = screen(QStringLiteral("A"), QRectF(0, 0, 400, 300), 70);
    // Unlimited, 22 tiles would give 26 + 53 × 22 + 18 = 1210 points. The limit is 400 - 20 = 380,
    // centred on 200: from 10 to 390.
    QTest::newRow("estimate no wider than the screen less 20")
        << QList<Screen>{narrow} << true << none << running(20) << geometry(narrow, 67, 10, 390, false);
    // 13 + 37 × 2 + 18 = 105 for a 48-point band.
    QTest::newRow("frame 50 wide: estimated") << QList<Screen>{banded} << true << std::optional(QRectF(400, 0, 50, 48))
                                              << Estimate{} << geometry(banded, 45, 667.5, 772.5, false);
    QTest::newRow("frame 51 wide: measured") << QList<Screen>{banded} << true << std::optional(QRectF(400, 0, 51, 48))
                                             << Estimate{} << geometry(banded, 50, 394, 457, true);
    // The frame's lower edge has to lie below a third of the screen's height. At exactly 300 the
    // frame is refused and the 48-point band is used; 299.5 in the next row passes, with its
    // ground at 299.5 + 48 + 2.
    QTest::newRow("frame at a third of the height: estimated")
        << QList<Screen>{banded} << true << std::optional(QRectF(400, 300, 640, 48)) << Estimate{}
        << geometry(banded, 45, 667.5, 772.5, false);
    QTest::newRow("frame just below a third: measured")
        << QList<Screen>{banded} << true << std::optional(QRectF(400, 299.5, 640, 48)) << Estimate{}
        << geometry(banded, 349.5, 394, 1046, true);

    // Two screens: the values are relative to the dock's screen.
    const Screen primary = screen(QStringLiteral("A"), laptop, 0, 1);
    // Its bottom lies at y = -180, which has to be taken off the panel's top: -180 + 48 + 180 + 2
    // = 50. Across, 1740 - 1440 - 6 = 294.
    const Screen right = screen(QStringLiteral("B"), QRectF(1440, -180, 1920, 1080), 48, 2);
    QTest::newRow("panel on the second screen")
        << QList<Screen>{primary, right} << true << std::optional(QRectF(1740, -180, 800, 48)) << Estimate{}
        << geometry(right, 50, 294, 1106, true);
    const Screen below = screen(QStringLiteral("B"), QRectF(-200, -1080, 1920, 1080), 60, 2);
    // Both origins are negative here: the panel starts 100 points into its screen, so the pill
    // runs from 94 to 1106, and the ground is 60 + 2.
    QTest::newRow("panel on a screen below the primary")
        << QList<Screen>{primary, below} << true << std::optional(QRectF(-100, -1080, 1000, 60)) << Estimate{}
        << geometry(below, 62, 94, 1106, true);
    // Centred on the second screen's own middle, 960, not on the desktop's: 960 ± 52.5.
    QTest::newRow("second screen, estimated")
        << QList<Screen>{primary, right} << true << none << Estimate{} << geometry(right, 45, 907.5, 1012.5, false);
}

void TestDockGeometry::current()
{
    QFETCH(QList<Screen>, screens);
    QFETCH(bool, showing);
    QFETCH(std::optional<QRectF>, frame);
    QFETCH(Estimate, estimate);
    QFETCH(DockGeometry, expected);

    FakeDesktopInfo desktop;
    desktop.setScreens(screens);
    desktop.setEstimateInputs(estimate);
    // The sample is handed over directly, so the result depends on the row alone and not on a
    // running probe.
    const std::optional<DockGeometry> g = DockGeometry::current(desktop, DockProbe::Sample{showing, frame});
    // Returns from the test when there is no geometry, so the dereference below is reached only
    // with a value.
    QVERIFY(g);
    QCOMPARE(*g, expected);
}

void TestDockGeometry::currentWithoutScreens()
{
    FakeDesktopInfo desktop;
    // A showing panel with a good frame is not enough: without a screen to relate it to there is
    // no geometry at all.
    QVERIFY(!DockGeometry::current(desktop, DockProbe::Sample{true, QRectF(400, 0, 640, 48)}));
    // The screen the overlay still holds gets the screen edge.
    const Screen last = screen(QStringLiteral("A"), laptop, 48);
    // Being on the dock is asked for, yet the desktop lists no screen. The result is the whole
    // edge, 2 points in from each side (2 to 1438), even though the screen passed in has a
    // 48-point band.
    QCOMPARE(DockGeometry::on(last, true, desktop, DockProbe::Sample{}), geometry(last, 3, 2, 1438, false));
}

// Unlike current(), on() starts from a given screen. It gives the dock's geometry only if that is
// the dock's display and the dock is wanted; otherwise it gives the whole edge less 2 points at
// each end.
void TestDockGeometry::on_data()
{
    QTest::addColumn<QList<Screen>>("screens");
    QTest::addColumn<Screen>("asked");
    QTest::addColumn<bool>("onDock");
    QTest::addColumn<DockGeometry>("expected");

    const Screen primary = screen(QStringLiteral("A"), laptop, 48, 1);
    const Screen other = screen(QStringLiteral("B"), QRectF(1440, 0, 1920, 1080), 0, 2);
    const QList<Screen> two{primary, other};
    const DockGeometry measured = geometry(primary, 50, 394, 1046, true);

    QTest::newRow("the dock's screen") << two << primary << true << measured;
    QTest::newRow("another screen: its edge") << two << other << true << geometry(other, 3, 2, 1918, false);
    QTest::newRow("along the edge by choice") << two << primary << false << geometry(primary, 3, 2, 1438, false);

    const Screen anonymous = screen(QStringLiteral("A"), laptop, 48);
    const Screen anonymousToo = screen(QStringLiteral("B"), QRectF(1440, 0, 1920, 1080));
    // Screens are matched by displayID, and two absent identifiers are equal. Asking for the
    // second therefore yields the geometry of the first, which is the dock's screen because of its
    // band.
    QTest::newRow("both without identifiers: the same display")
        << QList<Screen>{anonymous, anonymousToo} << anonymousToo << true << geometry(anonymous, 50, 394, 1046, true);
    // An identifier never equals an absent one, so the asked screen counts as a different display
    // and gets its own edge, 2 to 1918.
    QTest::newRow("one without an identifier: another display")
        << QList<Screen>{primary, anonymousToo} << anonymousToo << true << geometry(anonymousToo, 3, 2, 1918, false);
}

void TestDockGeometry::on()
{
    QFETCH(QList<Screen>, screens);
    QFETCH(Screen, asked);
    QFETCH(bool, onDock);
    QFETCH(DockGeometry, expected);

    FakeDesktopInfo desktop;
    desktop.setScreens(screens);
    // The same sample serves each row: a panel at the bottom of the first screen, which
    // current_data() measures as 50, 394…1046.
    QCOMPARE(DockGeometry::on(asked, onDock, desktop, DockProbe::Sample{true, QRectF(400, 0, 640, 48)}), expected);
}

// Each row checks two readings of the same lists. They can differ: a panel may show without a
// frame to measure.
void TestDockGeometry::readDockFrame_data()
{
    QTest::addColumn<QList<Screen>>("screens");
    QTest::addColumn<QList<Dock>>("docks");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<std::optional<QRectF>>("expected");

    const QList<Screen> one{screen(QStringLiteral("A"), laptop, 48)};
    const Dock bottom = dock(QRectF(400, 0, 640, 48), 48);
    Dock top = dock(QRectF(0, 876, 1440, 24));
    top.struts.top = 24;

    QTest::newRow("no panel") << QList<Screen>{screen(QStringLiteral("A"), laptop)} << QList<Dock>{} << false
                              << std::optional<QRectF>();
    // A taskbar that only the work area tells of: on screen, nothing to measure.
    QTest::newRow("no panel window, a band reserved") << one << QList<Dock>{} << true << std::optional<QRectF>();
    // A 4-point band is too low to stand for a visible taskbar, unlike the 48 points of the row
    // before.
    QTest::newRow("no panel window, a sliver reserved")
        << QList<Screen>{screen(QStringLiteral("A"), laptop, 4)} << QList<Dock>{} << false << std::optional<QRectF>();
    QTest::newRow("one panel") << one << QList<Dock>{bottom} << true << std::optional(bottom.frame);
    QTest::newRow("top panel listed first") << one << QList<Dock>{top, bottom} << true << std::optional(bottom.frame);

    const Dock floating = dock(QRectF(0, 0, 1440, 30));
    // The strut decides before position and width: the other panel is listed first, just as low
    // and wider, but reserves nothing.
    QTest::newRow("the one reserving the band wins over a lower one")
        << one << QList<Dock>{floating, bottom} << true << std::optional(bottom.frame);
    const Dock lower = dock(QRectF(100, 0, 300, 40));
    const Dock higher = dock(QRectF(100, 200, 900, 40));
    QTest::newRow("without struts: the lowest")
        << one << QList<Dock>{higher, lower} << true << std::optional(lower.frame);
    const Dock wider = dock(QRectF(0, 0, 900, 40));
    // Both stand at y = 0, so 900 points of width win over 300, against the order of the list.
    QTest::newRow("equally low: the widest") << one << QList<Dock>{lower, wider} << true << std::optional(wider.frame);
    const QList<Screen> flat{screen(QStringLiteral("A"), laptop)};
    const Dock launcher = dock(QRectF(567, 0, 306, 49));
    const Dock strip = dock(QRectF(0, 0, 1440, 3));
    // The strip is just as low and far wider, so the width rule alone would choose it. At 3 points
    // high it has to drop out before panels are compared.
    QTest::newRow("a dock on the bottom edge wins over a wider strip")
        << flat << QList<Dock>{strip, launcher} << true << std::optional(launcher.frame);

    // Both screens have a band, so the first is the dock's screen, and panels on the second are
    // left out whatever they reserve.
    const QList<Screen> two{screen(QStringLiteral("A"), laptop, 48),
                            screen(QStringLiteral("B"), QRectF(1440, -180, 1920, 1080), 60)};
    const Dock onSecond = dock(QRectF(1500, -180, 1800, 60), 60);
    QTest::newRow("a panel on another screen is not the dock")
        << two << QList<Dock>{onSecond, bottom} << true << std::optional(bottom.frame);
    // The two readings part here: the first screen's band says that a panel shows, but no panel
    // window lies on that screen to give a frame.
    QTest::newRow("only another screen's panel") << two << QList<Dock>{onSecond} << true << std::optional<QRectF>();

    // Docks whose window spans the bottom edge, far larger than the shelf
    // they draw and take input on.
    const Dock shelfDock = dock(QRectF(0, 0, 1440, 140));
    const QRectF shelf(628, 0, 184, 60);
    QTest::newRow("a window larger than its shelf: the shelf")
        << flat << QList<Dock>{inputOn(shelfDock, shelf)} << true << std::optional(shelf);
    QTest::newRow("its input a strip: hidden")
        << flat << QList<Dock>{inputOn(shelfDock, QRectF(628, 0, 184, 1))} << false << std::optional<QRectF>();
    // At 9 points the input area still counts as hidden, so the top panel is all that is left and
    // its frame is returned. The reading does not promise a panel at the bottom; current() refuses
    // a frame that high up.
    QTest::newRow("its input a strip, beside a panel that shows")
        << flat << QList<Dock>{inputOn(shelfDock, QRectF(628, 0, 184, 9)), top} << true << std::optional(top.frame);
    QTest::newRow("input as high as its window, narrower")
        << flat << QList<Dock>{inputOn(dock(QRectF(0, 0, 1440, 96)), QRectF(454, 0, 531, 96))} << true
        << std::optional(QRectF(454, 0, 531, 96));
    // The window reserves 60 points but is 140 high. Measuring the window would put the ground 80
    // points above the visible shelf.
    QTest::newRow("reserving a band lower than its window")
        << QList<Screen>{screen(QStringLiteral("A"), laptop, 60)}
        << QList<Dock>{inputOn(dock(QRectF(0, 0, 1440, 140), 60), shelf)} << true << std::optional(shelf);
    // The input area is cut to the window: x from -20…180 to 0…180, y from -5…55 to 0…55.
    QTest::newRow("input reaching out of the window: the part inside")
        << flat << QList<Dock>{inputOn(shelfDock, QRectF(-20, -5, 200, 60))} << true
        << std::optional(QRectF(0, 0, 180, 55));
}

void TestDockGeometry::readDockFrame()
{
    QFETCH(QList<Screen>, screens);
    QFETCH(QList<Dock>, docks);
    QFETCH(bool, showing);
    QFETCH(std::optional<QRectF>, expected);
    QCOMPARE(DockGeometry::readDockShowing(screens, docks), showing);
    QCOMPARE(DockGeometry::readDockFrame(screens, docks), expected);
}

// standingDock() looks for a dock that stands on the bottom edge of the dock's screen without a
// band reserved there. The expected value is the frame of the dock it returns.
void TestDockGeometry::standingDock_data()
{
    QTest::addColumn<QList<Screen>>("screens");
    QTest::addColumn<QList<Dock>>("docks");
    QTest::addColumn<std::optional<QRectF>>("expected");

    const QList<Screen> flat{screen(QStringLiteral("A"), laptop)};
    const Dock launcher = dock(QRectF(567, 0, 306, 49));
    const std::optional<QRectF> none;

    QTest::newRow("a launcher dock") << flat << QList<Dock>{launcher} << std::optional(launcher.frame);
    QTest::newRow("no panel") << flat << QList<Dock>{} << none;
    // A band at the top does not count as one at the bottom, so the launcher next to it is still
    // found.
    Dock top = dock(QRectF(0, 873, 1440, 27));
    top.struts.top = 27;
    QTest::newRow("beside a top panel's band") << QList<Screen>{screen(QStringLiteral("A"), laptop)}
                                               << QList<Dock>{top, launcher} << std::optional(launcher.frame);
    // The launcher itself would qualify, as in the first row; the band alone rules it out.
    QTest::newRow("a bottom band reserved: its panel is the dock")
        << QList<Screen>{screen(QStringLiteral("A"), laptop, 48)}
        << QList<Dock>{dock(QRectF(0, 0, 1440, 48), 48), launcher} << none;
    QTest::newRow("a strip is no dock") << flat << QList<Dock>{dock(QRectF(567, 0, 306, 3))} << none;
    QTest::newRow("lifted off the edge") << flat << QList<Dock>{dock(QRectF(567, 40, 306, 49))} << none;
    const Dock shelfDock = dock(QRectF(0, 0, 1440, 140));
    // The returned dock's frame is the shelf, not the 1440-point window, so callers can use it as
    // it is.
    QTest::newRow("a window larger than its shelf")
        << flat << QList<Dock>{inputOn(shelfDock, QRectF(628, 0, 184, 60))} << std::optional(QRectF(628, 0, 184, 60));
    QTest::newRow("its shelf hidden") << flat << QList<Dock>{inputOn(shelfDock, QRectF(628, 139, 184, 1))} << none;
    // Neither screen has a band, so the first one counts as the dock's, and a dock on the second
    // is not looked at.
    QTest::newRow("on another screen") << QList<Screen>{screen(QStringLiteral("A"), laptop),
                                                        screen(QStringLiteral("B"), QRectF(1440, 0, 1440, 900))}
                                       << QList<Dock>{dock(QRectF(2000, 0, 306, 49))} << none;
}

void TestDockGeometry::standingDock()
{
    QFETCH(QList<Screen>, screens);
    QFETCH(QList<Dock>, docks);
    QFETCH(std::optional<QRectF>, expected);
    const std::optional<Dock> found = DockGeometry::standingDock(screens, docks);
    // Compares the frame alone, since the rows do not say what the other fields of the returned
    // dock should hold.
    QCOMPARE(found ? std::optional(found->frame) : std::nullopt, expected);
}

void TestDockGeometry::estimatedPillWidth_data()
{
    QTest::addColumn<double>("band");
    QTest::addColumn<Estimate>("inputs");
    QTest::addColumn<double>("expected");

    // Two tiles remain even with nothing pinned or running. The expected values are written as
    // sums to show their parts: separators, tiles with their 5-point gaps, and 18 at the end.
    QTest::newRow("band 70: tile 48") << 70.0 << Estimate{} << 13.0 + 53 * 2 + 18;
    QTest::newRow("band 40: tile 32") << 40.0 << Estimate{} << 13.0 + 37 * 2 + 18;
    QTest::newRow("one running: wider separators") << 70.0 << running(1) << 26.0 + 53 * 3 + 18;
    // The given tile of 64 replaces the 48 that the band would yield. Two pinned and one other
    // make 5 tiles; as nothing runs in addition, the separators stay at 13.
    QTest::newRow("given tile, pinned and others") << 70.0 << Estimate{2, 1, 0, 64.0} << 13.0 + 69 * 5 + 18;
}

void TestDockGeometry::estimatedPillWidth()
{
    QFETCH(double, band);
    QFETCH(Estimate, inputs);
    QFETCH(double, expected);
    QCOMPARE(DockGeometry::estimatedPillWidth(band, inputs), expected);
}

// The new y is the primary's bottom less the rectangle's bottom, both counted downwards; x becomes
// relative to the primary's left edge.
void TestDockGeometry::fromTopDown_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRectF>("primary");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("bottom panel") << QRectF(400, 852, 640, 48) << QRectF(0, 0, 1440, 900) << QRectF(400, 0, 640, 48);
    // 900 - 1080 = -180: the taller screen reaches below the primary, so its bottom is negative.
    QTest::newRow("taller screen beside, tops aligned")
        << QRectF(1440, 0, 1920, 1080) << QRectF(0, 0, 1440, 900) << QRectF(1440, -180, 1920, 1080);
    // The primary's bottom is 180 + 900 = 1080, level with the other screen's, which gives y = 0;
    // x is 0 - 1920.
    QTest::newRow("primary not at the origin")
        << QRectF(0, 0, 1920, 1080) << QRectF(1920, 180, 1440, 900) << QRectF(-1920, 0, 1920, 1080);
}

void TestDockGeometry::fromTopDown()
{
    QFETCH(QRectF, rect);
    QFETCH(QRectF, primary);
    QFETCH(QRectF, expected);
    QCOMPARE(DesktopInfo::fromTopDown(rect, primary), expected);
}

// Struts are measured from the edges of the root, which spans all screens, so each has to be cut
// to the screen in question. The work area counts only where no strut is given.
void TestDockGeometry::availableFrame_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("root");
    QTest::addColumn<QList<Strut>>("struts");
    QTest::addColumn<std::optional<QRect>>("workArea");
    QTest::addColumn<QRect>("expected");

    const QRect single(0, 0, 1440, 900);
    const QSize singleRoot(1440, 900);
    Strut bottom48;
    bottom48.bottom = 48;
    bottom48.bottomStartX = 400;
    // The last column covered, not one past it: 400 + 640 - 1.
    bottom48.bottomEndX = 1039;
    const std::optional<QRect> noArea;

    QTest::newRow("nothing reserved") << single << singleRoot << QList<Strut>{} << noArea << single;
    QTest::newRow("work area alone") << single << singleRoot << QList<Strut>{} << std::optional(QRect(0, 0, 1440, 852))
                                     << QRect(0, 0, 1440, 852);
    // The strut spans only x 400 to 1039, yet the full width of the screen loses 48 points.
    QTest::newRow("partial bottom strut")
        << single << singleRoot << QList<Strut>{bottom48} << noArea << QRect(0, 0, 1440, 852);
    // Mixing both sources would also take 30 points off the top; the result keeps the strut's 48
    // at the bottom only.
    QTest::newRow("struts win over the work area") << single << singleRoot << QList<Strut>{bottom48}
                                                   << std::optional(QRect(0, 30, 1440, 822)) << QRect(0, 0, 1440, 852);
    QTest::newRow("plain strut on the left")
        << single << singleRoot << QList<Strut>{Strut::whole(60, 0, 0, 0, singleRoot)} << noArea
        << QRect(60, 0, 1380, 900);
    QTest::newRow("top and bottom") << single << singleRoot
                                    << QList<Strut>{bottom48, Strut::whole(0, 0, 24, 0, singleRoot)} << noArea
                                    << QRect(0, 24, 1440, 828);
    // 2000 points would leave nothing of a 900-point screen, so the strut is dropped rather than
    // giving an empty frame.
    QTest::newRow("strut swallowing the screen is ignored")
        << single << singleRoot << QList<Strut>{Strut::whole(0, 0, 0, 2000, singleRoot)} << noArea << single;
    QTest::newRow("work area off the screen is ignored")
        << single << singleRoot << QList<Strut>{} << std::optional(QRect(2000, 0, 100, 100)) << single;

    // Side by side, the right one shorter and aligned at the bottom.
    const QSize wideRoot(3360, 1080);
    Strut rightPanel;
    rightPanel.bottom = 48;
    rightPanel.bottomStartX = 1920;
    rightPanel.bottomEndX = 3359;
    QTest::newRow("panel on the right screen leaves the left")
        << QRect(0, 0, 1920, 1080) << wideRoot << QList<Strut>{rightPanel} << noArea << QRect(0, 0, 1920, 1080);
    // The strut begins at 1080 - 48 = 1032 in the root. This screen starts at y = 180, which
    // leaves 852 points. The left screen also reaches down to 1080, but lies outside the strut's
    // columns.
    QTest::newRow("panel on the right screen")
        << QRect(1920, 180, 1440, 900) << wideRoot << QList<Strut>{rightPanel} << noArea << QRect(1920, 180, 1440, 852);

    // Stacked: a strut along the whole root bottom reaches only the lower one.
    const QSize tallRoot(1920, 2160);
    // Begins at 2160 - 40 = 2120. The upper screen ends at 1080 and keeps its full height; the
    // lower one is left with 2120 - 1080 = 1040.
    const Strut wholeBottom = Strut::whole(0, 0, 0, 40, tallRoot);
    QTest::newRow("stacked, upper screen")
        << QRect(0, 0, 1920, 1080) << tallRoot << QList<Strut>{wholeBottom} << noArea << QRect(0, 0, 1920, 1080);
    QTest::newRow("stacked, lower screen")
        << QRect(0, 1080, 1920, 1080) << tallRoot << QList<Strut>{wholeBottom} << noArea << QRect(0, 1080, 1920, 1040);
}

void TestDockGeometry::availableFrame()
{
    // The local name hides the helper screen() in this function.
    QFETCH(QRect, screen);
    QFETCH(QSize, root);
    QFETCH(QList<Strut>, struts);
    QFETCH(std::optional<QRect>, workArea);
    QFETCH(QRect, expected);
    QCOMPARE(X11DesktopInfo::availableFrame(screen, root, struts, workArea), expected);
}

// Runs on a QCoreApplication, which is enough as long as the tests use only fakes and pure
// functions; a test that needs a window or a screen would not work here.
QTEST_GUILESS_MAIN(TestDockGeometry)
#include "tst_dockgeometry.moc"
