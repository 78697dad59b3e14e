// The tray item as the panels of today show it: registered with a
// StatusNotifier watcher, its menu read and clicked over D-Bus
// (com.canonical.dbusmenu) by a host. Both are stand-ins on a private session
// bus; the application runs on a private X server, where Qt's tray chooses
// StatusNotifier whenever a watcher with a host is on the bus.

#include "AppDelegate.h"
#include "AppIdentity.h"
#include "FakeActivityObserver.h"
#include "PrivateBus.h"
#include "StopPickerWindow.h"
#include "TrayItem.h"
#include "WorkProgress.h"
#include "X11TestServer.h"

#include "PanelBand.h"
#include "PixelProbe.h"
#include "StoreFixture.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QMutex>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

using namespace StoreFixture;

namespace {

X11TestServer *server = nullptr;
PrivateBus *bus = nullptr;

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

} // namespace

// The panel's watcher. It runs on a thread of its own: Qt's tray asks it
// synchronously from the main thread.
class StandinWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_items;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_items.append(service);
        }
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// The watcher on its thread, served there from its own connection.
class WatcherThread
{
public:
    explicit WatcherThread(const QString &address)
        : m_panel(address, QStringLiteral("panel"))
    {
        m_thread.start();
        m_watcher->moveToThread(&m_thread);
        onThread([this] {
            m_registered = m_panel.connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher.get(),
                                                             QDBusConnection::ExportAllContents)
                && m_panel.connection.registerService(watcherService);
        });
    }
    ~WatcherThread()
    {
        onThread([this] {
            m_panel.connection.unregisterService(watcherService);
            m_panel.connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            m_watcher.reset();
        });
        m_thread.quit();
        m_thread.wait();
    }
    WatcherThread(const WatcherThread &) = delete;
    WatcherThread &operator=(const WatcherThread &) = delete;

    bool registered() const { return m_registered; }
    QStringList items() const { return m_watcher->items(); }

private:
    void onThread(const std::function<void()> &job)
    {
        QMetaObject::invokeMethod(m_watcher.get(), job, Qt::BlockingQueuedConnection);
    }

    BusClient m_panel;
    QThread m_thread;
    std::unique_ptr<StandinWatcher> m_watcher = std::make_unique<StandinWatcher>();
    bool m_registered = false;
};

// The panel's host, reading and clicking the item's menu as a panel does:
// every call asynchronous, the menu served on this same thread.
class StandinHost : public QObject
{
    Q_OBJECT

public:
    struct Item
    {
        int id = 0;
        QVariantMap properties;
    };

    StandinHost(const QString &address, QString service)
        : m_client(address, QStringLiteral("host"))
        , m_service(std::move(service))
    {
    }

    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher watcher(m_client.connection.asyncCall(message));
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        // The reply comes in order after the signals sent before it.
        if (!finished.wait(10000))
            return {};
        return watcher.reply();
    }

    // The item's menu, as its "Menu" property names it.
    bool findMenu()
    {
        const QDBusMessage reply =
            call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        m_menu = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
        return !m_menu.isEmpty()
            && m_client.connection.connect(m_service, m_menu, menuInterface, QStringLiteral("LayoutUpdated"), this,
                                           SLOT(layoutUpdated(uint, int)));
    }

    bool menuCall(const QString &method, const QVariantList &arguments)
    {
        return call(m_menu, menuInterface, method, arguments).type() == QDBusMessage::ReplyMessage;
    }
    bool event(int id, const QString &name)
    {
        return menuCall(
            QStringLiteral("Event"),
            {id, name, QVariant::fromValue(QDBusVariant(QVariant(0))), uint(QDateTime::currentSecsSinceEpoch())});
    }
    bool open() { return menuCall(QStringLiteral("AboutToShow"), {0}) && event(0, QStringLiteral("opened")); }

    // The items the host shows, in order.
    QList<Item> shown()
    {
        const QDBusMessage reply = call(m_menu, menuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
        QList<Item> items;
        if (reply.arguments().size() != 2)
            return items;
        const QDBusArgument layout = reply.arguments().at(1).value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        layout.beginStructure();
        layout >> id >> properties;
        layout.beginArray();
        while (!layout.atEnd()) {
            QDBusVariant child;
            layout >> child;
            const QDBusArgument entry = child.variant().value<QDBusArgument>();
            Item item;
            entry.beginStructure();
            entry >> item.id >> item.properties;
            entry.endStructure();
            if (item.properties.value(QStringLiteral("visible"), true).toBool())
                items.append(item);
        }
        layout.endArray();
        layout.endStructure();
        return items;
    }

    // The item's icon as a host reads it: a name to look up in the icon
    // themes, and pixmaps.
    struct Icon
    {
        QString name;
        QList<QSize> pixmaps; // the sizes of those with pixels
    };
    Icon icon()
    {
        Icon icon;
        icon.name = itemProperty(QStringLiteral("IconName")).toString();
        const QDBusArgument images = itemProperty(QStringLiteral("IconPixmap")).value<QDBusArgument>();
        images.beginArray();
        while (!images.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray pixels;
            images.beginStructure();
            images >> width >> height >> pixels;
            images.endStructure();
            if (width > 0 && height > 0 && pixels.size() == qsizetype(width) * height * 4)
                icon.pixmaps.append(QSize(width, height));
        }
        images.endArray();
        return icon;
    }

    // Whether a host that, given a name, takes the name alone shows the icon:
    // the name found in the hicolor theme of the desktop's data folders, or
    // no name and pixmaps.
    static bool shows(const Icon &icon, const QStringList &dataFolders)
    {
        if (icon.name.isEmpty())
            return !icon.pixmaps.isEmpty();
        for (const QString &data : dataFolders) {
            QDirIterator found(data + QStringLiteral("/icons/hicolor"),
                               {icon.name + QStringLiteral(".png"), icon.name + QStringLiteral(".svg")}, QDir::Files,
                               QDirIterator::Subdirectories);
            if (found.hasNext())
                return true;
        }
        return false;
    }

    static QString label(const Item &item)
    {
        return item.properties.value(QStringLiteral("type")) == QLatin1String("separator")
            ? QStringLiteral("---")
            : item.properties.value(QStringLiteral("label")).toString();
    }
    static QStringList labels(const QList<Item> &items)
    {
        QStringList list;
        for (const Item &item : items)
            list.append(label(item));
        return list;
    }
    // What a click goes by and what it shows.
    static QStringList idsAndLabels(const QList<Item> &items)
    {
        QStringList list;
        for (const Item &item : items)
            list.append(QString::number(item.id) + u' ' + label(item));
        return list;
    }

    int layoutUpdates = 0;

private:
    QVariant itemProperty(const QString &name)
    {
        const QDBusMessage reply =
            call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierItem"), name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

private Q_SLOTS:
    void layoutUpdated(uint, int) { ++layoutUpdates; }

private:
    BusClient m_client;
    QString m_service;
    QString m_menu;
};

class TestTrayStatusNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuHoldsWhileAHostShowsIt();
    void iconNamedOnlyWhereHostsFindIt_data();
    void iconNamedOnlyWhereHostsFindIt();
    void iconShowsInAPanelThatTakesTheNameAlone();
    void arrowReadsOnPanels_data();
    void arrowReadsOnPanels();
};

void TestTrayStatusNotifier::menuHoldsWhileAHostShowsIt()
{
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_BUS(*bus);

    // The panel's watcher, before the tray item comes.
    WatcherThread watcher(bus->address());
    QVERIFY(watcher.registered());

    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    FakeService service;
    AppDelegate::Options options;
    options.client = service.client();
    options.makeActivityObserver = [] { return std::make_unique<FakeActivityObserver>(); };
    AppDelegate delegate(LaunchOptions{}, std::move(options));
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY_WITH_TIMEOUT(delegate.isLaunched(), WorkProgress::hungMs);
    QTRY_COMPARE_WITH_TIMEOUT(service.departuresSent(), 1, WorkProgress::hungMs);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    service.lastDepartures().answer(response({departureAt(QStringLiteral("a"), now.addSecs(7 * 60 + 30), "22")}));
    const auto storeAnswers = [&](const QList<Departure> &departures) {
        const int sent = service.departuresSent();
        delegate.store().refresh();
        QTRY_COMPARE_WITH_TIMEOUT(service.departuresSent(), sent + 1, WorkProgress::hungMs);
        service.lastDepartures().answer(response(departures));
    };

    QStringList items;
    QTRY_VERIFY_WITH_TIMEOUT(!(items = watcher.items()).isEmpty(), WorkProgress::hungMs);
    StandinHost host(bus->address(), items.first());
    QVERIFY(host.findMenu());

    // The host opens the menu and shows what it reads.
    QVERIFY(host.open());
    QVERIFY(delegate.tray()->isOpen());
    const QList<StandinHost::Item> opened = host.shown();
    const QStringList labels = StandinHost::labels(opened);
    QVERIFY2(labels.size() > 3, qPrintable(labels.join(u'|')));
    QVERIFY2(labels[1].startsWith(QStringLiteral("22  Sídliště Spořilov  \u00b7  7 min")), qPrintable(labels[1]));
    // Both lines of information are drawn in the host's text colour: a
    // disabled item would be greyed by the host.
    for (const StandinHost::Item &line : opened.mid(0, 2))
        QVERIFY(line.properties.value(QStringLiteral("enabled"), true).toBool());
    const qsizetype chooseStop = labels.indexOf(QStringLiteral("Choose Stop…"));
    QVERIFY(chooseStop > 0);

    // The store changes while it shows, once with a new departure, once with
    // none: the menu stays as the host read it, ids and all.
    host.layoutUpdates = 0;
    storeAnswers({departureAt(QStringLiteral("b"), now.addSecs(3 * 60 + 30), "7")});
    QTRY_VERIFY_WITH_TIMEOUT(!delegate.store().departures().isEmpty()
                                 && delegate.store().departures().first().route.shortName == QStringLiteral("7"),
                             WorkProgress::hungMs);
    storeAnswers({});
    QTRY_VERIFY_WITH_TIMEOUT(delegate.store().departures().isEmpty(), WorkProgress::hungMs);
    QCOMPARE(StandinHost::idsAndLabels(host.shown()), StandinHost::idsAndLabels(opened));
    QVERIFY2(host.layoutUpdates <= 1, qPrintable(QString::number(host.layoutUpdates)));

    // A click by the id read at opening acts.
    QVERIFY(host.event(opened[chooseStop].id, QStringLiteral("clicked")));
    QTRY_VERIFY_WITH_TIMEOUT(delegate.pickerWindow() && delegate.pickerWindow()->isVisible(), WorkProgress::hungMs);
    QVERIFY(host.event(0, QStringLiteral("closed")));
    QVERIFY(!delegate.tray()->isOpen());

    // Closed, the menu follows the store again, in place: the rows that stay
    // keep their ids.
    storeAnswers({departureAt(QStringLiteral("c"), now.addSecs(12 * 60 + 30), "9")});
    QTRY_VERIFY_WITH_TIMEOUT(!delegate.store().departures().isEmpty(), WorkProgress::hungMs);
    const QList<StandinHost::Item> later = host.shown();
    QVERIFY2(StandinHost::labels(later).value(1).startsWith(QStringLiteral("9  ")),
             qPrintable(StandinHost::labels(later).join(u'|')));
    for (const StandinHost::Item &item : opened) {
        const auto same =
            std::find_if(later.cbegin(), later.cend(), [&](const StandinHost::Item &i) { return i.id == item.id; });
        QVERIFY2(same != later.cend(), qPrintable(StandinHost::label(item)));
    }
    QVERIFY2(host.layoutUpdates <= 1, qPrintable(QString::number(host.layoutUpdates)));
}

void TestTrayStatusNotifier::iconNamedOnlyWhereHostsFindIt_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("run from the build tree") << false;
    QTest::newRow("installed for the user") << true;
}

void TestTrayStatusNotifier::iconNamedOnlyWhereHostsFindIt()
{
    // A panel looks a name up in the desktop's icon themes and, where it
    // finds none, may show nothing at all: the item names its arrow only
    // where it is installed, and always hands over the pixmaps.
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_BUS(*bus);
    QFETCH(bool, installed);

    // The desktop's data folders: the user's, with the arrow installed as an
    // installation puts it or without, and the system's with nothing but the
    // hicolor theme's index.
    QTemporaryDir data;
    const QString home = data.filePath(QStringLiteral("home"));
    const QString system = data.filePath(QStringLiteral("system"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(system + QStringLiteral("/icons/hicolor")));
    QByteArray index =
        "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,22x22/apps,24x24/apps,32x32/apps,48x48/apps\n";
    for (const QByteArray size : {"16", "22", "24", "32", "48"})
        index += '[' + size + 'x' + size + "/apps]\nSize=" + size + "\nType=Threshold\n";
    QFile theme(system + QStringLiteral("/icons/hicolor/index.theme"));
    QVERIFY(theme.open(QIODevice::WriteOnly) && theme.write(index) == index.size());
    theme.close();
    if (installed) {
        const QDir own(AppIdentity::iconDirectory());
        QDirIterator arrow(own.path(), {TrayItem::iconName + QStringLiteral(".*")}, QDir::Files,
                           QDirIterator::Subdirectories);
        int copied = 0;
        while (arrow.hasNext()) {
            const QString from = arrow.next();
            const QString to = home + QStringLiteral("/icons/") + own.relativeFilePath(from);
            QVERIFY(QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to));
            ++copied;
        }
        QVERIFY(copied > 0);
    }
    const auto keep = [](const char *name) {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    };
    const auto restore =
        qScopeGuard([home = keep("XDG_DATA_HOME"), dirs = keep("XDG_DATA_DIRS"), paths = QIcon::themeSearchPaths()] {
            for (const auto &[name, value] : {std::pair{"XDG_DATA_HOME", home}, std::pair{"XDG_DATA_DIRS", dirs}})
                value ? qputenv(name, *value) : qunsetenv(name);
            QIcon::setThemeSearchPaths(paths);
        });
    qputenv("XDG_DATA_HOME", home.toUtf8());
    qputenv("XDG_DATA_DIRS", system.toUtf8());
    // The theme folders as Qt finds them on that desktop, and the project's
    // icons after them, as the entry point adds them.
    QIcon::setThemeSearchPaths(
        {home + QStringLiteral("/icons"), system + QStringLiteral("/icons"), AppIdentity::iconDirectory()});

    WatcherThread watcher(bus->address());
    QVERIFY(watcher.registered());
    TrayItem tray(TrayItem::Hooks{});
    tray.show();
    QStringList items;
    QTRY_VERIFY_WITH_TIMEOUT(!(items = watcher.items()).isEmpty(), WorkProgress::hungMs);
    StandinHost host(bus->address(), items.last());
    const StandinHost::Icon icon = host.icon();
    QCOMPARE(icon.name, installed ? TrayItem::iconName : QString());
    QVERIFY(!icon.pixmaps.isEmpty());
    QVERIFY2(StandinHost::shows(icon, {home, system}), qPrintable(icon.name));
}

void TestTrayStatusNotifier::iconShowsInAPanelThatTakesTheNameAlone()
{
    // LXQt's panel shows nothing for an item whose icon name it cannot find,
    // not even its pixmaps. Run from the build tree, the arrow is in no theme
    // folder the panel reads.
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_BUS(*bus);
    VELBO_REQUIRE_PROGRAM("lxqt-panel");

    QTemporaryDir home;
    const QString settings = home.filePath(QStringLiteral(".config/lxqt/panel.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QFile conf(settings);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("panels=panel1\n\n[panel1]\nplugins=statusnotifier\nposition=Top\npanelSize=32\niconSize=22\n"
               "desktop=0\n\n[statusnotifier]\ntype=statusnotifier\nalignment=Right\n");
    conf.close();
    QProcess panel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server->display()));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    panel.setProcessEnvironment(env);
    panel.setStandardOutputFile(QProcess::nullDevice());
    panel.setStandardErrorFile(QProcess::nullDevice());
    panel.start(QStringLiteral("lxqt-panel"), {});
    QVERIFY(panel.waitForStarted(WorkProgress::hungMs));
    const auto stop = qScopeGuard([&panel] { X11TestServer::stopProcess(panel); });
    // The panel serves the watcher and hosts the items itself.
    QDBusConnection session = QDBusConnection::sessionBus();
    QTRY_VERIFY_WITH_TIMEOUT(session.interface()->isServiceRegistered(watcherService), WorkProgress::hungMs);

    // This copy's data folders hold no icons; its own icon folder is in the
    // theme search path, as the entry point puts it.
    QTemporaryDir data;
    const auto restore =
        qScopeGuard([dataHome = qgetenv("XDG_DATA_HOME"), set = qEnvironmentVariableIsSet("XDG_DATA_HOME"),
                     paths = QIcon::themeSearchPaths()] {
            set ? qputenv("XDG_DATA_HOME", dataHome) : qunsetenv("XDG_DATA_HOME");
            QIcon::setThemeSearchPaths(paths);
        });
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << AppIdentity::iconDirectory());

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect band(0, 0, screen->geometry().width(), 40);
    const QImage before = screen->grabWindow(0, band.x(), band.y(), band.width(), band.height()).toImage();
    TrayItem tray(TrayItem::Hooks{});
    tray.show();
    // The arrow's pixels in the panel's band: its grey where there was none,
    // whatever the panel painted around it meanwhile.
    const QColor arrow = TrayItem::icon().pixmap(22).toImage().pixelColor(11, 11);
    QCOMPARE(arrow.alpha(), 255);
    const auto isArrow = [&arrow](QRgb pixel) { return PixelProbe::near(QColor(pixel), arrow, 6); };
    const auto drawn = [&] {
        const QImage now = screen->grabWindow(0, band.x(), band.y(), band.width(), band.height()).toImage();
        int added = 0;
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < now.width(); ++x)
                added += isArrow(now.pixel(x, y)) && !isArrow(before.pixel(x, y));
        }
        return added;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawn() >= 40, WorkProgress::hungMs);
}

void TestTrayStatusNotifier::arrowReadsOnPanels_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("installed");
    for (const QString &panel : {QStringLiteral("xfce4-panel"), QStringLiteral("lxqt-panel")}) {
        for (const bool dark : {false, true}) {
            for (const bool installed : {false, true}) {
                const QString tag = panel + QLatin1String(dark ? ", dark" : ", light")
                    + QLatin1String(installed ? ", installed" : ", from the build tree");
                QTest::newRow(qPrintable(tag)) << panel << dark << installed;
            }
        }
    }
}

void TestTrayStatusNotifier::arrowReadsOnPanels()
{
    // Real panels, light and dark (LXQt's dark one in the "ambiance" theme),
    // each drawing the item as it does: Xfce's
    // looks the installed name up and paints GTK's symbolic mask in its text
    // colour, LXQt's takes the picture under that name, and both draw the
    // pixmaps where the copy runs from its build tree. The arrow stands out
    // at 3:1 or more every time.
    VELBO_REQUIRE_X11(server);
    VELBO_REQUIRE_BUS(*bus);
    QFETCH(QString, panel);
    QFETCH(bool, dark);
    QFETCH(bool, installed);
    const bool xfce = panel == QLatin1String("xfce4-panel");
    if (!X11TestServer::installed(panel) || (xfce && X11TestServer::xfconfDaemon().isEmpty()))
        VELBO_MISSING_TOOL(qPrintable(panel + QStringLiteral(" is not installed")));

    // The desktop's data folders: the user's, with the arrow as an
    // installation puts it or without, and the system's.
    QTemporaryDir data;
    const QString home = data.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    if (installed) {
        const QDir own(AppIdentity::iconDirectory());
        QDirIterator arrow(own.path(), {TrayItem::iconName + QStringLiteral(".*")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (arrow.hasNext()) {
            const QString from = arrow.next();
            const QString to = home + QStringLiteral("/icons/") + own.relativeFilePath(from);
            QVERIFY(QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to));
        }
    }
    const auto restore =
        qScopeGuard([dataHome = qgetenv("XDG_DATA_HOME"), set = qEnvironmentVariableIsSet("XDG_DATA_HOME"),
                     paths = QIcon::themeSearchPaths()] {
            set ? qputenv("XDG_DATA_HOME", dataHome) : qunsetenv("XDG_DATA_HOME");
            QIcon::setThemeSearchPaths(paths);
        });
    qputenv("XDG_DATA_HOME", home.toUtf8());
    QIcon::setThemeSearchPaths(
        {home + QStringLiteral("/icons"), QStringLiteral("/usr/share/icons"), AppIdentity::iconDirectory()});
    QCOMPARE(TrayItem::iconInstalled(), installed);

    // The panel along the top edge, with nothing but its tray.
    PanelBand band(QRect(0, 0, 1024, xfce ? 30 : 32));
    QTemporaryDir settings;
    std::unique_ptr<QProcess> xfconf;
    std::unique_ptr<QProcess> host;
    if (xfce) {
        const QString layout = settings.filePath(QStringLiteral("xfce4-panel.xml"));
        QFile file(layout);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QByteArrayLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<channel name=\"xfce4-panel\" version=\"1.0\">\n"
                "  <property name=\"configver\" type=\"int\" value=\"2\"/>\n"
                "  <property name=\"panels\" type=\"array\">\n    <value type=\"int\" value=\"1\"/>\n"
                "    <property name=\"dark-mode\" type=\"bool\" value=\"")
            + (dark ? "true" : "false")
            + QByteArrayLiteral(
                "\"/>\n    <property name=\"panel-1\" type=\"empty\">\n"
                "      <property name=\"position\" type=\"string\" value=\"p=6;x=0;y=0\"/>\n"
                "      <property name=\"length\" type=\"uint\" value=\"100\"/>\n"
                "      <property name=\"position-locked\" type=\"bool\" value=\"true\"/>\n"
                "      <property name=\"size\" type=\"uint\" value=\"30\"/>\n"
                "      <property name=\"plugin-ids\" type=\"array\"><value type=\"int\" value=\"1\"/></property>\n"
                "    </property>\n  </property>\n  <property name=\"plugins\" type=\"empty\">\n"
                "    <property name=\"plugin-1\" type=\"string\" value=\"systray\"/>\n  </property>\n"
                "</channel>\n"));
        file.close();
        xfconf = server->launchXfconf(bus->address(), layout);
        QVERIFY(xfconf);
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.xfce.Xfconf")), 10000);
        host = server->launchXfcePanel(bus->address());
    } else {
        const QDir config(settings.filePath(QStringLiteral(".config/lxqt")));
        QVERIFY(config.mkpath(QStringLiteral(".")));
        QFile conf(config.filePath(QStringLiteral("panel.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("panels=panel1\n\n[panel1]\nplugins=statusnotifier\nposition=Top\npanelSize=32\niconSize=22\n"
                   "desktop=0\n\n[statusnotifier]\ntype=statusnotifier\nalignment=Right\n");
        conf.close();
        QFile look(config.filePath(QStringLiteral("lxqt.conf")));
        QVERIFY(look.open(QIODevice::WriteOnly));
        // ("dark" is a translucent black, which needs a compositor.)
        look.write(QByteArrayLiteral("[General]\ntheme=") + (dark ? "ambiance" : "light") + '\n');
        look.close();
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), settings.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.filePath(QStringLiteral(".config")));
        host = server->launch(panel, {}, {}, env);
    }
    QVERIFY(host);
    const auto stop = qScopeGuard([&] {
        for (const auto &process : {&host, &xfconf}) {
            if (*process)
                X11TestServer::stopProcess(**process);
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherService),
                             WorkProgress::hungMs);
    QVERIFY(QTest::qWaitFor([&] { return band.groundShows(); }, WorkProgress::hungMs));

    TrayItem tray(TrayItem::Hooks{});
    tray.show();
    QVERIFY2(band.symbolReads(3, 20000), qPrintable(band.described()));
    band.report(QString::fromLatin1(QTest::currentDataTag()));
}

int main(int argc, char **argv)
{
    // The session bus is the private one from the start: Qt's tray looks for
    // the watcher there once.
    PrivateBus privateBus;
    if (privateBus.start())
        qputenv("DBUS_SESSION_BUS_ADDRESS", privateBus.address().toUtf8());
    bus = &privateBus;
    return runOnPrivateServer<TestTrayStatusNotifier, QApplication>(argc, argv, QSize(1024, 768), server);
}

#include "tst_traystatusnotifier_x11.moc"
