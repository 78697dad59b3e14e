/*
 * Checks the parts of the welcome steps as widgets built in the test process: the phone step's
 * media, share button and QR tile, the board preview, the ready card and the intro icon. What a
 * widget shows comes from a folder path or from getters the test supplies, and what it writes is
 * caught in lists by setters. Timed behaviour runs on a FakeClock that the test moves by hand; the
 * video test alone waits in real time.
 */
#include "BoardPreview.h"
#include "FakeClock.h"
#include "L.h"
#include "LoopDecoder.h"
#include "LoopingVideo.h"
#include "PhoneMedia.h"
#include "QRCodeView.h"
#include "WelcomeIntroStep.h"
#include "WelcomePhoneStep.h"
#include "WelcomeReadyStep.h"
#include "VelboButtonStyle.h"
#include "WelcomeView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString resources = QStringLiteral(VELBO_SOURCE_DIR "/Resources");

// A resource folder holding the chosen files: copied from Resources/, or
// written with bytes that are no such file.
struct Folder
{
    // Removed together with the Folder, so a Folder is declared before the widget that reads from
    // it.
    QTemporaryDir dir;

    // A failing QVERIFY returns from this helper; QFile::copy also fails if the target exists, so
    // a row must not list one name twice.
    void copy(const QString &name) { QVERIFY(QFile::copy(resources + u'/' + name, dir.filePath(name))); }
    void garbage(const QString &name)
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 26 bytes 50 times make 1300: the file exists and has content, so a fallback has to come
        // from failing to decode it, not from its absence.
        file.write(QByteArray("not a picture, not a film\n").repeated(50));
    }
};

} // namespace

class TestWelcomeSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before and cleanup after each test function and data row, also after a
    // failed one. A test may therefore switch the language midway without passing it on to the
    // next.
    void init() { L::overrideForTesting(false); }
    void cleanup() { L::overrideForTesting(std::nullopt); }

    void phoneMediaFallsBack_data();
    void phoneMediaFallsBack();
    void videoPlaysOnlyWhileShown();
    void phonePicturesStandOnTheStrip();
    void shareCopiesTheMessageAndTheLink();
    void qrTileShowsThePageAddress();
    void previewDrawsOnlyWhenTheBoardChanged();
    void readyCard_data();
    void readyCard();
    void readyStepperStopsAtItsEnds();
    void readySizeWritesOnlyAChange();
    void introIconFromTheResources();
};

void TestWelcomeSteps::phoneMediaFallsBack_data()
{
    // The first two columns build the folder; the last three say what PhoneMedia must make of it.
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QStringList>("broken");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("phonePicture");
    QTest::addColumn<bool>("watchPicture");

    const QStringList pictures{QStringLiteral("welcome-iphone.png"), QStringLiteral("welcome-watch.png")};
    const QString video = QStringLiteral("welcome-phone.mp4");
    // The pictures are in this folder too, yet neither is expected: a video that decodes takes
    // their place.
    QTest::newRow("video") << (QStringList{video} + pictures) << QStringList() << true << false << false;
    QTest::newRow("no video: pictures") << pictures << QStringList() << false << true << true;
    QTest::newRow("video that does not decode: pictures") << pictures << QStringList{video} << false << true << true;
    // The two pictures fall back separately, so a missing watch picture leaves the phone picture
    // in use.
    QTest::newRow("no watch picture: its symbol")
        << QStringList{pictures.first()} << QStringList() << false << true << false;
    QTest::newRow("unreadable pictures: symbols")
        << QStringList() << (QStringList{video} + pictures) << false << false << false;
    QTest::newRow("nothing: symbols") << QStringList() << QStringList() << false << false << false;
}

void TestWelcomeSteps::phoneMediaFallsBack()
{
    QFETCH(QStringList, copied);
    QFETCH(QStringList, broken);
    QFETCH(bool, video);
    QFETCH(bool, phonePicture);
    QFETCH(bool, watchPicture);

    Folder folder;
    for (const QString &name : copied)
        folder.copy(name);
    for (const QString &name : broken)
        folder.garbage(name);
    PhoneMedia media(folder.dir.path());
    QCOMPARE(media.kind() == PhoneMedia::Kind::video, video);
    // video() doubles as the test for the kind: it is null whenever the pictures or symbols stand
    // in.
    QCOMPARE(media.video() != nullptr, video);
    QCOMPARE(media.hasPhonePicture(), phonePicture);
    QCOMPARE(media.hasWatchPicture(), watchPicture);
    if (video)
        QCOMPARE(media.size(), PhoneMedia::videoSize);
}

void TestWelcomeSteps::videoPlaysOnlyWhileShown()
{
    QWidget window;
    window.resize(400, 400);
    // Being a child, media is shown and hidden with the window. It is declared after its parent
    // and so destroyed first, which takes it off the parent's list before the parent deletes its
    // children.
    PhoneMedia media(resources, &window);
    LoopingVideo *video = media.video();
    QVERIFY(video);
    QVERIFY(!video->isPlaying());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(video->isPlaying());
    // Three frames, not one, prove that playing goes on after the first picture.
    QTRY_VERIFY(video->framesShown() >= 3);
    // The state is read straight after hide() and show(), with no wait, so stopping and starting
    // again have to happen inside those calls.
    window.hide();
    // Hidden, its timer stops: nothing is decoded or painted.
    QVERIFY(!video->isPlaying());
    window.show();
    QVERIFY(video->isPlaying());
}

void TestWelcomeSteps::phonePicturesStandOnTheStrip()
{
    Folder folder;
    folder.copy(QStringLiteral("welcome-iphone.png"));
    folder.copy(QStringLiteral("welcome-watch.png"));
    FakeClock clock;
    WelcomePhoneStep step(folder.dir.path(), clock);
    // The step is taller than its page area by mediaOverhang, so media standing on the step's
    // bottom edge reaches below the page's 300. The - 1 in the checks comes from QRect, whose
    // bottom() is top + height - 1.
    step.resize(680, 300 + int(WelcomePhoneStep::mediaOverhang));
    step.setPageArea(QRect(0, 0, 680, 300));
    PhoneMedia &media = step.media();
    QCOMPARE(media.kind(), PhoneMedia::Kind::pictures);
    // Bottom on the strip's bottom edge, at the page's leading edge.
    QCOMPARE(media.geometry().bottom(), step.height() - 1);
    QCOMPARE(media.x(), 0);
    const auto children = media.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(children.size(), 2);
    // The pictures are told apart by x, so the order in which they were created does not matter.
    // If neither stands at phoneInset, the first check of phone below fails.
    QWidget *phone = children.at(0)->x() == PhoneMedia::phoneInset ? children.at(0) : children.at(1);
    QWidget *watch = phone == children.at(0) ? children.at(1) : children.at(0);
    QCOMPARE(phone->x(), PhoneMedia::phoneInset);
    QCOMPARE(phone->width(), PhoneMedia::phoneWidth);
    QCOMPARE(phone->geometry().bottom(), media.height() - 1);
    QCOMPARE(watch->x(), 0);
    QCOMPARE(watch->geometry().bottom(), media.height() - 1 + PhoneMedia::watchDrop);
}

void TestWelcomeSteps::shareCopiesTheMessageAndTheLink()
{
    FakeClock clock;
    WelcomePhoneStep step{QString(), clock};
    // isHidden() gives the note's own state. The step is never shown here, so isVisible() would be
    // false throughout.
    QVERIFY(step.shareNote().isHidden());
    step.shareButton().click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Live departures in your pocket: Velbo ") + WelcomeView::appURL().toString());
    QVERIFY(!step.shareNote().isHidden());
    // The note shows for 2.5 s.
    clock.advance(2499ms);
    QVERIFY(!step.shareNote().isHidden());
    // 2499 + 1 = 2500 ms: the two checks pin the end of the note to the millisecond.
    clock.advance(1ms);
    QVERIFY(step.shareNote().isHidden());

    // sharedText is static and picks the language when called, so no new step has to be built
    // after the switch.
    L::overrideForTesting(true);
    QCOMPARE(WelcomePhoneStep::sharedText(WelcomeView::appURL()),
             QStringLiteral("Živé odjezdy v kapse: Velbo ") + WelcomeView::appURL().toString());
}

void TestWelcomeSteps::qrTileShowsThePageAddress()
{
    const QUrl url = WelcomeView::appURL();
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.path(), QStringLiteral("/app"));
    QCOMPARE(WelcomePhoneStep::address(url), url.host() + QStringLiteral("/app"));
    FakeClock clock;
    WelcomePhoneStep step{QString(), clock};
    // The code carries the whole URL with its scheme, while the tile's accessible name gives only
    // host and path.
    QCOMPARE(step.code().matrix(), QRCodeView::modules(url.toString()));
    QCOMPARE(step.code().size(), QSize(WelcomePhoneStep::qrSide, WelcomePhoneStep::qrSide));
    QCOMPARE(step.code().parentWidget()->accessibleName(),
             QStringLiteral("QR code for ") + WelcomePhoneStep::address(url));
}

void TestWelcomeSteps::previewDrawsOnlyWhenTheBoardChanged()
{
    FakeClock clock;
    QString clockText = QStringLiteral("8:00");
    int asked = 0;
    // The lambda holds clockText and asked by reference, so the test can change the board's
    // content and count the questions from outside. Both are declared before preview and outlive
    // it.
    BoardPreview preview(
        [&] {
            ++asked;
            return BoardContent(QStringLiteral("Anděl"), std::nullopt, {}, QString(), clockText, 4);
        },
        clock);
    // The first picture is drawn during construction, before the clock moves.
    QCOMPARE(preview.renders(), 1);
    QVERIFY(!preview.picture().isNull());
    QCOMPARE(preview.size(), BoardPreview::shownSize.toSize());
    clock.advance(3s);
    // One question at construction and one for each second: 1 + 3 = 4. The answers were equal, so
    // the picture was still drawn only once.
    QCOMPARE(asked, 4);
    QCOMPARE(preview.renders(), 1);
    clockText = QStringLiteral("8:01");
    // The new text alone draws nothing; the preview notices it when it asks again at the next
    // second.
    clock.advance(1s);
    QCOMPARE(preview.renders(), 2);
}

void TestWelcomeSteps::readyCard_data()
{
    QTest::addColumn<std::optional<bool>>("login");
    QTest::addColumn<int>("dividers");

    // No value means no login row at all, which is different from a row switched off. Dividers
    // stand between rows, so two rows have 1 and three have 2.
    QTest::newRow("bare build: two rows") << std::optional<bool>() << 1;
    QTest::newRow("packaged, login item off") << std::optional<bool>(false) << 2;
    QTest::newRow("packaged, login item on") << std::optional<bool>(true) << 2;
}

void TestWelcomeSteps::readyCard()
{
    QFETCH(std::optional<bool>, login);
    QFETCH(int, dividers);

    QList<bool> switched;
    // The fields in order: size binding, rows binding, size names, login item state and the
    // function that writes it. The two bindings stay at their defaults because this test looks
    // only at the login row.
    WelcomeReadyStep step(
        {{}, {}, {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}, login, [&](bool on) {
             switched.append(on);
         }});
    QCOMPARE(step.dividers(), dividers);
    QCOMPARE(step.loginSwitch() != nullptr, login.has_value());
    QVERIFY(switched.isEmpty()); // building writes nothing
    if (login) {
        QCOMPARE(step.loginSwitch()->isChecked(), *login);
        step.loginSwitch()->click();
        // One click gives exactly one write, of the new state: a switch that starts off writes
        // true.
        QCOMPARE(switched, QList<bool>{!*login});
    }
}

void TestWelcomeSteps::readyStepperStopsAtItsEnds()
{
    int rows = 3;
    QList<int> written;
    // Reads and writes go to the local rows, so the stepper works against a value that really
    // changes, and written keeps the history.
    Binding<int> boardRows{[&] { return rows; },
                           [&](int v) {
                               written.append(v);
                               rows = v;
                           }};
    WelcomeReadyStep step({{}, boardRows, {QStringLiteral("S")}, std::nullopt, {}});
    QCOMPARE(step.rows(), 3);
    step.fewerRows().click();
    QCOMPARE(written, QList<int>{2});
    QVERIFY(!step.fewerRows().isEnabled());
    // Six clicks lead from 2 to 8. The other four fall on a disabled button, where click() does
    // nothing.
    for (int i = 0; i < 10; ++i)
        step.moreRows().click();
    QCOMPARE(step.rows(), 8);
    // Seven writes: the 2 from fewerRows, then 3 to 8. A second 8 would mean that the end was
    // written again.
    QCOMPARE(written, (QList<int>{2, 3, 4, 5, 6, 7, 8}));
    QVERIFY(!step.moreRows().isEnabled());
}

void TestWelcomeSteps::readySizeWritesOnlyAChange()
{
    int size = 1;
    QList<int> written;
    // The setter records the value but leaves size at 1, so segment 2 is checked below because of
    // the click, not because the getter reports it.
    WelcomeReadyStep step({{[&] { return size; }, [&](int v) { written.append(v); }},
                           {},
                           {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")},
                           std::nullopt,
                           {}});
    QVERIFY(step.sizeSegment(1)->isChecked());
    // Segments count from 0, so 1 is M, the one already chosen; clicking it again must write
    // nothing.
    step.sizeSegment(1)->click();
    QVERIFY(written.isEmpty());
    step.sizeSegment(2)->click();
    QCOMPARE(written, QList<int>{2});
    QVERIFY(step.sizeSegment(2)->isChecked());
}

void TestWelcomeSteps::introIconFromTheResources()
{
    QVERIFY(!WelcomeIntroStep::iconFile(resources).isEmpty());
    QCOMPARE(WelcomeIntroStep::icon(resources).size(), QSize(512, 512));
    // An installed layout: <prefix>/share/velbo beside <prefix>/share/icons.
    QTemporaryDir prefix;
    // This folder stays empty: the icon lies in the neighbouring share/icons, so the lookup has to
    // leave the folder it is given.
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/velbo"))));
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/icons/hicolor/512x512/apps"))));
    QVERIFY(QFile::copy(resources + QStringLiteral("/icons/hicolor/512x512/apps/app.velbo.quay.png"),
                        prefix.filePath(QStringLiteral("share/icons/hicolor/512x512/apps/app.velbo.quay.png"))));
    QVERIFY(!WelcomeIntroStep::iconFile(prefix.filePath(QStringLiteral("share/velbo"))).isEmpty());
    // Neither: the application's own icon (none here), never a file of the working folder.
    QTemporaryDir empty;
    QVERIFY(WelcomeIntroStep::iconFile(empty.path()).isEmpty());
    QVERIFY(WelcomeIntroStep::iconFile(QString()).isEmpty());
}

QTEST_MAIN(TestWelcomeSteps)
#include "tst_welcomesteps.moc"
