#pragma once

#include "Command.h"
#include "LaunchOptions.h"

#include <QDBusConnection>
#include <QVariantMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// One running application per user: the first instance owns a well-known
// name on the session bus and serves org.freedesktop.Application under it;
// a later launch asks that instance to activate (or to run one of its
// actions) and ends. Without a session bus every instance runs alone.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static const QString interface; // "org.freedesktop.Application"
    // The commands served through ActivateAction, by name. The names are
    // what the launcher entry and other copies send: they never change.
    struct NamedAction
    {
        Command command;
        const char *name;
        // Also a launch flag ("--settings" …); "quit" is asked only by a
        // copy that moves over the running one.
        bool launchFlag;
    };
    static const std::array<NamedAction, 11> actions;
    // The command of an action name; none for a name not served.
    static std::optional<Command> commandNamed(const QString &name);
    // The action name of a command; empty for a command not served.
    static QString actionName(Command command);

    // What a launch asks of the running instance.
    struct Request
    {
        // The action names of its flags, in the order of `actions`; none for
        // a plain launch (Activate).
        QStringList actions;
        // The welcome window's step and look, as the "welcome" action's
        // parameter: {"step": 1-4, "appearance": "dark" or "light"}, each
        // only when asked.
        QVariantMap welcome;
        // The launch's startup id and activation token.
        QVariantMap platformData;

        bool operator==(const Request &) const = default;
    };

    // What a launch with these options asks of a running instance. None when
    // the launch runs in its own process: tool, test and snapshot runs.
    static std::optional<Request> handOverRequest(const LaunchOptions &options, const QVariantMap &platformData = {});
    // The "welcome" action's parameter as it arrives, read strictly: nothing,
    // or one map of a step (a whole number 1-4) and a look ("dark",
    // "light"), each optional. None for anything else: the call is refused
    // and nothing runs.
    static std::optional<LaunchOptions> welcomeAsked(const QVariantList &parameter);
    // Whether a process holds `name`: a run of its own then keeps out of
    // that instance's way.
    static bool isOwned(const QDBusConnection &bus, const QString &name);
    // The launch's startup id and activation token, read from the
    // environment: before the application object exists, which takes the
    // startup id for its own windows.
    static QVariantMap launchPlatformData();

    // Asks the owner of `name` to activate (no actions) or to run each action
    // in turn; true when it answered every call.
    static bool ask(const QDBusConnection &bus, const QString &name, const Request &request, int timeoutMs = 5000);

    struct Actions
    {
        std::function<void()> activate;
        // The command of a served action, with what the launch asked of it:
        // the welcome window's step and look, nothing else.
        std::function<void(Command, const LaunchOptions &asked)> action;
        // The launch that asked handed its startup id over: end its feedback.
        std::function<void(const QByteArray &startupId)> launchDone;
    };

    SingleInstance(QDBusConnection bus, QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim { owned, taken, noBus };
    // Serves the interface and takes the name, unless another process holds it.
    Claim claim();
    bool ownsName() const { return m_owns; }
    // Gives the name up (a relaunch starts a new owner); claim() takes it back.
    void release();

    void setActions(Actions actions) { m_actions = std::move(actions); }

    // Called by the served interface.
    void activate();
    // False for an unknown action, or a parameter it does not take.
    bool runAction(const QString &name, const QVariantList &parameter = {});
    // After a call was served: completes the startup id in its platform data.
    void launchDone(const QVariantMap &platformData);

    const QString &name() const { return m_name; }

private:
    QDBusConnection m_bus;
    QString m_name;
    QString m_path;
    Actions m_actions;
    bool m_registered = false;
    bool m_owns = false;
};
