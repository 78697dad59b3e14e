// The board where pointer input goes by window rectangles, as under
// XWayland, on a private Xvfb with a compositor (XWayland always has one):
// the shaper says so, everything else is the platform's. What Velbo maps is read back from the server: windows only over
// what it draws, one over the whole screen in full screen, and the board's
// controls working under a real pointer (XTEST).

#include "MissingTool.h"
#include "StoreFixture.h"

#include "DockProbe.h"
#include "FakeClock.h"
#include "L.h"
#include "OverlayController.h"
#include "OverlayScene.h"
#include "OverlayWindow.h"
#include "PointerWatch.h"
#include "X11DesktopInfo.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

using HoverLayout::Button;
using namespace StoreFixture;

namespace {

constexpr QSize rootSize(1440, 900);
constexpr uint8_t leftButton = 1;
constexpr uint8_t escapeKeycode = 9;
// How far the board's shadow reaches beyond it: 5 points' blur, 2 down.
constexpr int shadowReach = 10;
// A stored place for the board well above the vehicles' road.
constexpr QPointF storedOrigin(100, 400);
// Far from the board and the road.
constexpr QPoint away(1300, 100);
X11TestServer *server = nullptr;

// The platform's shaper, answering that pointer input goes by window
// rectangles.
class RectangleShaper final : public WindowShaper
{
public:
    void setInputRegion(WId window, const QRegion &region) override { m_x11->setInputRegion(window, region); }
    void setBoundingRegion(WId window, const std::optional<QRegion> &region) override
    {
        m_x11->setBoundingRegion(window, region);
    }
    bool hasCompositor() const override { return m_x11->hasCompositor(); }
    bool clicksFollowWindowRectangles() const override { return true; }
    void keepStacked(WId window, Level level) override { m_x11->keepStacked(window, level); }
    void stopKeeping(WId window) override { m_x11->stopKeeping(window); }
    void takeKeyboard(WId window) override { m_x11->takeKeyboard(window); }
    void returnKeyboard(WId window) override { m_x11->returnKeyboard(window); }
    void setSkipsTaskbar(WId window, bool skip) override { m_x11->setSkipsTaskbar(window, skip); }

private:
    std::unique_ptr<WindowShaper> m_x11 = WindowShaper::createNative();
};

QRect topDown(const QRectF &yUp)
{
    return QRectF(yUp.x(), rootSize.height() - yUp.y() - yUp.height(), yUp.width(), yUp.height()).toAlignedRect();
}

// Rectangles joined where they overlap, as the pieces group what they show.
QList<QRect> groups(QList<QRect> rects)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < rects.size() && !joined; ++i) {
            for (qsizetype j = i + 1; j < rects.size() && !joined; ++j) {
                if (rects[i].intersects(rects[j])) {
                    rects[i] |= rects.takeAt(j);
                    joined = true;
                }
            }
        }
    }
    return rects;
}

} // namespace

class TestOverlayPiecesX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void mapsOnlyWhatItDraws_data();
    void mapsOnlyWhatItDraws();
    void hoverButtonsShowAndTakeClicks();
    void dragOnBoardMovesIt();
    void tramOverTheEdgeKeepsItsWindow();
    void movingTramShowsWhatIsDrawn();
    void tramRepaintedOverTheEdgeShowsWhatIsDrawn();

private:
    // Sends a test tram and runs the clock until it is well on the screen,
    // past the room its picture leaves around it, and still coming in.
    bool tramComingIn();
    // Where the tram's picture stands, root pixels.
    QRect tramRect() const
    {
        return topDown(OverlayScene::paintedRect(m_overlay->scene().layer(m_overlay->runs().front().layer)));
    }
    // Whether the window at `at` shows, on the screen, what the overlay
    // draws there; says where it differs when not.
    bool windowShowsDrawing(QPoint at, QString *why) const;
    QPoint onRoot(QPointF yUp) const { return {qRound(yUp.x()), rootSize.height() - qRound(yUp.y())}; }
    OverlayWindow &window() const { return *m_overlay->window(); }
    // The windows shown on the server, root pixels.
    QList<QRect> mapped() const;
    xcb_window_t mappedAt(QPoint p) const;
    // What the board draws now, grouped: the board with its shadow and each
    // visible sprite, root pixels.
    QList<QRect> drawn() const;
    // Whether the mapped windows cover every group and nothing 1 pixel
    // beyond any of them; says which when not.
    bool coversOnlyDrawn(QString *why) const;
    void advance(int ms);
    // One frame of the test's clock: the hover checks and fades run on it.
    bool frame()
    {
        advance(16);
        return true;
    }

    std::unique_ptr<X11Probe> m_x11;
    std::unique_ptr<QProcess> m_compositor;
    std::unique_ptr<Rig> m_rig;
    std::unique_ptr<X11DesktopInfo> m_desktop;
    std::unique_ptr<DockProbe> m_probe;
    std::unique_ptr<OverlayController> m_overlay;
};

void TestOverlayPiecesX11::initTestCase()
{
    VELBO_REQUIRE_X11(server);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    L::overrideForTesting(false);
    m_x11 = std::make_unique<X11Probe>(server->display());
    QVERIFY(m_x11->isConnected());
    if (!m_x11->hasXTest())
        VELBO_MISSING_TOOL("the X server has no XTEST");
    VELBO_REQUIRE_PROGRAM("xcompmgr");
    m_compositor = server->launchCompositor();
    QVERIFY(m_compositor);
    QTRY_VERIFY(m_x11->selectionOwned("_NET_WM_CM_S0"));
}

void TestOverlayPiecesX11::cleanupTestCase()
{
    if (m_compositor)
        X11TestServer::stopProcess(*m_compositor);
}

void TestOverlayPiecesX11::init()
{
    m_rig = std::make_unique<Rig>();
    m_rig->writeSettings("[General]\nboardX=" + QByteArray::number(storedOrigin.x())
                         + "\nboardY=" + QByteArray::number(storedOrigin.y()) + "\n");
    DepartureStore &store = m_rig->make();
    X11DesktopInfo::Options options;
    options.displayName = server->display();
    m_desktop = std::make_unique<X11DesktopInfo>(options);
    m_probe = std::make_unique<DockProbe>(std::make_unique<X11DesktopInfo>(options), std::chrono::milliseconds(50));
    OverlayController::Services services;
    services.desktop = m_desktop.get();
    services.clock = &m_rig->clock;
    services.defaults = m_rig->defaults();
    services.makeShaper = [] { return std::make_unique<RectangleShaper>(); };
    // Vehicles drawn at once, so that they stand where the clock says.
    services.drawPictures = [](std::function<void()> draw, std::function<void()> done) {
        draw();
        done();
    };
    m_overlay = std::make_unique<OverlayController>(store, *m_probe, std::move(services));
    m_x11->moveTo(away);
    m_overlay->start();
    QVERIFY(window().isInPieces());
    QCOMPARE(window().boardRect().topLeft(), storedOrigin);
    QTRY_VERIFY(!mapped().isEmpty());
}

void TestOverlayPiecesX11::cleanup()
{
    m_overlay.reset();
    m_probe.reset();
    m_desktop.reset();
    m_rig.reset();
    // Nothing of it stays on screen.
    QTRY_VERIFY(mapped().isEmpty());
}

void TestOverlayPiecesX11::advance(int ms)
{
    for (int step = 0; step < ms; step += 16) {
        m_rig->clock.advance(std::chrono::milliseconds(16));
        QCoreApplication::processEvents();
    }
}

QList<QRect> TestOverlayPiecesX11::mapped() const
{
    QList<QRect> out;
    for (const xcb_window_t w : m_x11->rootChildren()) {
        if (m_x11->isViewable(w))
            out.append(m_x11->rootGeometry(w));
    }
    return out;
}

xcb_window_t TestOverlayPiecesX11::mappedAt(QPoint p) const
{
    const QList<xcb_window_t> children = m_x11->rootChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (m_x11->isViewable(*it) && m_x11->rootGeometry(*it).contains(p))
            return *it;
    }
    return XCB_NONE;
}

// The part of a picture drawn into `at` (points, y up) that is not wholly
// transparent.
static QRectF inkOf(const QImage &picture, const QRectF &at)
{
    if (picture.isNull() || at.isEmpty())
        return {};
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    const double sx = at.width() / picture.width();
    const double sy = at.height() / picture.height();
    return {at.x() + left * sx, at.y() + (picture.height() - 1 - bottom) * sy, (right + 1 - left) * sx,
            (bottom + 1 - top) * sy};
}

// What a sprite draws: a fill its box, a picture what of it is not transparent.
static QRectF inkOf(const OverlayScene::Layer &layer)
{
    if (layer.fill.isValid())
        return OverlayScene::paintedRect(layer);
    QRectF ink = inkOf(layer.image, OverlayScene::pictureRect(layer));
    if (layer.shadow)
        ink = ink.united(inkOf(layer.shadow->image, OverlayScene::shadowRect(layer)));
    return ink;
}

QList<QRect> TestOverlayPiecesX11::drawn() const
{
    QList<QRect> rects{topDown(window().boardRect()).adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach)};
    for (const OverlayScene::Layer *layer : m_overlay->scene().paintOrder()) {
        if (OverlayScene::isVisible(*layer))
            rects.append(topDown(inkOf(*layer)));
    }
    // What lies off the screen shows nowhere.
    for (QRect &r : rects)
        r &= QRect(QPoint(0, 0), rootSize);
    rects.removeIf([](const QRect &r) { return r.isEmpty(); });
    return groups(rects);
}

bool TestOverlayPiecesX11::coversOnlyDrawn(QString *why) const
{
    const QList<QRect> windows = mapped();
    const auto covered = [&](QPoint p) {
        return std::any_of(windows.begin(), windows.end(), [p](const QRect &w) { return w.contains(p); });
    };
    for (const QRect &group : drawn()) {
        const QRect inner = group.adjusted(1, 1, -1, -1);
        if (!std::any_of(windows.begin(), windows.end(), [&](const QRect &w) { return w.contains(inner); })) {
            *why = QStringLiteral("nothing covers %1,%2 %3×%4")
                       .arg(group.x())
                       .arg(group.y())
                       .arg(group.width())
                       .arg(group.height());
            return false;
        }
        const QPoint c = group.center();
        for (const QPoint p : {QPoint(group.left() - 1, c.y()), QPoint(group.right() + 1, c.y()),
                               QPoint(c.x(), group.top() - 1), QPoint(c.x(), group.bottom() + 1)}) {
            // Off the screen no click lands: a piece may reach past the edge.
            if (QRect(QPoint(0, 0), rootSize).contains(p) && covered(p)) {
                *why = QStringLiteral("%1,%2 is covered, just beside what is drawn").arg(p.x()).arg(p.y());
                return false;
            }
        }
    }
    return true;
}

void TestOverlayPiecesX11::mapsOnlyWhatItDraws_data()
{
    QTest::addColumn<bool>("tram");
    QTest::addColumn<int>("ms");
    QTest::newRow("the board alone") << false << 0;
    QTest::newRow("a tram on its way in") << true << 20000;
    QTest::newRow("a tram at its stop") << true << 27000;
    QTest::newRow("a tram leaving") << true << 36000;
}

void TestOverlayPiecesX11::mapsOnlyWhatItDraws()
{
    QFETCH(bool, tram);
    QFETCH(int, ms);
    if (tram) {
        m_overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"));
        advance(ms);
        QVERIFY(!m_overlay->runs().empty());
        const OverlayScene::Layer vehicle = m_overlay->scene().layer(m_overlay->runs().front().layer);
        QVERIFY(OverlayScene::isVisible(vehicle));
        QVERIFY(QRect(QPoint(0, 0), rootSize).intersects(topDown(OverlayScene::paintedRect(vehicle))));
    }
    // The clock stands still: so do the vehicles.
    QString why;
    QTRY_VERIFY2(coversOnlyDrawn(&why), qPrintable(why));
    // Nothing over the whole screen, nor over the road beside the board.
    QVERIFY(!mapped().contains(QRect(QPoint(0, 0), rootSize)));
}

void TestOverlayPiecesX11::hoverButtonsShowAndTakeClicks()
{
    QVERIFY(!window().acceptsMouse());
    const QPoint full = onRoot(m_overlay->scene().frame(m_overlay->buttonLayer(Button::full)).center());
    QCOMPARE(mappedAt(full), xcb_window_t(XCB_NONE));

    // Over the board: its buttons show, in a window that takes the click.
    m_x11->moveTo(onRoot(window().boardRect().center()));
    QTRY_VERIFY(frame() && window().acceptsMouse());
    m_x11->moveTo(full);
    QTRY_VERIFY(frame() && mappedAt(full) != XCB_NONE);
    QTRY_VERIFY(m_x11->inputExtents(mappedAt(full)).contains(full - m_x11->rootGeometry(mappedAt(full)).topLeft()));
    m_x11->fakeInput(XCB_BUTTON_PRESS, leftButton);
    m_x11->fakeInput(XCB_BUTTON_RELEASE, leftButton);
    QTRY_VERIFY(frame() && m_overlay->isFullScreen());

    // One window over the whole screen, with the keyboard.
    const QRect screen(QPoint(0, 0), rootSize);
    QTRY_COMPARE(mapped(), QList<QRect>{screen});
    const auto focus = [this] {
        xcb_connection_t *c = m_x11->connection();
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t w = reply ? reply->focus : xcb_window_t(XCB_NONE);
        std::free(reply);
        return w;
    };
    QTRY_COMPARE(focus(), mappedAt(screen.center()));
    m_x11->fakeInput(XCB_KEY_PRESS, escapeKeycode);
    m_x11->fakeInput(XCB_KEY_RELEASE, escapeKeycode);
    QTRY_VERIFY(frame() && !m_overlay->isFullScreen());

    // Away again: only the board.
    m_x11->moveTo(away);
    QTRY_VERIFY(frame() && !window().acceptsMouse());
    QTRY_VERIFY(frame() && mappedAt(full) == XCB_NONE);
    QString why;
    QTRY_VERIFY2(frame() && coversOnlyDrawn(&why), qPrintable(why));
}

void TestOverlayPiecesX11::dragOnBoardMovesIt()
{
    const QPoint grab = onRoot(window().boardRect().center());
    m_x11->moveTo(grab);
    QTRY_VERIFY(frame() && window().acceptsMouse());
    QTRY_VERIFY(mappedAt(grab) != XCB_NONE);
    QTRY_VERIFY(m_x11->inputExtents(mappedAt(grab)).contains(grab - m_x11->rootGeometry(mappedAt(grab)).topLeft()));
    m_x11->fakeInput(XCB_BUTTON_PRESS, leftButton);
    // Held on the board, one window holds the pointer over the whole screen
    // and stays put: moved under a held button, XWayland would place the
    // pointer in it by where it no longer is, and some compositors let the
    // pointer cross into another window, which lets the button go.
    const QRect screen(QPoint(0, 0), rootSize);
    QTRY_COMPARE(mapped(), QList<QRect>{screen});
    const xcb_window_t holder = mappedAt(grab);
    const QPoint by(120, -60);
    for (int i = 1; i <= 6; ++i)
        m_x11->moveTo(grab + by * i / 6);
    QTRY_COMPARE(window().boardRect().topLeft(), storedOrigin + QPointF(by.x(), -by.y()));
    QCOMPARE(mapped(), QList<QRect>{screen});
    QCOMPARE(mappedAt(grab), holder);
    m_x11->fakeInput(XCB_BUTTON_RELEASE, leftButton);
    QTRY_VERIFY(m_overlay->customBoardOrigin());
    QCOMPARE(*m_overlay->customBoardOrigin(), storedOrigin + QPointF(by.x(), -by.y()));
    // The board's window went with it.
    m_x11->moveTo(away);
    QTRY_VERIFY(frame() && !window().acceptsMouse());
    QString why;
    QTRY_VERIFY2(frame() && coversOnlyDrawn(&why), qPrintable(why));
}

void TestOverlayPiecesX11::tramOverTheEdgeKeepsItsWindow()
{
    // Crossing the screen's edge, a vehicle's window keeps its size and only
    // moves: a new size each frame would cost a new buffer each frame.
    QVERIFY(tramComingIn());
    const QRect screen(QPoint(0, 0), rootSize);
    const auto vehicle = [this] { return tramRect(); };
    const auto acrossTheEdge = [&] { return vehicle().left() < 0 || vehicle().right() >= rootSize.width(); };
    QVERIFY(acrossTheEdge());
    const auto windowOfVehicle = [&] { return mappedAt((vehicle() & screen).center()); };
    QTRY_VERIFY(windowOfVehicle() != XCB_NONE);
    const xcb_window_t first = windowOfVehicle();
    const QSize size = m_x11->rootGeometry(first).size();
    QVERIFY(!screen.contains(m_x11->rootGeometry(first)));
    // Where the window stands against the picture, within a pixel of rounding.
    const int offset = m_x11->rootGeometry(first).x() - vehicle().x();
    int crossing = 0;
    while (acrossTheEdge()) {
        advance(16);
        QTRY_VERIFY(std::abs(m_x11->rootGeometry(first).x() - vehicle().x() - offset) <= 1);
        QCOMPARE(windowOfVehicle(), first);
        QCOMPARE(m_x11->rootGeometry(first).size(), size);
        QVERIFY(++crossing < 2000);
    }
}

bool TestOverlayPiecesX11::tramComingIn()
{
    m_overlay->spawnTestTram(false, QStringLiteral("tram_skoda_15t_yellow"));
    if (m_overlay->runs().empty())
        return false;
    const OverlayScene::LayerID layer = m_overlay->runs().front().layer;
    const QRect screen(QPoint(0, 0), rootSize);
    // By the test's clock, however slow the machine.
    for (int ms = 0; ms < 60000; ms += 16) {
        if (OverlayScene::isVisible(m_overlay->scene().layer(layer)) && (tramRect() & screen).width() > 100)
            return true;
        advance(16);
    }
    return false;
}

bool TestOverlayPiecesX11::windowShowsDrawing(QPoint at, QString *why) const
{
    const xcb_window_t piece = mappedAt(at);
    if (piece == XCB_NONE) {
        *why = QStringLiteral("no window at %1,%2").arg(at.x()).arg(at.y());
        return false;
    }
    const QRect frame = m_x11->rootGeometry(piece);
    const QRect shown = frame & QRect(QPoint(0, 0), rootSize);
    xcb_connection_t *c = m_x11->connection();
    // Redirected by the compositor, a window keeps its own pixels.
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, piece, int16_t(shown.x() - frame.x()),
                      int16_t(shown.y() - frame.y()), uint16_t(shown.width()), uint16_t(shown.height()), ~0u),
        nullptr);
    if (!reply || xcb_get_image_data_length(reply) < shown.width() * shown.height() * 4) {
        std::free(reply);
        *why = QStringLiteral("cannot read the window");
        return false;
    }
    const QImage contents = QImage(xcb_get_image_data(reply), shown.width(), shown.height(), shown.width() * 4,
                                   QImage::Format_ARGB32_Premultiplied)
                                .copy();
    std::free(reply);
    const QImage drawing = window().snapshot(1, std::nullopt).copy(shown);
    // Where the overlay draws opaque pixels: a soft shadow resampled in
    // clipped bands, as a window paints, comes out some levels apart from one
    // drawn at once, but a picture a pixel off shows at its every edge.
    const auto near = [](QRgb a, QRgb b) {
        constexpr int levels = 8;
        return std::abs(qRed(a) - qRed(b)) <= levels && std::abs(qGreen(a) - qGreen(b)) <= levels
            && std::abs(qBlue(a) - qBlue(b)) <= levels && qAlpha(a) == qAlpha(b);
    };
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (qAlpha(drawing.pixel(x, y)) == 255 && !near(contents.pixel(x, y), drawing.pixel(x, y))) {
                *why = QStringLiteral("at %1,%2 the window shows %3, the overlay draws %4")
                           .arg(shown.x() + x)
                           .arg(shown.y() + y)
                           .arg(contents.pixel(x, y), 8, 16)
                           .arg(drawing.pixel(x, y), 8, 16);
                return false;
            }
        }
    }
    return true;
}

void TestOverlayPiecesX11::movingTramShowsWhatIsDrawn()
{
    // Frame after frame, coming in over the edge and on along the road: a
    // window moved rather than painted must still show the tram as drawn.
    QVERIFY(tramComingIn());
    const QRect screen(QPoint(0, 0), rootSize);
    const auto vehicle = [this] { return tramRect(); };
    QString why;
    const auto check = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            advance(16);
            const QPoint middle = (vehicle() & screen).center();
            QTRY_VERIFY2(windowShowsDrawing(middle, &why), qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(why)));
        }
    };
    check(90);
    // At its stop, where it stands still and its doors open: the same
    // window, painted anew.
    advance(26000 - 90 * 16);
    check(200);
}

void TestOverlayPiecesX11::tramRepaintedOverTheEdgeShowsWhatIsDrawn()
{
    // A new picture while the tram is partly off the screen: what its window
    // holds beyond the edge comes on screen as the tram rolls on, and must be
    // the new picture too.
    QVERIFY(tramComingIn());
    const QRect screen(QPoint(0, 0), rootSize);
    QVERIFY(!screen.contains(tramRect()));
    const OverlayScene::LayerID layer = m_overlay->runs().front().layer;
    m_overlay->scene().modify(layer, [](OverlayScene::Layer &l) {
        QImage repainted = l.image;
        repainted.fill(QColor(40, 90, 200));
        l.image = repainted;
    });
    QString why;
    for (int i = 0; i < 120 && !screen.contains(tramRect()); ++i) {
        advance(16);
        const QPoint middle = (tramRect() & screen).center();
        QTRY_VERIFY2(windowShowsDrawing(middle, &why), qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(why)));
    }
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestOverlayPiecesX11, QApplication>(argc, argv, rootSize, server);
}

#include "tst_overlaypieces_x11.moc"
