#include "SingleInstance.h"

#include "AppIdentity.h"
#include "ShellLog.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

#include <dlfcn.h>

namespace {

constexpr qsizetype maxStartupIdBytes = 1024;

// libdbus stops reading a connection while the messages it has read and not
// yet freed pass 63 MiB, and starts again from whichever thread frees them.
// QtDBus frees a call on the main thread, but the connection's socket
// notifier lives on QtDBus's own thread: re-enabling it from there is refused
// ("Socket notifiers cannot be enabled or disabled from another thread") and
// the connection never reads again, so one call of 70 MB left the name owned
// and unanswered. Above the largest message the protocol allows (128 MiB), no
// call can stop the reading.
constexpr long receiveLimit = 512L << 20;

void raiseReceiveLimit(const QDBusConnection &bus)
{
    // Reached through the library QtDBus itself loaded: its headers are not
    // needed for one call.
    using SetLimit = void (*)(void *, long);
    static const auto setLimit =
        reinterpret_cast<SetLimit>(dlsym(RTLD_DEFAULT, "dbus_connection_set_max_received_size"));
    if (setLimit && bus.isConnected() && bus.internalPointer())
        setLimit(bus.internalPointer(), receiveLimit);
    else
        qCWarning(lcInstance)
            << "cannot raise the bus's receive limit; a very large call may stop this instance answering";
}

// org.freedesktop.Application on the instance's object path.
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationAdaptor(QObject *parent, SingleInstance &instance, QDBusConnection bus)
        : QDBusAbstractAdaptor(parent)
        , m_instance(instance)
        , m_bus(std::move(bus))
    {
    }

public Q_SLOTS:
    void Activate(const QVariantMap &platformData)
    {
        m_instance.activate();
        m_instance.launchDone(platformData);
    }

    void ActivateAction(const QString &name, const QVariantList &parameter, const QVariantMap &platformData,
                        const QDBusMessage &message)
    {
        if (m_instance.runAction(name, parameter)) {
            m_instance.launchDone(platformData);
            return;
        }
        // The caller hears that nothing ran.
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such action or parameter")));
    }

    void Open(const QStringList &uris, const QVariantMap &platformData)
    {
        // Velbo opens no documents: an open request activates it.
        Q_UNUSED(uris);
        m_instance.activate();
        m_instance.launchDone(platformData);
    }

private:
    SingleInstance &m_instance;
    QDBusConnection m_bus;
};

const QString stepKey = QStringLiteral("step");
const QString appearanceKey = QStringLiteral("appearance");

std::optional<int> wholeNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Read unsigned where it is: a large one must not wrap into the range.
        const bool isUnsigned = value.metaType().id() == QMetaType::ULongLong;
        const qlonglong n = isUnsigned ? qlonglong(std::min<qulonglong>(value.toULongLong(), 5)) : value.toLongLong();
        if (n < 1 || n > 4)
            return std::nullopt;
        return int(n);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

const QString SingleInstance::interface = QStringLiteral("org.freedesktop.Application");
const std::array<SingleInstance::NamedAction, 11> SingleInstance::actions = {{
    {Command::showSettings, "settings", true},
    {Command::fullScreen, "full-screen", true},
    {Command::chooseStop, "choose-stop", true},
    {Command::showWelcome, "welcome", true},
    {Command::checkForUpdates, "check-updates", true},
    {Command::demoTram, "demo", true},
    {Command::demoDelay, "demo-delay", true},
    {Command::demoEarly, "demo-early", true},
    {Command::demoLubricator, "demo-mazacka", true},
    {Command::demoChristmas, "demo-christmas", true},
    {Command::quit, "quit", false},
}};

std::optional<Command> SingleInstance::commandNamed(const QString &name)
{
    for (const NamedAction &action : actions) {
        if (name == QLatin1String(action.name))
            return action.command;
    }
    return std::nullopt;
}

QString SingleInstance::actionName(Command command)
{
    for (const NamedAction &action : actions) {
        if (action.command == command)
            return QLatin1String(action.name);
    }
    return {};
}

std::optional<SingleInstance::Request> SingleInstance::handOverRequest(const LaunchOptions &options,
                                                                       const QVariantMap &platformData)
{
    // Tools, tests and pictures run in their own process. Qt's own options
    // (a style, right to left …) change nothing here: the running instance
    // keeps its own.
    if (options.isToolRun())
        return std::nullopt;
    const std::pair<bool, Command> asked[] = {
        {options.settings, Command::showSettings},        {options.fullScreen, Command::fullScreen},
        {options.chooseStop, Command::chooseStop},        {options.welcome, Command::showWelcome},
        {options.checkUpdates, Command::checkForUpdates}, {options.demo, Command::demoTram},
        {options.demoDelay, Command::demoDelay},          {options.demoEarly, Command::demoEarly},
        {options.demoMazacka, Command::demoLubricator},   {options.demoChristmas, Command::demoChristmas},
    };
    Request request;
    request.platformData = platformData;
    for (const auto &[on, command] : asked) {
        if (on)
            request.actions.append(actionName(command));
    }
    // A welcomed install shows the onboarding only when asked: without
    // --welcome its step and look go unused, as in a run of its own. The
    // move offer's flags belong to the running copy's own offer.
    if (options.welcome) {
        if (options.welcomeStep)
            request.welcome.insert(stepKey, *options.welcomeStep);
        if (options.welcomeAppearance)
            request.welcome.insert(appearanceKey,
                                   *options.welcomeAppearance == LaunchOptions::Appearance::dark
                                       ? QStringLiteral("dark")
                                       : QStringLiteral("light"));
    }
    return request;
}

std::optional<LaunchOptions> SingleInstance::welcomeAsked(const QVariantList &parameter)
{
    LaunchOptions asked;
    if (parameter.isEmpty())
        return asked;
    if (parameter.size() != 1)
        return std::nullopt;
    QVariantMap map;
    const QVariant &value = parameter.first();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("a{sv}"))
            return std::nullopt;
        map = qdbus_cast<QVariantMap>(argument);
    } else if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        map = value.toMap();
    } else {
        return std::nullopt;
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() == stepKey) {
            asked.welcomeStep = wholeNumber(it.value());
            if (!asked.welcomeStep)
                return std::nullopt;
        } else if (it.key() == appearanceKey && it.value().metaType().id() == QMetaType::QString
                   && (it.value().toString() == u"dark" || it.value().toString() == u"light")) {
            asked.welcomeAppearance =
                it.value().toString() == u"dark" ? LaunchOptions::Appearance::dark : LaunchOptions::Appearance::light;
        } else {
            return std::nullopt;
        }
    }
    return asked;
}

bool SingleInstance::isOwned(const QDBusConnection &bus, const QString &name)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(name);
    return reply.isValid() && reply.value();
}

QVariantMap SingleInstance::launchPlatformData()
{
    // Lets the running instance raise its windows on behalf of this launch
    // and end the launch's busy feedback.
    QVariantMap data;
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), id);
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    return data;
}

bool SingleInstance::ask(const QDBusConnection &bus, const QString &name, const Request &request, int timeoutMs)
{
    if (!bus.isConnected())
        return false;
    const QString path = AppIdentity::objectPath(name);
    QList<QDBusMessage> calls;
    if (request.actions.isEmpty()) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, path, interface, QStringLiteral("Activate"));
        call << request.platformData;
        calls.append(call);
    }
    for (const QString &action : request.actions) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, path, interface, QStringLiteral("ActivateAction"));
        QVariantList parameter;
        if (action == actionName(Command::showWelcome) && !request.welcome.isEmpty())
            parameter.append(request.welcome);
        call << action << parameter << request.platformData;
        calls.append(call);
    }
    for (const QDBusMessage &call : calls) {
        // Events keep flowing while it waits: the instance asked may live in
        // this very thread (as in tests).
        const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qCWarning(lcInstance) << "the running instance did not answer:" << reply.errorMessage();
            return false;
        }
    }
    return true;
}

SingleInstance::SingleInstance(QDBusConnection bus, QString name, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_name(std::move(name))
    , m_path(AppIdentity::objectPath(m_name))
{
    new ApplicationAdaptor(this, *this, m_bus);
}

SingleInstance::~SingleInstance()
{
    release();
    if (m_registered)
        m_bus.unregisterObject(m_path);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Claim::noBus;
    if (m_owns)
        return Claim::owned;
    raiseReceiveLimit(m_bus);
    // Served before the name is taken: a launch that finds the name can call at once.
    if (!m_registered)
        m_registered = m_bus.registerObject(m_path, this, QDBusConnection::ExportAdaptors);
    if (!m_registered) {
        qCWarning(lcInstance) << "cannot serve" << m_path << "- running alone";
        return Claim::noBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(lcInstance) << "cannot take" << m_name << ":" << reply.error().message() << "- running alone";
        return Claim::noBus;
    }
    m_owns = reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_owns ? Claim::owned : Claim::taken;
}

void SingleInstance::release()
{
    if (!m_owns)
        return;
    m_owns = false;
    if (m_bus.isConnected() && m_bus.interface())
        m_bus.interface()->unregisterService(m_name);
}

void SingleInstance::activate()
{
    qCInfo(lcInstance) << "activated by another launch";
    if (m_actions.activate)
        m_actions.activate();
}

void SingleInstance::launchDone(const QVariantMap &platformData)
{
    const QVariant id = platformData.value(QStringLiteral("desktop-startup-id"));
    if (id.metaType().id() != QMetaType::QString)
        return;
    // A startup id is one short line of text; anything else is no launch of ours.
    const QByteArray text = id.toString().toUtf8();
    if (text.isEmpty() || text.size() > maxStartupIdBytes || text.contains('\0') || text.contains('\n'))
        return;
    if (m_actions.launchDone)
        m_actions.launchDone(text);
}

bool SingleInstance::runAction(const QString &name, const QVariantList &parameter)
{
    const std::optional<Command> command = commandNamed(name);
    if (!command)
        return false;
    // Only the welcome window reads its parameter; what the others are sent
    // is never read at all.
    const std::optional<LaunchOptions> asked =
        *command == Command::showWelcome ? welcomeAsked(parameter) : std::optional(LaunchOptions());
    if (!asked) {
        qCInfo(lcInstance) << "refused the welcome action: its parameter is no step or look";
        return false;
    }
    // A copy moving itself over this one asks it to end first.
    if (*command == Command::quit)
        qCInfo(lcInstance) << "asked to quit by another launch";
    else
        qCInfo(lcInstance) << "action" << name << "asked by another launch";
    if (m_actions.action)
        m_actions.action(*command, *asked);
    return true;
}

#include "SingleInstance.moc"
