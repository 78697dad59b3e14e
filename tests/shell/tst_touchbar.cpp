/*
 * Checks how a touch bar turns application state into item lists, button texts, pictures and
 * commands. The bar pulls its data through a state callback and sends commands out through a
 * perform callback, so the tests hand it lambdas over local variables and watch the results.
 * Button content comes in two steps: makeItem builds a button, and a refresh, queued or called
 * directly, fills it in from the state. The picture tests draw in this process first, then run the
 * real program and read back the file it wrote.
 */
#include "L.h"
#include "PixelProbe.h"
#include "TouchBarPictures.h"
#include "VelboTouchBar.h"
#include "WorkProgress.h"

#include "canvas/Color.h"
#include "canvas/Fonts.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using State = VelboTouchBar::State;

class TestTouchBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test pairs a slot with its table by name, so a test and its _data function must be
    // renamed together.
    void identifiers_data();
    void identifiers();
    void stopTitle_data();
    void stopTitle();
    void refreshSetsItemsOnlyOnChange();
    void refreshUpdatesBuiltButtons();
    void tapsRefreshOnlyWhereTheBarShowsTheResult_data();
    void tapsRefreshOnlyWhereTheBarShowsTheResult();
    void unknownIdentifierBuildsNothingAndBuiltItemsGetTheirState();
    void badgeImage();
    void snapshotPicture();
    void snapshotFlagWritesPictureAndExits();
};

void TestTouchBar::initTestCase()
{
    // Must happen before any button is refreshed: the label checks compare with literal English
    // texts such as "Full Screen".
    L::overrideForTesting(false);
    Canvas::Fonts::ensureRegistered();
}

// The order counts as well as the content, since the lists are compared element by element. The
// platform item goes between stop and dim, while the lubricator is appended after settings.
void TestTouchBar::identifiers_data()
{
    QTest::addColumn<bool>("nextPlatform");
    QTest::addColumn<bool>("vehicles");
    QTest::addColumn<QStringList>("expected");
    const QString fixed = VelboTouchBar::fixedSpaceSmall, flex = VelboTouchBar::flexibleSpace;
    QTest::newRow("neither") << false << false
                             << QStringList{VelboTouchBar::fullScreen, fixed, VelboTouchBar::stop,
                                            VelboTouchBar::dim,        flex,  VelboTouchBar::settings};
    QTest::newRow("both") << true << true << QStringList{VelboTouchBar::fullScreen, fixed,
                                                         VelboTouchBar::stop,       VelboTouchBar::platform,
                                                         VelboTouchBar::dim,        flex,
                                                         VelboTouchBar::settings,   VelboTouchBar::lubricator};
    QTest::newRow("vehicles only") << false << true
                                   << QStringList{VelboTouchBar::fullScreen, fixed, VelboTouchBar::stop,
                                                  VelboTouchBar::dim,        flex,  VelboTouchBar::settings,
                                                  VelboTouchBar::lubricator};
}

void TestTouchBar::identifiers()
{
    QFETCH(bool, nextPlatform);
    QFETCH(bool, vehicles);
    State state;
    state.hasNextPlatform = nextPlatform;
    state.showsVehicles = vehicles;
    QTEST(VelboTouchBar::identifiers(state), "expected");
    // The table uses the same constants on both sides and would not notice a changed string, so
    // two identifiers are also pinned to their literal text.
    QCOMPARE(VelboTouchBar::fullScreen, QStringLiteral("app.velbo.touchbar.fullscreen"));
    QCOMPARE(VelboTouchBar::lubricator, QStringLiteral("app.velbo.touchbar.lubricator"));
}

void TestTouchBar::stopTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("short") << QStringLiteral("Anděl") << QStringLiteral("Anděl");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("18 stands whole") << QStringLiteral("Náměstí Míru abcde") << QStringLiteral("Náměstí Míru abcde");
    // The name has 19 characters, one over the limit of 18, so 17 are kept and the ellipsis brings
    // the title back to 18.
    QTest::newRow("19 cut to 17") << QStringLiteral("Náměstí Míru abcdef")
                                  << QStringLiteral("Náměstí Míru abcd") + ellipsis;
    // The first 17 characters are "Palmovka 1234567" and a space; the space goes, which leaves 16
    // characters before the ellipsis.
    QTest::newRow("blank at the cut dropped")
        << QStringLiteral("Palmovka 1234567 xyz") << QStringLiteral("Palmovka 1234567") + ellipsis;
    // The cut comes before the trimming: the first 17 characters include the leading space and tab
    // and end in the blank after "nádraží". Trimming first would leave 19 characters and give
    // "Hlavní nádraží Br" with an ellipsis instead.
    QTest::newRow("tab and leading space dropped")
        << QStringLiteral(" \tHlavní nádraží Brno") << QStringLiteral("Hlavní nádraží") + ellipsis;
    // A letter with a combining accent is one character.
    const QString combining = QStringLiteral("a\u0301");
    // Each pair is two QChars, so this string has a size() of 36 but counts as 18. Counting or
    // cutting by QChar would shorten it here, and could part a letter from its accent in the next
    // row.
    QTest::newRow("combining marks count once") << combining.repeated(18) << combining.repeated(18);
    QTest::newRow("combining marks cut whole") << combining.repeated(19) << combining.repeated(17) + ellipsis;
}

void TestTouchBar::stopTitle()
{
    QFETCH(QString, name);
    QTEST(VelboTouchBar::stopTitle(name), "title");
}

void TestTouchBar::refreshSetsItemsOnlyOnChange()
{
    VelboTouchBar bar;
    State state;
    // Captured by reference, so a later edit of the local state is what the next refresh reads.
    bar.state = [&state] { return state; };
    bar.refresh();
    bar.refresh();
    // The first refresh sets the list; the second finds the same identifiers and leaves it alone.
    QCOMPARE(bar.identifierSets(), 1);
    QCOMPARE(bar.defaultItemIdentifiers(), VelboTouchBar::identifiers(state));
    state.stopName = QStringLiteral("Anděl"); // no change of items
    bar.refresh();
    QCOMPARE(bar.identifierSets(), 1);
    state.hasNextPlatform = true;
    bar.refresh();
    QCOMPARE(bar.identifierSets(), 2);
    QVERIFY(bar.defaultItemIdentifiers().contains(VelboTouchBar::platform));
}

void TestTouchBar::refreshUpdatesBuiltButtons()
{
    VelboTouchBar bar;
    State state;
    state.stopName = QStringLiteral("Nádraží Holešovice - vlak");
    bar.state = [&state] { return state; };
    for (const QString &id : {VelboTouchBar::fullScreen, VelboTouchBar::stop, VelboTouchBar::dim,
                              VelboTouchBar::settings, VelboTouchBar::lubricator})
        QVERIFY(bar.makeItem(id));
    bar.refresh();
    // The title is cut as in stopTitle, 17 characters and an ellipsis, while the accessibility
    // label keeps the whole name.
    QCOMPARE(bar.button(VelboTouchBar::stop)->title, QStringLiteral("Nádraží Holešovic") + QChar(0x2026));
    QCOMPARE(bar.button(VelboTouchBar::stop)->accessibilityLabel, QStringLiteral("Choose stop, now ") + state.stopName);
    QCOMPARE(bar.button(VelboTouchBar::fullScreen)->accessibilityLabel, QStringLiteral("Full Screen"));
    QCOMPARE(bar.button(VelboTouchBar::dim)->accessibilityValue, QStringLiteral("off"));
    // No bezel colour at all means the button is not highlighted; dimming sets one.
    QVERIFY(!bar.button(VelboTouchBar::dim)->bezelColor);
    QCOMPARE(bar.button(VelboTouchBar::dim)->title, QStringLiteral("Dim"));
    QCOMPARE(bar.button(VelboTouchBar::settings)->accessibilityLabel, QStringLiteral("Settings"));
    QCOMPARE(bar.button(VelboTouchBar::lubricator)->accessibilityLabel, QStringLiteral("Send the Mazačka"));
    // A copy of the picture, which stays as it is when the refresh below gives the button another
    // one.
    const QImage enter = bar.button(VelboTouchBar::fullScreen)->image;

    state.isFullScreen = true;
    state.isDimmed = true;
    bar.refresh();
    QCOMPARE(bar.button(VelboTouchBar::fullScreen)->accessibilityLabel, QStringLiteral("Exit Full Screen"));
    QVERIFY(bar.button(VelboTouchBar::fullScreen)->image != enter);
    QCOMPARE(bar.button(VelboTouchBar::dim)->accessibilityValue, QStringLiteral("on"));
    QCOMPARE(bar.button(VelboTouchBar::dim)->bezelColor, std::optional(QColor::fromRgbF(0.62f, 0.62f, 0.62f)));
}

void TestTouchBar::tapsRefreshOnlyWhereTheBarShowsTheResult_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("refreshes");
    QTest::newRow("full screen") << VelboTouchBar::fullScreen << Command::fullScreen << true;
    QTest::newRow("stop") << VelboTouchBar::stop << Command::chooseStop << false;
    QTest::newRow("platform") << VelboTouchBar::platform << Command::switchPlatform << true;
    QTest::newRow("dim") << VelboTouchBar::dim << Command::toggleDim << true;
    QTest::newRow("settings") << VelboTouchBar::settings << Command::showSettings << false;
    QTest::newRow("lubricator") << VelboTouchBar::lubricator << Command::sendLubricator << false;
}

void TestTouchBar::tapsRefreshOnlyWhereTheBarShowsTheResult()
{
    QFETCH(QString, identifier);
    QFETCH(Command, command);
    QFETCH(bool, refreshes);
    VelboTouchBar bar;
    int stateCalls = 0;
    // Every refresh reads the state, so counting these calls counts the refreshes.
    bar.state = [&stateCalls] {
        ++stateCalls;
        return State{};
    };
    QList<Command> performed;
    bar.perform = [&](Command c) { performed << c; };
    const VelboTouchBar::Button *button = bar.makeItem(identifier);
    QVERIFY(button);
    QCOMPARE(button->command, command);
    bar.tap(button->command);
    QCOMPARE(performed, QList{command});
    // Nothing runs the event loop between makeItem and this line, so the refresh that makeItem
    // queues has not read the state yet. The count is that of the tap alone.
    QCOMPARE(stateCalls, refreshes ? 1 : 0);
}

void TestTouchBar::unknownIdentifierBuildsNothingAndBuiltItemsGetTheirState()
{
    VelboTouchBar bar;
    State state;
    state.stopName = QStringLiteral("Anděl");
    bar.state = [&state] { return state; };
    QVERIFY(!bar.makeItem(QStringLiteral("app.velbo.touchbar.other")));
    // A space is a valid entry in the item list but has no button, so it gives null like an
    // unknown identifier.
    QVERIFY(!bar.makeItem(VelboTouchBar::flexibleSpace));
    QVERIFY(bar.makeItem(VelboTouchBar::stop));
    QCOMPARE(bar.button(VelboTouchBar::stop)->title, QString()); // until the queued refresh
    // Waiting here runs the event loop, which lets the queued refresh fill in the title.
    QTRY_COMPARE(bar.button(VelboTouchBar::stop)->title, QStringLiteral("Anděl"));
    // A later build replaces the earlier button.
    QVERIFY(bar.makeItem(VelboTouchBar::stop));
    // The empty title shows that this is the new button: the earlier one already read "Anděl", and
    // the new one's refresh is still queued.
    QCOMPARE(bar.button(VelboTouchBar::stop)->title, QString());
}

void TestTouchBar::badgeImage()
{
    const QImage arrows = VelboTouchBar::platformImage(std::nullopt);
    QVERIFY(!arrows.isNull());
    // An empty badge draws the same as none: arrows only, with no empty disc.
    QCOMPARE(VelboTouchBar::platformImage(QString()), arrows);
    const QSizeF w = arrows.deviceIndependentSize();

    const QImage badged = VelboTouchBar::platformImage(QStringLiteral("A"));
    // The badge adds 26 points: a gap of 6 and a disc of 20, which is also the height. The probe
    // below therefore looks at 6 + 10, the middle of the disc, and 1.5 down, above the letter.
    QCOMPARE(badged.deviceIndependentSize(), QSizeF(w.width() + 26, 20));
    const PixelProbe probe(badged, TouchBarPictures::scale);
    // The disc's rim is yellow; its centre carries the dark letter.
    VELBO_COMPARE_COLOR(probe.at(w.width() + 6 + 10, 1.5), VelboTouchBar::velboYellow(), 3);
    // Only the first two characters show.
    QCOMPARE(VelboTouchBar::platformImage(QStringLiteral("ABC")), VelboTouchBar::platformImage(QStringLiteral("AB")));
    // Without this check, a badge that drew only its first letter would pass the comparison above.
    QVERIFY(VelboTouchBar::platformImage(QStringLiteral("AB")) != VelboTouchBar::platformImage(QStringLiteral("A")));
}

void TestTouchBar::snapshotPicture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    VelboTouchBar bar;
    State state;
    state.stopName = QStringLiteral("Hlavní nádraží");
    state.badge = QStringLiteral("B");
    state.hasNextPlatform = true;
    state.isDimmed = true;
    bar.state = [&state] { return state; };
    const QString path = dir.filePath(QStringLiteral("bar.png"));
    // No makeItem or refresh comes before this call; the snapshot has to do both itself, as the
    // button checks below confirm.
    bar.snapshot(path);
    QImage picture(path);
    QVERIFY(!picture.isNull());
    // The variable names a folder that must already exist, because save does not create it and its
    // result is ignored.
    if (qEnvironmentVariableIsSet("VELBO_KEEP_PICTURES"))
        picture.save(qEnvironmentVariable("VELBO_KEEP_PICTURES") + QStringLiteral("/touchbar.png"));
    QCOMPARE(picture.height(), int(46 * TouchBarPictures::scale));
    const PixelProbe probe(picture, TouchBarPictures::scale);
    VELBO_COMPARE_COLOR(probe.at(2, 2), QColor(Qt::black), 1);
    // The bar built every button it shows and refreshed them.
    QCOMPARE(bar.button(VelboTouchBar::stop)->title, state.stopName);
    QVERIFY(bar.button(VelboTouchBar::lubricator));
    // The dim button's highlight and the yellow sparkles are in the picture.
    bool highlighted = false, yellow = false;
    // Searches the whole picture rather than fixed points, so the test does not depend on where
    // the layout puts the buttons. The small tolerances allow for rounding of the colours.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            highlighted |= PixelProbe::near(c, Canvas::white(0.62), 2);
            yellow |= PixelProbe::near(c, VelboTouchBar::velboYellow(), 3);
        }
    }
    QVERIFY(highlighted);
    QVERIFY(yellow);
    // A path that cannot be written is no failure.
    bar.snapshot(dir.filePath(QStringLiteral("missing/bar.png")));
}

void TestTouchBar::snapshotFlagWritesPictureAndExits()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess velbo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the program away from the settings of whoever runs the test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Nothing of the network: a service root on this machine that answers nothing.
    env.insert(QStringLiteral("VELBO_SERVICE_ROOT"), QStringLiteral("http://127.0.0.1:9"));
    velbo.setProcessEnvironment(env);
    const QString path = dir.filePath(QStringLiteral("bar.png"));
    velbo.start(QStringLiteral(VELBO_EXECUTABLE), {QStringLiteral("--touchbar-snapshot"), path});
    // Also false when the program could not be started, so this one check covers both a failed
    // start and a hang.
    QVERIFY(velbo.waitForFinished(WorkProgress::hungMs));
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(velbo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velbo.exitCode(), 0);
    const QImage picture(path);
    // A clean exit alone proves little, since snapshot treats an unwritable path as no failure;
    // the file itself has to be there.
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.height(), int(46 * TouchBarPictures::scale));
}

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestTouchBar)
#include "tst_touchbar.moc"
