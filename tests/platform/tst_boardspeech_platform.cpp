// The spoken board's platform side: espeak-ng synthesizing to buffers, and the
// AT-SPI screen-reader status against a stand-in launcher on a private bus.
#include "MissingTool.h"
#include "AtspiScreenReaderStatus.h"
#include "BoardSpeech.h"
#include "EspeakSynthesizer.h"
#include "FakeClock.h"
#include "FakeScreenReaderStatus.h"
#include "L.h"
#include "PrivateBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

using namespace std::chrono_literals;
using Language = SpeechSynthesizer::Language;

namespace {

// The launcher's status interface, as much of it as the application reads.
class StatusAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)

public:
    explicit StatusAdaptor(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    {
    }

    bool screenReaderEnabled() const { return enabled; }

    bool enabled = false;
};

double relativeDifference(const QByteArray &a, const QByteArray &b)
{
    const double longer = double(std::max(a.size(), b.size()));
    return longer == 0 ? 0 : std::abs(double(a.size() - b.size())) / longer;
}

QDBusMessage propertiesChanged(bool enabled)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(AtspiScreenReaderStatus::path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << AtspiScreenReaderStatus::interface << QVariantMap{{AtspiScreenReaderStatus::property, enabled}}
           << QStringList();
    return signal;
}

// The AT-SPI bus launcher's stand-in: owns the name and serves the status.
class Launcher
{
public:
    Launcher(const QString &address, bool enabled)
        : m_client(address, QStringLiteral("launcher"))
        , m_adaptor(new StatusAdaptor(&m_object))
    {
        m_adaptor->enabled = enabled;
        QVERIFY(m_client.connection.registerObject(AtspiScreenReaderStatus::path, &m_object,
                                                   QDBusConnection::ExportAdaptors));
        QVERIFY(m_client.connection.registerService(AtspiScreenReaderStatus::service));
    }

    void set(bool enabled)
    {
        m_adaptor->enabled = enabled;
        QVERIFY(m_client.connection.send(propertiesChanged(enabled)));
    }

    void leave() { QVERIFY(m_client.connection.unregisterService(AtspiScreenReaderStatus::service)); }

private:
    BusClient m_client;
    QObject m_object;
    StatusAdaptor *m_adaptor; // owned by m_object
};

} // namespace

class TestBoardSpeechPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void synthesizesBothLanguages();
    void otherOutputStaysSilent();
    void saySpeaksThroughEspeak();

    void followsTheLauncher();
    void ignoresOtherSenders();
    void launcherComingAndGoing();

private:
    PrivateBus m_bus;
};

void TestBoardSpeechPlatform::initTestCase()
{
    // A bus of the suite's own with no activatable services: nothing of the
    // desktop's starts, and the test's launcher is the only one.
    m_bus.start();
}

void TestBoardSpeechPlatform::cleanupTestCase()
{
    m_bus.stop();
}

void TestBoardSpeechPlatform::cleanup()
{
    L::overrideForTesting(std::nullopt);
}

void TestBoardSpeechPlatform::synthesizesBothLanguages()
{
    EspeakSynthesizer synthesizer(EspeakSynthesizer::Output::buffer);
    QVERIFY(synthesizer.isReady());
    QVERIFY(synthesizer.sampleRate() > 0);

    const QByteArray czech =
        synthesizer.synthesize(QStringLiteral("22, Bílá Hora, 3 minuty, zpoždění 2 minuty."), Language::czech);
    const QByteArray english =
        synthesizer.synthesize(QStringLiteral("22, Bílá Hora, 3 minutes, 2 minutes late."), Language::english);
    // Whole 16-bit samples, and more than half a second of speech each.
    for (const QByteArray &pcm : {czech, english}) {
        QCOMPARE(pcm.size() % 2, 0);
        QVERIFY(pcm.size() / 2 > synthesizer.sampleRate() / 2);
    }

    // One text, two voices. espeak-ng varies each rendering a little, so the
    // voices are told apart by length: the Czech reading of the number is
    // some 15 % longer, repeated renderings differ by about 1 %.
    const QString number = QStringLiteral("47 minutes.");
    const QByteArray first = synthesizer.synthesize(number, Language::czech);
    const QByteArray inEnglish = synthesizer.synthesize(number, Language::english);
    const QByteArray again = synthesizer.synthesize(number, Language::czech);
    QVERIFY2(relativeDifference(first, again) < 0.03, "the same voice again after switching");
    QVERIFY2(relativeDifference(first, inEnglish) > 0.08, "a voice of its own per language");

    QVERIFY(synthesizer.synthesize(QString(), Language::czech).isEmpty());
    // Markup is text: no tag or entity changes what is read.
    QVERIFY(!synthesizer.synthesize(QStringLiteral("<speak>A &amp; B</speak>"), Language::english).isEmpty());
}

void TestBoardSpeechPlatform::otherOutputStaysSilent()
{
    // The engine of this process synthesizes to buffers (the case before).
    EspeakSynthesizer buffer(EspeakSynthesizer::Output::buffer);
    EspeakSynthesizer audio(EspeakSynthesizer::Output::audio);
    QVERIFY(buffer.isReady());
    QVERIFY(!audio.isReady());
    QCOMPARE(audio.sampleRate(), 0);
    audio.speak(QStringLiteral("Anděl A."), Language::czech);
    audio.stop();
    QVERIFY(audio.synthesize(QStringLiteral("Anděl A."), Language::czech).isEmpty());
}

void TestBoardSpeechPlatform::saySpeaksThroughEspeak()
{
    L::overrideForTesting(true);
    FakeClock clock;
    FakeScreenReaderStatus screenReader(false);
    EspeakSynthesizer synthesizer(EspeakSynthesizer::Output::buffer);
    BoardSpeech speech({&screenReader, &synthesizer, &clock});

    speech.say(QStringLiteral("Anděl A."), false);
    clock.advance(1s);
    QVERIFY(synthesizer.captured().isEmpty());

    screenReader.setRunning(true);
    speech.say(QStringLiteral("Anděl A."), false);
    QVERIFY(synthesizer.captured().isEmpty());
    clock.advance(600ms);
    const QByteArray spoken = synthesizer.captured();
    QVERIFY(relativeDifference(spoken, synthesizer.synthesize(QStringLiteral("Anděl A."), Language::czech)) < 0.03);
}

void TestBoardSpeechPlatform::followsTheLauncher()
{
    VELBO_REQUIRE_BUS(m_bus);
    Launcher launcher(m_bus.address(), true);
    BusClient client(m_bus.address(), QStringLiteral("client"));
    AtspiScreenReaderStatus status(client.connection);
    QVERIFY(!status.isRunning()); // nothing is waited for
    QTRY_VERIFY(status.isRunning());

    QSignalSpy changes(&status, &AtspiScreenReaderStatus::runningChanged);
    launcher.set(false);
    QTRY_VERIFY(!status.isRunning());
    launcher.set(true);
    QTRY_VERIFY(status.isRunning());
    QCOMPARE(changes.size(), 2);
}

void TestBoardSpeechPlatform::ignoresOtherSenders()
{
    VELBO_REQUIRE_BUS(m_bus);
    Launcher launcher(m_bus.address(), false);
    BusClient client(m_bus.address(), QStringLiteral("client"));
    BusClient stranger(m_bus.address(), QStringLiteral("stranger"));
    AtspiScreenReaderStatus status(client.connection);

    QVERIFY(stranger.connection.send(propertiesChanged(true)));
    // A round trip from the same sender: the signal has reached the client
    // before the answer comes, and is handed on by the next event processing.
    const QDBusMessage ping = stranger.connection.call(
        QDBusMessage::createMethodCall(client.connection.baseService(), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    QCOMPARE(ping.type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    QVERIFY(!status.isRunning());

    // The launcher itself is heard.
    launcher.set(true);
    QTRY_VERIFY(status.isRunning());
}

void TestBoardSpeechPlatform::launcherComingAndGoing()
{
    VELBO_REQUIRE_BUS(m_bus);
    BusClient client(m_bus.address(), QStringLiteral("client"));
    AtspiScreenReaderStatus status(client.connection);
    QTest::qWait(0);
    QVERIFY(!status.isRunning());

    Launcher launcher(m_bus.address(), true);
    QTRY_VERIFY(status.isRunning());
    launcher.leave();
    QTRY_VERIFY(!status.isRunning());
}

QTEST_GUILESS_MAIN(TestBoardSpeechPlatform)
#include "tst_boardspeech_platform.moc"
