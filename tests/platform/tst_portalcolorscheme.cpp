// The desktop portal's colour scheme: the values it answers, and the client
// against stand-in portals on a private bus, new (ReadOne) and old (Read only).
#include "MissingTool.h"
#include "PortalColorScheme.h"
#include "PrivateBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

using Scheme = ColorSchemeSource::Scheme;
// Test tables keep their cells as QVariant, so the enum has to be a known metatype before a column
// can hold it.
Q_DECLARE_METATYPE(ColorSchemeSource::Scheme)

namespace {

// The Settings interface of a portal that has only Read, which wraps the
// value in one variant more.
class OldSettingsAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // The parent is the object put on the bus: it owns the adaptor and deletes it, so the tests
    // create adaptors with new and never delete them.
    OldSettingsAdaptor(QObject *parent, uint value)
        : QDBusAbstractAdaptor(parent)
        , m_value(value)
    {
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // For value 1 the reply is a variant holding a variant holding the unsigned 1, the shape
        // that the "wrapped twice" row feeds to fromPortalValue directly.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(valueOf(group, key))));
    }

protected:
    // Only the scheme is set; the portal has no other.
    QVariant valueOf(const QString &group, const QString &key) const
    {
        // Both names must match, so a client asking for another setting cannot get the number.
        if (group == PortalColorScheme::group && key == PortalColorScheme::key)
            return QVariant::fromValue(m_value);
        return {};
    }

private:
    uint m_value;
};

// A current portal: ReadOne answers the value in one variant.
class SettingsAdaptor : public OldSettingsAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    using OldSettingsAdaptor::OldSettingsAdaptor;

public Q_SLOTS:
    // One wrapper fewer than the inherited Read, which keeps its double wrapping.
    QDBusVariant ReadOne(const QString &group, const QString &key) { return QDBusVariant(valueOf(group, key)); }
};

// With none, nothing is registered on the bus; old differs from current in lacking ReadOne.
enum class Portal { none, current, old };

} // namespace

Q_DECLARE_METATYPE(Portal)

class TestPortalColorScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void portalValue_data();
    void portalValue();
    void asksThePortal_data();
    void asksThePortal();
    void contextGoneDropsTheAnswer();

private:
    PrivateBus m_bus;
};

void TestPortalColorScheme::initTestCase()
{
    // One bus serves all rows and tests, so each test makes its own connections and registrations
    // on it.
    m_bus.start();
}

void TestPortalColorScheme::cleanupTestCase()
{
    m_bus.stop();
}

// Only the number 1 means dark, however often it is wrapped; anything else falls back to light.
void TestPortalColorScheme::portalValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Scheme>("scheme");
    QTest::newRow("no preference") << QVariant::fromValue(0u) << Scheme::light;
    QTest::newRow("prefers dark") << QVariant::fromValue(1u) << Scheme::dark;
    QTest::newRow("prefers light") << QVariant::fromValue(2u) << Scheme::light;
    QTest::newRow("unknown number") << QVariant::fromValue(7u) << Scheme::light;
    QTest::newRow("wrapped once (ReadOne)") << QVariant::fromValue(QDBusVariant(1u)) << Scheme::dark;
    QTest::newRow("wrapped twice (Read)")
        << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))) << Scheme::dark;
    // QVariant would convert this text to the number 1, so the row fails if the type is not
    // checked before converting.
    QTest::newRow("text is no value") << QVariant(QStringLiteral("1")) << Scheme::light;
    QTest::newRow("nothing") << QVariant() << Scheme::light;
}

void TestPortalColorScheme::portalValue()
{
    QFETCH(QVariant, value);
    QTEST(PortalColorScheme::fromPortalValue(value), "scheme");
}

void TestPortalColorScheme::asksThePortal_data()
{
    QTest::addColumn<Portal>("portal");
    QTest::addColumn<uint>("value");
    QTest::addColumn<Scheme>("scheme");
    QTest::newRow("prefers dark") << Portal::current << 1u << Scheme::dark;
    QTest::newRow("prefers light") << Portal::current << 2u << Scheme::light;
    QTest::newRow("no preference") << Portal::current << 0u << Scheme::light;
    // ReadOne does not exist here, so dark can only come through Read.
    QTest::newRow("older portal, Read only: dark") << Portal::old << 1u << Scheme::dark;
    QTest::newRow("older portal, Read only: light") << Portal::old << 0u << Scheme::light;
    // The 1 is never served: light here shows the fallback, not a value that was read.
    QTest::newRow("no portal at all") << Portal::none << 1u << Scheme::light;
}

void TestPortalColorScheme::asksThePortal()
{
    VELBO_REQUIRE_BUS(m_bus);
    QFETCH(Portal, portal);
    QFETCH(uint, value);

    // Portal and client have separate connections but share this thread, so the portal's slots
    // need the event loop to run.
    BusClient desktop(m_bus.address(), QStringLiteral("portal"));
    QObject settings;
    if (portal != Portal::none) {
        if (portal == Portal::current)
            new SettingsAdaptor(&settings, value);
        else
            new OldSettingsAdaptor(&settings, value);
        // The object goes first, so that whoever finds the service name also finds the object
        // behind it.
        QVERIFY(desktop.connection.registerObject(PortalColorScheme::path, &settings, QDBusConnection::ExportAdaptors));
        QVERIFY(desktop.connection.registerService(PortalColorScheme::service));
    }

    BusClient client(m_bus.address(), QStringLiteral("client"));
    PortalColorScheme source(client.connection);
    QObject context;
    std::optional<Scheme> answer;
    int answers = 0;
    source.request(&context, [&](Scheme scheme) {
        answer = scheme;
        ++answers;
    });
    // Holds without a portal too: even the fallback must not be called from inside request.
    QVERIFY(!answer); // never waited for
    QTRY_VERIFY(answer.has_value());
    QTEST(*answer, "scheme");
    // Falling back from ReadOne to Read must not have told the caller twice by now.
    QCOMPARE(answers, 1);
}

void TestPortalColorScheme::contextGoneDropsTheAnswer()
{
    VELBO_REQUIRE_BUS(m_bus);
    BusClient desktop(m_bus.address(), QStringLiteral("portal"));
    QObject settings;
    new SettingsAdaptor(&settings, 1);
    QVERIFY(desktop.connection.registerObject(PortalColorScheme::path, &settings, QDBusConnection::ExportAdaptors));
    QVERIFY(desktop.connection.registerService(PortalColorScheme::service));

    BusClient client(m_bus.address(), QStringLiteral("client"));
    PortalColorScheme source(client.connection);
    // Declared outside the block, so a callback that wrongly outlives the window still writes to a
    // living variable.
    bool dropped = false;
    {
        // Destroyed at the end of the block, before the event loop has run, so the question is
        // still open when its context goes.
        QObject window;
        source.request(&window, [&dropped](Scheme) { dropped = true; });
    }
    // The portal answers in order: once a later question is answered, so
    // was the first.
    QObject later;
    bool answered = false;
    source.request(&later, [&answered](Scheme) { answered = true; });
    // This wait also runs the event loop in which a wrong first callback would show.
    QTRY_VERIFY(answered);
    QVERIFY(!dropped);
}

// A core application is enough, so no display is needed.
QTEST_GUILESS_MAIN(TestPortalColorScheme)
#include "tst_portalcolorscheme.moc"
