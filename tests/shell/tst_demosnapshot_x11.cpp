// The demo end to end: Velbo on a private X server with a compositor, against
// the stand-in service, sends its test tram and photographs the overlay while
// the tram stands at the board with its doors open.

#include "MissingTool.h"
#include "StandinProcess.h"
#include "WorkProgress.h"
#include "X11TestServer.h"

#include "TramArt.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A bare X server has no panel: the board stands on the fallback ground line
// 3 points above the bottom edge, 10 points into the 520-point stretch centred
// on the 1440-point screen, and vehicles stop 10 points right of it.
constexpr QSize screenPoints(1440, 900);
constexpr double groundY = 3;
constexpr double stopX = 470 + 250 + 10;

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

class TestDemoSnapshotX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tramStandsWithDoorsOpen_data();
    void tramStandsWithDoorsOpen();
};

void TestDemoSnapshotX11::tramStandsWithDoorsOpen_data()
{
    // Device pixels per point: a plain screen, and a scaled desktop whose X
    // server counts twice the pixels of Qt's points.
    QTest::addColumn<int>("scale");
    QTest::newRow("1 pixel per point") << 1;
    QTest::newRow("2 pixels per point") << 2;
}

void TestDemoSnapshotX11::tramStandsWithDoorsOpen()
{
    QFETCH(int, scale);
    const QSize screenSize = screenPoints * scale;
    VELBO_REQUIRE_PROGRAM("Xvfb");
    VELBO_REQUIRE_PROGRAM("xcompmgr");
    X11TestServer server;
    QVERIFY(server.start(screenSize));
    const std::unique_ptr<QProcess> compositor = server.launchCompositor();
    QVERIFY(compositor);

    // Every answer a failure: the board shows its no-connection row and no
    // departure sends a vehicle of its own, which would hold the test tram
    // back in the queue at the stop.
    StandinProcess standin({QStringLiteral("--status"), QStringLiteral("503")});
    VELBO_REQUIRE_STANDIN(standin);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.png"));
    QProcess velbo;
    QProcessEnvironment env = standin.environment(dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    velbo.setProcessEnvironment(env);
    velbo.setProgram(QStringLiteral(VELBO_EXECUTABLE));
    // The test tram spawns after 1 s, arrives 26 s later, opens its doors and
    // stands until 34 s; the snapshot is taken at 30 s.
    velbo.setArguments({QStringLiteral("--demo"), QStringLiteral("--snapshot"), path, QStringLiteral("30")});
    velbo.start();
    // For as long as it and the server work at it, however loaded the machine.
    const bool finished = WorkProgress::waitForExit(velbo, {server.processId(), standin.processId()});
    QVERIFY2(finished, velbo.readAllStandardError().constData());
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velbo.exitCode(), 0);

    QImage shot(path);
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.size(), screenSize);
    shot = shot.convertToFormat(QImage::Format_RGB32);
    // The desktop is painted blue-grey.
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(51, 71, 92));

    // Where the doors of the first test tram differ between closed and open,
    // the picture must look like the open one.
    const QString family = QStringLiteral("tram_skoda_15t_yellow");
    const QImage closed =
        TramArt::image(family, QStringLiteral("9"), QStringLiteral("x"), std::nullopt, 0, true, scale, std::nullopt)
            .convertToFormat(QImage::Format_ARGB32);
    const QImage open =
        TramArt::image(family, QStringLiteral("9"), QStringLiteral("x"), std::nullopt, 1, true, scale, std::nullopt)
            .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!closed.isNull() && closed.size() == open.size());
    const QPoint origin(int(stopX * scale), screenSize.height() - int(groundY * scale) - open.height());
    int doorPixels = 0;
    int likeOpen = 0;
    for (int y = 0; y < open.height(); ++y) {
        for (int x = 0; x < open.width(); ++x) {
            const QRgb c = closed.pixel(x, y);
            const QRgb o = open.pixel(x, y);
            if (qAlpha(c) < 250 || qAlpha(o) < 250 || distance(c, o) < 120)
                continue;
            const QPoint at = origin + QPoint(x, y);
            if (!shot.rect().contains(at))
                continue;
            ++doorPixels;
            const QRgb s = shot.pixel(at);
            if (distance(s, o) < distance(s, c))
                ++likeOpen;
        }
    }
    QVERIFY2(doorPixels > 200, qPrintable(QString::number(doorPixels)));
    QVERIFY2(likeOpen > doorPixels * 8 / 10, qPrintable(QStringLiteral("%1 of %2").arg(likeOpen).arg(doorPixels)));
}

QTEST_MAIN(TestDemoSnapshotX11)
#include "tst_demosnapshot_x11.moc"
