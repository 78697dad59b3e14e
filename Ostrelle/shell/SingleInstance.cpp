#include "SingleInstance.h"

#include "AppIdentity.h"
#include "CommandLine.h"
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
        m_bus.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such action")));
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

const QString welcomeStepFlag = QStringLiteral("--welcome-step");
const QString welcomeAppearanceFlag = QStringLiteral("--welcome-appearance");
// The move offer's flags: the running copy owns the offer, so a launch with
// them is a plain launch.
const QString acceptMoveFlag = QStringLiteral("--accept-move");
const QString applicationsFolderFlag = QStringLiteral("--applications-folder");

// The welcome action's parameter: a list of text, or nothing usable.
QStringList textList(const QVariantList &parameter)
{
    constexpr qsizetype most = 4;
    if (parameter.size() != 1)
        return {};
    QVariant value = parameter.first();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("as"))
            return {};
        value = QVariant::fromValue(qdbus_cast<QStringList>(argument));
    }
    if (value.metaType().id() != QMetaType::QStringList)
        return {};
    const QStringList list = value.toStringList();
    return list.size() <= most ? list : QStringList();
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

std::optional<SingleInstance::Request> SingleInstance::handOverRequest(const CommandLine &commandLine,
                                                                       const QVariantMap &platformData)
{
    const auto isFlag = [](const QString &name) {
        return std::any_of(actions.begin(), actions.end(), [&name](const NamedAction &action) {
            return action.launchFlag && name == QLatin1String(action.name);
        });
    };
    Request request;
    request.platformData = platformData;
    const QStringList &arguments = commandLine.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == welcomeStepFlag || argument == welcomeAppearanceFlag || argument == applicationsFolderFlag) {
            // Read as a first run reads them: the first occurrence's value.
            ++i;
            continue;
        }
        if (argument == acceptMoveFlag)
            continue;
        if (!argument.startsWith(QLatin1String("--")) || !isFlag(argument.mid(2)))
            return std::nullopt;
        if (!request.actions.contains(argument.mid(2)))
            request.actions.append(argument.mid(2));
    }
    // A welcomed install shows the onboarding only when asked: without
    // --welcome its step and look go unused, as in a run of its own.
    if (request.actions.contains(actionName(Command::showWelcome))) {
        for (const QString &flag : {welcomeStepFlag, welcomeAppearanceFlag}) {
            if (const std::optional<QString> value = commandLine.valueAfter(flag))
                request.welcomeArguments << flag << *value;
        }
    }
    return request;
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
        if (action == actionName(Command::showWelcome) && !request.welcomeArguments.isEmpty())
            parameter.append(request.welcomeArguments);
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
    // A copy moving itself over this one asks it to end first.
    if (*command == Command::quit)
        qCInfo(lcInstance) << "asked to quit by another launch";
    else
        qCInfo(lcInstance) << "action" << name << "asked by another launch";
    if (m_actions.action)
        m_actions.action(*command, *command == Command::showWelcome ? textList(parameter) : QStringList());
    return true;
}

#include "SingleInstance.moc"
