#include "DockGeometry.h"
#include "DockProbe.h"
#include "FakeDesktopInfo.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using Dock = DesktopInfo::DockWindow;
using Screen = DesktopInfo::Screen;
using Sample = DockProbe::Sample;

Q_DECLARE_METATYPE(QList<Dock>)

namespace {

// What one sample of a desktop with a launcher dock finds.
enum class Seen {
    // The dock on the bottom edge, the pointer elsewhere.
    away,
    // The dock under the pointer.
    over,
    // The dock on the edge, and no pointer to be found.
    noPointer,
    // No dock: it hid.
    hidden,
};

const QRectF laptop(0, 0, 1440, 900);
const QRectF panel(400, 0, 640, 48);

Dock dock(const QRectF &frame)
{
    Dock d;
    d.frame = frame;
    d.struts.bottom = frame.height();
    return d;
}

// A probe over a fake desktop that the test keeps a hand on.
struct Fixture
{
    FakeDesktopInfo *desktop = nullptr;
    std::unique_ptr<DockProbe> probe;

    explicit Fixture(std::chrono::milliseconds interval = std::chrono::seconds(1))
    {
        auto fake = std::make_unique<FakeDesktopInfo>();
        desktop = fake.get();
        desktop->setScreens({FakeDesktopInfo::screen(laptop, 48, 1, QStringLiteral("A"))});
        desktop->setDockWindows({dock(panel)});
        probe = std::make_unique<DockProbe>(std::move(fake), interval);
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<Seen>)

namespace {

// What one sample of a desktop with a dock that zooms its launchers finds:
// its shelf (where it takes input) and the pointer.
enum class Shelf {
    resting,
    // Zoomed, the pointer on the zoomed launcher above the shelf.
    zoomedUnderPointer,
    // Zoomed still, the pointer just gone.
    zoomedPointerAway,
    zoomedNoPointer,
    // A launcher added while the pointer is over it: wider and zoomed.
    widerUnderPointer,
    // Launchers added, the pointer away.
    wider,
    // A launcher removed.
    narrower,
    // Higher up the window: no zoom keeps the bottom where it was.
    raisedUnderPointer,
};

} // namespace

Q_DECLARE_METATYPE(QList<Shelf>)

class TestDockProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startValues();
    void firstSampleIsSilent();
    void readerSamplesOnItsOwnThread();
    void equalSampleIsSilent();
    void screensAreTheLastSamples();
    void changeIsAnnouncedOnce_data();
    void changeIsAnnouncedOnce();
    void sampledOnTheProbeThread();
    void launcherDockCounts_data();
    void launcherDockCounts();
    void shelfInsideLargerWindow();
    void zoomedShelf_data();
    void zoomedShelf();
};

void TestDockProbe::startValues()
{
    Fixture f;
    QVERIFY(!f.probe->sampled());
    QCOMPARE(f.probe->last(), (Sample{true, std::nullopt}));
    QCOMPARE(f.desktop->dockWindowReads(), 0);
}

void TestDockProbe::firstSampleIsSilent()
{
    Fixture f;
    QSignalSpy spy(f.probe.get(), &DockProbe::changed);
    f.probe->sample();
    QCoreApplication::processEvents();
    QVERIFY(f.probe->sampled());
    QCOMPARE(f.probe->last(), (Sample{true, panel}));
    QCOMPARE(spy.count(), 0);
}

void TestDockProbe::readerSamplesOnItsOwnThread()
{
    Fixture f;
    QSignalSpy spy(f.probe.get(), &DockProbe::changed);
    // A geometry asked before any sample takes one on the spot, and that one
    // counts as the first.
    const std::optional<DockGeometry> g = DockGeometry::current(f.probe->desktop(), *f.probe);
    QVERIFY(g);
    QVERIFY(g->isExact);
    QCOMPARE(g->groundY, 50.0);
    QCOMPARE(f.desktop->dockWindowReads(), 1);
    // A second reader uses the stored sample.
    QCOMPARE(f.probe->current(), (Sample{true, panel}));
    QCOMPARE(f.desktop->dockWindowReads(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
}

void TestDockProbe::equalSampleIsSilent()
{
    Fixture f;
    QSignalSpy spy(f.probe.get(), &DockProbe::changed);
    f.probe->sample();
    f.desktop->setDockWindows({dock(panel)});
    f.probe->sample();
    f.desktop->setDockWindows({});
    f.probe->sample();
    f.probe->sample();
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

void TestDockProbe::screensAreTheLastSamples()
{
    Fixture f;
    QSignalSpy spy(f.probe.get(), &DockProbe::changed);
    // Asked before any sample: taken on the spot, and silent as the first.
    const QList<DesktopInfo::Screen> before = f.desktop->screens();
    QCOMPARE(f.probe->screens(), before);
    QVERIFY(f.probe->sampled());
    QCOMPARE(f.desktop->dockWindowReads(), 1);

    // The desktop changes: the last sample's screens until the next sample.
    f.desktop->setScreens({FakeDesktopInfo::screen(laptop, 0, 1, QStringLiteral("A"))});
    f.desktop->setDockWindows({});
    QCOMPARE(f.probe->screens(), before);
    QCOMPARE(f.desktop->dockWindowReads(), 1);
    f.probe->sample();
    QCOMPARE(f.probe->screens(), f.desktop->screens());
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

void TestDockProbe::changeIsAnnouncedOnce_data()
{
    QTest::addColumn<QList<Dock>>("before");
    QTest::addColumn<QList<Dock>>("after");

    QTest::newRow("panel disappears") << QList<Dock>{dock(panel)} << QList<Dock>{};
    QTest::newRow("panel appears") << QList<Dock>{} << QList<Dock>{dock(panel)};
    QTest::newRow("panel moves") << QList<Dock>{dock(panel)} << QList<Dock>{dock(panel.translated(20, 0))};
    QTest::newRow("panel grows") << QList<Dock>{dock(panel)} << QList<Dock>{dock(panel.adjusted(-24, 0, 24, 0))};
}

void TestDockProbe::changeIsAnnouncedOnce()
{
    QFETCH(QList<Dock>, before);
    QFETCH(QList<Dock>, after);

    Fixture f;
    f.desktop->setDockWindows(before);
    f.probe->sample();

    std::optional<Sample> seen;
    QThread *thread = nullptr;
    QObject scope;
    connect(f.probe.get(), &DockProbe::changed, &scope, [&] {
        seen = f.probe->last();
        thread = QThread::currentThread();
    });
    f.desktop->setDockWindows(after);
    // A panel that goes takes the band it reserved along.
    if (after.isEmpty())
        f.desktop->setScreens({FakeDesktopInfo::screen(laptop, 0, 1, QStringLiteral("A"))});
    f.probe->sample();
    // Announced later, from the event loop, never inside sample().
    QVERIFY(!seen);
    QTRY_VERIFY(seen);
    QCOMPARE(thread, QThread::currentThread());
    QCOMPARE(*seen, f.probe->last());
    QCOMPARE(seen->showing, !after.isEmpty());

    seen.reset();
    f.probe->sample();
    QCoreApplication::processEvents();
    QVERIFY(!seen);
}

void TestDockProbe::sampledOnTheProbeThread()
{
    Fixture f(std::chrono::milliseconds(10));
    QSignalSpy spy(f.probe.get(), &DockProbe::changed);
    QThread *thread = nullptr;
    QObject scope;
    connect(f.probe.get(), &DockProbe::changed, &scope, [&] { thread = QThread::currentThread(); });

    f.probe->start();
    f.probe->start();
    QTRY_VERIFY(f.probe->sampled());
    QCOMPARE(spy.count(), 0);

    f.desktop->setScreens({FakeDesktopInfo::screen(laptop, 0, 1, QStringLiteral("A"))});
    f.desktop->setDockWindows({});
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(thread, QThread::currentThread());
    QCOMPARE(f.probe->last(), (Sample{false, std::nullopt}));

    // Sampling goes on, finding nothing new.
    const int reads = f.desktop->dockWindowReads();
    QTRY_VERIFY(f.desktop->dockWindowReads() > reads + 2);
    QCOMPARE(spy.count(), 1);
}

void TestDockProbe::launcherDockCounts_data()
{
    using enum Seen;
    QTest::addColumn<QList<Seen>>("samples");
    // After each sample: whether the dock counts (its frame in the sample).
    QTest::addColumn<QList<bool>>("counts");

    QTest::newRow("shown, the pointer elsewhere at the first sample") << QList{away} << QList{true};
    QTest::newRow("no pointer to be found") << QList{noPointer} << QList{true};
    QTest::newRow("under the pointer at first, then two samples without")
        << QList{over, away, away} << QList{false, false, true};
    QTest::newRow("once it counts, the pointer over it changes nothing")
        << QList{away, over, over, away} << QList{true, true, true, true};
    // Shown under the pointer, and for a moment after the pointer left.
    QTest::newRow("a panel that hides when the pointer leaves")
        << QList{hidden, over, away, hidden, over, over, away, hidden}
        << QList{false, false, false, false, false, false, false, false};
    QTest::newRow("hidden and shown again: counts anew")
        << QList{away, hidden, away, away} << QList{true, false, false, true};
    QTest::newRow("the pointer over it in between starts the count again")
        << QList{over, away, over, away, away} << QList{false, false, false, false, true};
}

void TestDockProbe::launcherDockCounts()
{
    QFETCH(QList<Seen>, samples);
    QFETCH(QList<bool>, counts);
    QCOMPARE(samples.size(), counts.size());

    Fixture f;
    // No band reserved; the dock stands on the bottom edge.
    f.desktop->setScreens({FakeDesktopInfo::screen(laptop, 0, 1, QStringLiteral("A"))});
    const QRectF launcher(567, 0, 306, 49);
    Dock dock;
    dock.window = 7;
    dock.frame = launcher;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const Seen seen = samples[i];
        f.desktop->setDockWindows(seen == Seen::hidden ? QList<Dock>{} : QList<Dock>{dock});
        f.desktop->setPointer(seen == Seen::noPointer  ? std::nullopt
                                  : seen == Seen::over ? std::optional(QPointF(600, 20))
                                                       : std::optional(QPointF(720, 450)));
        f.probe->sample();
        QVERIFY2(f.probe->last().frame == (counts[i] ? std::optional(launcher) : std::nullopt),
                 qPrintable(QStringLiteral("sample %1").arg(i)));
        // The geometry stands on the dock exactly when it counts.
        const std::optional<DockGeometry> g = DockGeometry::current(f.probe->desktop(), *f.probe);
        QVERIFY(g);
        QCOMPARE(g->isExact, counts[i]);
    }
}

void TestDockProbe::shelfInsideLargerWindow()
{
    Fixture f;
    f.desktop->setScreens({FakeDesktopInfo::screen(laptop, 0, 1, QStringLiteral("A"))});
    f.desktop->setPointer(QPointF(720, 450));
    // The window spans the bottom edge; the shelf it draws and takes input
    // on is in its middle, and shrinks to a line while the dock hides.
    Dock dock;
    dock.window = 7;
    dock.frame = QRectF(0, 0, 1440, 140);
    const QRectF shelf(628, 0, 184, 60);
    const auto inputOn = [&](const QRectF &input) {
        Dock d = dock;
        d.inputBounds = input;
        return QList{d};
    };
    const Screen screen = f.desktop->screens().first();
    const DockGeometry onShelf{screen, 62, 622, 818, true};
    const DockGeometry hidden{screen, 3, 460, 980, false};
    QSignalSpy spy(f.probe.get(), &DockProbe::changed);

    f.desktop->setDockWindows(inputOn(shelf));
    f.probe->sample();
    QCOMPARE(DockGeometry::current(f.probe->desktop(), *f.probe), onShelf);

    f.desktop->setDockWindows(inputOn(QRectF(628, 0, 184, 1)));
    f.probe->sample();
    QCOMPARE(f.probe->last(), (Sample{false, std::nullopt}));
    QCOMPARE(DockGeometry::current(f.probe->desktop(), *f.probe), hidden);
    QTRY_COMPARE(spy.count(), 1);

    // Back: it counts once it has shown twice with the pointer elsewhere.
    f.desktop->setDockWindows(inputOn(shelf));
    f.probe->sample();
    f.probe->sample();
    QCOMPARE(DockGeometry::current(f.probe->desktop(), *f.probe), onShelf);
    QTRY_COMPARE(spy.count(), 3);
}

void TestDockProbe::zoomedShelf_data()
{
    using enum Shelf;
    QTest::addColumn<QList<Shelf>>("samples");
    // After each sample: what counts as the shelf.
    QTest::addColumn<QList<Shelf>>("counts");

    QTest::newRow("zoomed under the pointer: the shelf stands")
        << QList{resting, zoomedUnderPointer, zoomedUnderPointer, resting} << QList{resting, resting, resting, resting};
    QTest::newRow("still zoomed at one sample after the pointer left")
        << QList{resting, zoomedUnderPointer, zoomedPointerAway, resting} << QList{resting, resting, resting, resting};
    QTest::newRow("grown with the pointer away at two samples in a row")
        << QList{resting, zoomedPointerAway, zoomedPointerAway, zoomedPointerAway}
        << QList{resting, resting, zoomedPointerAway, zoomedPointerAway};
    QTest::newRow("the pointer over it in between starts the count again")
        << QList{resting, zoomedPointerAway, zoomedUnderPointer, zoomedPointerAway, zoomedPointerAway}
        << QList{resting, resting, resting, resting, zoomedPointerAway};
    QTest::newRow("no pointer to be found: counts as away")
        << QList{resting, zoomedNoPointer, zoomedNoPointer} << QList{resting, resting, zoomedNoPointer};
    QTest::newRow("a launcher added under the pointer: counts once the pointer left")
        << QList{resting, widerUnderPointer, widerUnderPointer, wider} << QList{resting, resting, resting, wider};
    QTest::newRow("wider, shrunk or moved: counts at once")
        << QList{resting, zoomedUnderPointer, wider, narrower, raisedUnderPointer}
        << QList{resting, resting, wider, narrower, raisedUnderPointer};
    // Nothing tells what it rests at: the zoom stands until it goes.
    QTest::newRow("first seen zoomed") << QList{zoomedUnderPointer, resting, zoomedUnderPointer}
                                       << QList{zoomedUnderPointer, resting, resting};
}

void TestDockProbe::zoomedShelf()
{
    QFETCH(QList<Shelf>, samples);
    QFETCH(QList<Shelf>, counts);
    QCOMPARE(samples.size(), counts.size());

    // A dock that keeps its band; its window spans the bottom edge and takes
    // input on the shelf it draws.
    Fixture f;
    f.desktop->setScreens({FakeDesktopInfo::screen(laptop, 60, 1, QStringLiteral("A"))});
    const auto shown = [](Shelf s) {
        switch (s) {
        case Shelf::resting:
            return QRectF(628, 0, 184, 60);
        case Shelf::zoomedUnderPointer:
        case Shelf::zoomedPointerAway:
        case Shelf::zoomedNoPointer:
            return QRectF(628, 0, 205, 82);
        case Shelf::widerUnderPointer:
            return QRectF(600, 0, 240, 82);
        case Shelf::wider:
            return QRectF(600, 0, 240, 60);
        case Shelf::narrower:
            return QRectF(656, 0, 128, 60);
        case Shelf::raisedUnderPointer:
            return QRectF(628, 10, 184, 60);
        }
        return QRectF();
    };
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const Shelf seen = samples[i];
        Dock d = dock(QRectF(0, 0, 1440, 140));
        d.window = 7;
        d.struts.bottom = 60;
        d.inputBounds = shown(seen);
        f.desktop->setDockWindows({d});
        const bool under =
            seen == Shelf::zoomedUnderPointer || seen == Shelf::widerUnderPointer || seen == Shelf::raisedUnderPointer;
        // Under the pointer: on the launcher, above the resting shelf.
        f.desktop->setPointer(seen == Shelf::zoomedNoPointer ? std::nullopt
                                  : under                    ? std::optional(QPointF(700, 66))
                                                             : std::optional(QPointF(720, 450)));
        f.probe->sample();
        QCOMPARE(f.probe->last().frame, std::optional(shown(counts[i])));
    }
}

QTEST_GUILESS_MAIN(TestDockProbe)
#include "tst_dockprobe.moc"
