// The dimmed overlay's fade, on a board without a window and a fake clock.

#include "BoardDimming.h"
#include "FakeClock.h"
#include "OverlayBoard.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// Gives the least a board can: visible, not full screen, without a window or geometry, so the
// opacity depends only on the clock and on the calls a test makes.
class StillBoard final : public OverlayBoard
{
public:
    OverlayWindow *window() const override { return nullptr; }
    const std::optional<DockGeometry> &geometry() const override { return m_geometry; }
    bool isVisible() const override { return true; }
    bool isFullScreen() const override { return false; }
    QRectF frame() const override { return {}; }
    double backingScale() const override { return 1; }

private:
    // Stays empty. It is a member because geometry() returns a reference, which a local value
    // would leave dangling.
    std::optional<DockGeometry> m_geometry;
};

} // namespace

class TestBoardDimming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fadesAndSettles();
    void turnsBackFromWhereItIs();
};

void TestBoardDimming::fadesAndSettles()
{
    FakeClock clock;
    StillBoard board;
    BoardDimming dimming(clock, board, true);
    QVERIFY(dimming.followsPointer());

    dimming.update(false);
    // Both bounds below are strict, so this step has to land inside the fade; 200 ms more, 325 in
    // all, must complete it.
    clock.advance(125ms);
    QVERIFY(dimming.opacity() < 1);
    QVERIFY(dimming.opacity() > 0.4);
    clock.advance(200ms);
    QCOMPARE(dimming.opacity(), 0.4);
    // Settled: no timer keeps running.
    QCOMPARE(clock.pendingTimers(), 0);

    // The pointer is still away, so the rise to 1 comes from the switch alone.
    dimming.setDimmed(false);
    dimming.update(false);
    clock.advance(300ms);
    QCOMPARE(dimming.opacity(), 1.0);
    QCOMPARE(clock.pendingTimers(), 0);
    QVERIFY(!dimming.followsPointer());
}

void TestBoardDimming::turnsBackFromWhereItIs()
{
    FakeClock clock;
    StillBoard board;
    BoardDimming dimming(clock, board, true);
    dimming.update(false);
    clock.advance(125ms);
    const double halfway = dimming.opacity();

    // The pointer comes back mid-fade: no jump, then up to full.
    dimming.update(true);
    clock.advance(16ms);
    // A restart from 0.4 would fall short here, and a jump to 1 fails the next check as long as
    // halfway is under 0.9.
    QVERIFY(dimming.opacity() > halfway);
    QVERIFY(dimming.opacity() < halfway + 0.1);
    clock.advance(300ms);
    QCOMPARE(dimming.opacity(), 1.0);
}

QTEST_GUILESS_MAIN(TestBoardDimming)
#include "tst_boarddimming.moc"
