// The real program against the stand-in service, with a history in its
// settings: --picker-snapshot writes the picker's window and ends with 0.
#include "Defaults.h"
#include "StandinProcess.h"
#include "StopSearchResult.h"
#include "WorkProgress.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestPickerSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapshotWithHistory_data();
    void snapshotWithHistory();
};

void TestPickerSnapshot::snapshotWithHistory_data()
{
    QTest::addColumn<bool>("combined");
    QTest::newRow("one platform: Combine") << false;
    QTest::newRow("two platforms on the board: Done") << true;
}

void TestPickerSnapshot::snapshotWithHistory()
{
    QFETCH(bool, combined);
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    StopSearchResult palmovka;
    palmovka.id = QStringLiteral("cz_road:czbp_c4e2917f0ab35d6e8b42");
    palmovka.displayName = QStringLiteral("Palmovka");
    palmovka.locality = QStringLiteral("Praha");
    palmovka.platformCode = QStringLiteral("C");
    palmovka.lines = QList<StopSearchResult::Line>{{QStringLiteral("140"), QStringLiteral("Miškovice"), {}}};
    palmovka.nextStops = QList<StopSearchResult::NextStop>{{QStringLiteral("Balabenka")}};
    Defaults defaults(QStringLiteral("velbo"));
    QVERIFY(defaults.setData(QStringLiteral("history"), StopSearchResult::storedList({palmovka})));
    if (combined)
        QVERIFY(defaults.setData(QStringLiteral("additionalPlatforms"), StopSearchResult::storedList({palmovka})));

    const QString picture = config.filePath(QStringLiteral("picker.png"));
    QProcess velbo;
    QProcessEnvironment env = standin.environment(config.path());
    // No position here: after a second the picker offers to try again.
    env.insert(QStringLiteral("VELBO_NEARBY_TEST"), QStringLiteral("nolocation"));
    velbo.setProcessEnvironment(env);
    velbo.setProgram(QStringLiteral(VELBO_EXECUTABLE));
    velbo.setArguments({QStringLiteral("--picker-snapshot"), picture});
    velbo.start();
    const bool finished = velbo.waitForFinished(WorkProgress::hungMs);
    if (!finished)
        velbo.kill();
    QVERIFY(finished);
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velbo.exitCode(), 0);

    const QImage image(picture);
    QVERIFY2(!image.isNull(), qPrintable(QString::fromUtf8(velbo.readAllStandardError())));
    QCOMPARE(image.size(), QSize(420, 468));
    // Light: the ground is light, and the search field's capsule is drawn.
    QVERIFY(image.pixelColor(3, 3).lightness() > 200);
    QVERIFY(image.pixelColor(210, 28 + 14 + 18).lightness() < image.pixelColor(3, 3).lightness());
    // The mode button at the header's trailing end: "Combine" reaches further
    // left than "Done" does.
    bool ink = false;
    for (int x = 340; x < 365; ++x)
        for (int y = 6; y < 22; ++y)
            ink = ink || image.pixelColor(x, y).lightness() < 120;
    QCOMPARE(ink, !combined);
}

QTEST_GUILESS_MAIN(TestPickerSnapshot)
#include "tst_pickersnapshot.moc"
