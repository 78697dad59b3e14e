/*
 * Checks that a running instance is asked to quit only when its program lies in the given folder.
 * One process plays both sides: it takes the name on a private bus, exports an object that answers
 * the quit action, and calls InstanceQuitter over the same connection. The steps build on one
 * another, from no owner through an owner compared with other folders to the quit that gives up
 * the name, so their order matters.
 */
#include "InstanceQuitter.h"
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString name = QStringLiteral("app.velbo.quay");
const QString path = QStringLiteral("/app/velbo/quay");

// The running instance's side: quits (gives up its name) when asked to.
class Application : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit Application(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }
    QStringList asked;

public Q_SLOTS:
    void ActivateAction(const QString &action, const QVariantList &, const QVariantMap &)
    {
        asked << action;
        if (action == QLatin1String("quit"))
            m_bus.unregisterService(name);
    }

private:
    // A copy of a QDBusConnection refers to the same connection, so unregistering here releases
    // the name that the test registered.
    QDBusConnection m_bus;
};

} // namespace

class TestInstanceQuitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onlyTheInstanceInTheFolderIsAsked();

private:
    PrivateBus m_bus;
};

void TestInstanceQuitter::initTestCase()
{
    m_bus.start();
}

void TestInstanceQuitter::onlyTheInstanceInTheFolderIsAsked()
{
    VELBO_REQUIRE_BUS(m_bus);
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("quitter"));
    QVERIFY(bus.isConnected());
    const QString here = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    QTemporaryDir elsewhere;

    // Nobody runs: nothing to end.
    QVERIFY(!InstanceQuitter::ownerRunsFrom(bus, name, here));
    QVERIFY(InstanceQuitter::quitAt(bus, name, here, 2000));

    Application app(bus);
    QVERIFY(bus.registerObject(path, &app, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(name));
    // This process owns the name and runs from `here`, not from elsewhere.
    QVERIFY(InstanceQuitter::ownerRunsFrom(bus, name, here));
    QVERIFY(!InstanceQuitter::ownerRunsFrom(bus, name, elsewhere.path()));
    // A folder whose name only begins like ours is another folder.
    QVERIFY(!InstanceQuitter::ownerRunsFrom(bus, name, here.left(here.size() - 1)));

    // True although nobody was asked: the result says that no instance runs from that folder, as
    // with the free name above.
    QVERIFY(InstanceQuitter::quitAt(bus, name, elsewhere.path(), 2000));
    QVERIFY(app.asked.isEmpty());
    QVERIFY(bus.interface()->isServiceRegistered(name));

    QVERIFY(InstanceQuitter::quitAt(bus, name, here, 5000));
    QCOMPARE(app.asked, QStringList{QStringLiteral("quit")});
    QVERIFY(!bus.interface()->isServiceRegistered(name));
}

QTEST_GUILESS_MAIN(TestInstanceQuitter)
#include "tst_instancequitter.moc"
