/*
 * Puts an object of its own in the place of Qt's tray item on D-Bus, so that the panel learns that
 * the item is a menu and the application learns where it was activated. takeOver() searches the
 * process's connections, unregisters each item Qt serves and registers an Item at the same path of
 * the same connection. From then on an Item answers calls and property reads out of Qt's adaptor,
 * through its meta-object, and sends the adaptor's change signals itself. The object takeOver()
 * returns owns the items, and destroying it gives the paths back to Qt.
 */
#include "StatusItemMenu.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>

#include <vector>

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The adaptor of Qt's item among the children of what Qt serves at the path.
QDBusAbstractAdaptor *itemAdaptorOf(QObject &served)
{
    // QtDBus adaptors are direct children of the object they serve. The interface name in the
    // class info picks the right one, so its C++ type need not be known here.
    for (QDBusAbstractAdaptor *adaptor : served.findChildren<QDBusAbstractAdaptor *>(Qt::FindDirectChildrenOnly)) {
        const QMetaObject *meta = adaptor->metaObject();
        const int info = meta->indexOfClassInfo("D-Bus Interface");
        if (info >= 0 && QLatin1String(meta->classInfo(info).value()) == itemInterface)
            return adaptor;
    }
    return nullptr;
}

// Qt's item at its path, answered by Qt's own adaptor but for what that
// says nothing of: that the item is its menu, and where an activation was.
class Item : public QDBusVirtualObject
{
    Q_OBJECT

public:
    Item(QDBusConnection connection, QDBusAbstractAdaptor &qtItem, std::function<void(QPoint)> activated)
        : m_connection(std::move(connection))
        , m_qtItem(&qtItem)
        , m_activated(std::move(activated))
    {
        // Qt's adaptor announces changes only from a path it serves.
        const QMetaObject *meta = qtItem.metaObject();
        // Looked up by signature at run time, because the adaptor's signals are known only as
        // QMetaMethod. The strings must match the slots' declarations exactly; otherwise the index
        // is -1 and nothing gets connected.
        const QMetaMethod relay = metaObject()->method(metaObject()->indexOfSlot("relay()"));
        const QMetaMethod relayText = metaObject()->method(metaObject()->indexOfSlot("relayText(QString)"));
        // Starting after the base class's methods skips what QObject itself declares, such as
        // destroyed(), which is no D-Bus signal of the item.
        for (int i = QDBusAbstractAdaptor::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod signal = meta->method(i);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            // Only signals without arguments or with a single string have a slot to relay them;
            // one of another shape is not passed on.
            if (signal.parameterCount() == 0)
                connect(&qtItem, signal, this, relay);
            else if (signal.parameterCount() == 1 && signal.parameterType(0) == QMetaType::QString)
                connect(&qtItem, signal, this, relayText);
        }
    }

    ~Item() override
    {
        // Qt's item serves again where its tray icon outlives this.
        if (!m_connection.isConnected())
            return;
        // The path holds one object at a time, so this one leaves before Qt's is registered. By
        // default registerObject() exports an object's adaptors, which brings the item's interface
        // back.
        m_connection.unregisterObject(itemPath);
        if (m_qtItem && m_qtItem->parent())
            m_connection.registerObject(itemPath, m_qtItem->parent());
    }

    Item(const Item &) = delete;
    Item &operator=(const Item &) = delete;

    QString introspect(const QString &) const override
    {
        if (!m_qtItem)
            return {};
        const QMetaObject *meta = m_qtItem->metaObject();
        const int info = meta->indexOfClassInfo("D-Bus Introspection");
        return info < 0 ? QString() : QString::fromUtf8(meta->classInfo(info).value());
    }

    // Returns true once the message has been answered here; false leaves it to QtDBus. Without
    // Qt's adaptor there is nothing to answer from, and this check also covers properties(), which
    // uses the pointer unchecked.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (!m_qtItem || message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QVariantList arguments = message.arguments();
        const QString member = message.member();
        if (message.interface() == propertiesInterface) {
            if (arguments.value(0).toString() != itemInterface)
                return false;
            // Read afresh for each request, so the panel gets the adaptor's current values, and
            // Get and GetAll cannot disagree about ItemIsMenu.
            const QVariantMap all = properties();
            if (member == u"GetAll" && arguments.size() == 1) {
                connection.send(message.createReply(QVariant::fromValue(all)));
                return true;
            }
            // Get must answer with a D-Bus variant, hence the QDBusVariant around the value; a
            // bare string would go out with the signature s instead of v.
            if (member == u"Get" && arguments.size() == 2 && all.contains(arguments[1].toString())) {
                connection.send(
                    message.createReply(QVariant::fromValue(QDBusVariant(all.value(arguments[1].toString())))));
                return true;
            }
            return false;
        }
        // D-Bus lets a caller omit the interface; the member name alone then decides.
        if (!message.interface().isEmpty() && message.interface() != itemInterface)
            return false;
        if (member == u"Activate" && arguments.size() == 2) {
            // Answered before the callback runs, so the panel does not wait for whatever the
            // application does on activation.
            connection.send(message.createReply());
            m_activated(QPoint(arguments[0].toInt(), arguments[1].toInt()));
            return true;
        }
        // The rest as Qt answers them.
        bool invoked = false;
        if ((member == u"ContextMenu" || member == u"SecondaryActivate") && arguments.size() == 2)
            invoked = QMetaObject::invokeMethod(m_qtItem, member.toLatin1().constData(),
                                                Q_ARG(int, arguments[0].toInt()), Q_ARG(int, arguments[1].toInt()));
        else if (member == u"Scroll" && arguments.size() == 2)
            invoked = QMetaObject::invokeMethod(m_qtItem, "Scroll", Q_ARG(int, arguments[0].toInt()),
                                                Q_ARG(QString, arguments[1].toString()));
        // invokeMethod() returns false when the adaptor has no slot of that name and these
        // argument types; no reply is sent then, and the caller gets false.
        if (invoked)
            connection.send(message.createReply());
        return invoked;
    }

private Q_SLOTS:
    void relay() { announce({}); }
    void relayText(const QString &text) { announce({text}); }

private:
    QVariantMap properties() const
    {
        QVariantMap all;
        const QMetaObject *meta = m_qtItem->metaObject();
        // Starts after the base class's properties, so that QObject's objectName is not offered as
        // one of the item's.
        for (int i = QDBusAbstractAdaptor::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            all.insert(QString::fromLatin1(property.name()), property.read(m_qtItem));
        }
        // Its menu is all the item offers: the panel shows it on any click.
        all.insert(QStringLiteral("ItemIsMenu"), true);
        return all;
    }

    void announce(const QVariantList &arguments)
    {
        // One function serves all relayed signals by asking which one is being delivered. sender()
        // and senderSignalIndex() are valid only inside a slot called by a signal, so call this
        // from the relay slots alone.
        const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
        QDBusMessage message = QDBusMessage::createSignal(itemPath, itemInterface, QString::fromLatin1(signal.name()));
        message.setArguments(arguments);
        m_connection.send(message);
    }

    QDBusConnection m_connection;
    // Cleared by itself when Qt destroys the adaptor, which may happen while this item is still
    // registered.
    QPointer<QDBusAbstractAdaptor> m_qtItem;
    std::function<void(QPoint)> m_activated;
};

class DBusStatusItemMenu : public StatusItemMenu
{
public:
    std::vector<std::unique_ptr<Item>> items;
};

} // namespace

std::unique_ptr<StatusItemMenu> StatusItemMenu::takeOver(std::function<void(QPoint)> activated)
{
    // Qt serves each tray icon's item on a session-bus connection of its
    // own, named "org.kde.StatusNotifierItem-PID-N", N counting every
    // platform tray icon the process made (each look for a tray makes one);
    // older releases served it on the session bus's own.
    const QString prefix = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    // The loop runs through all numbers and does not stop at a gap, since an icon already gone
    // leaves its number unused. In process 4242, n = 2 looks for
    // "org.kde.StatusNotifierItem-4242-2", while n = 0 stands for the shared session bus.
    constexpr int mostIcons = 1024;
    auto menu = std::make_unique<DBusStatusItemMenu>();
    for (int n = 0; n <= mostIcons; ++n) {
        // Constructing a QDBusConnection from a name only looks up an existing connection; an
        // unknown name gives a disconnected one, which is skipped below.
        QDBusConnection connection =
            n == 0 ? QDBusConnection::sessionBus() : QDBusConnection(prefix + QString::number(n));
        QObject *served = connection.isConnected() ? connection.objectRegisteredAt(itemPath) : nullptr;
        QDBusAbstractAdaptor *qtItem = served ? itemAdaptorOf(*served) : nullptr;
        if (!qtItem)
            continue;
        // The path has to be free first, as registering at an occupied path fails.
        connection.unregisterObject(itemPath);
        auto item = std::make_unique<Item>(connection, *qtItem, activated);
        // One that cannot serve gives the path back to Qt's as it goes.
        if (connection.registerVirtualObject(itemPath, item.get(), QDBusConnection::SingleNode))
            menu->items.push_back(std::move(item));
    }
    // Null when Qt serves no item on these connections or none could be replaced.
    if (menu->items.empty())
        return nullptr;
    return menu;
}

#include "DBusStatusItemMenu.moc"
