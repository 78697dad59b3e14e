// The real program against the stand-in service, with a history in its
// settings: --picker-snapshot writes the picker's window and ends with 0.
#include "Defaults.h"
#include "StopSearchResult.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestPickerSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapshotWithHistory();
};

void TestPickerSnapshot::snapshotWithHistory()
{
    QProcess standin;
    standin.setProgram(QStringLiteral(VELBO_STANDIN_PATH));
    standin.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
    standin.start();
    QVERIFY(standin.waitForStarted());
    QVERIFY(standin.waitForReadyRead(10000));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/")).match(QString::fromUtf8(standin.readLine()));
    QVERIFY(m.hasMatch());

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    StopSearchResult palmovka;
    palmovka.id = QStringLiteral("cz_road:czbp_c4e2917f0ab35d6e8b42");
    palmovka.displayName = QStringLiteral("Palmovka");
    palmovka.locality = QStringLiteral("Praha");
    palmovka.platformCode = QStringLiteral("C");
    palmovka.lines = QList<StopSearchResult::Line>{{QStringLiteral("140"), QStringLiteral("Miškovice"), {}}};
    palmovka.nextStops = QList<StopSearchResult::NextStop>{{QStringLiteral("Balabenka")}};
    QVERIFY(Defaults(QStringLiteral("velbo")).setData(QStringLiteral("history"), StopSearchResult::storedList({palmovka})));

    const QString picture = config.filePath(QStringLiteral("picker.png"));
    QProcess velbo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("VELBO_SERVICE_ROOT"), QStringLiteral("http://127.0.0.1:") + m.captured(1));
    // No position here: after a second the picker offers to try again.
    env.insert(QStringLiteral("VELBO_NEARBY_TEST"), QStringLiteral("nolocation"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    velbo.setProcessEnvironment(env);
    velbo.setProgram(QStringLiteral(VELBO_EXECUTABLE));
    velbo.setArguments({QStringLiteral("--picker-snapshot"), picture});
    velbo.start();
    const bool finished = velbo.waitForFinished(30000);
    if (!finished)
        velbo.kill();
    standin.terminate();
    standin.waitForFinished();
    QVERIFY(finished);
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velbo.exitCode(), 0);

    const QImage image(picture);
    QVERIFY2(!image.isNull(), qPrintable(QString::fromUtf8(velbo.readAllStandardError())));
    QCOMPARE(image.size(), QSize(420, 468));
    // Light: the ground is light, and the search field's capsule is drawn.
    QVERIFY(image.pixelColor(3, 3).lightness() > 200);
    QVERIFY(image.pixelColor(210, 28 + 14 + 18).lightness() < image.pixelColor(3, 3).lightness());
}

QTEST_GUILESS_MAIN(TestPickerSnapshot)
#include "tst_pickersnapshot.moc"
