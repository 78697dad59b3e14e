#pragma once

#include "MissingTool.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own, with no activatable services, started
// and stopped by its PID. It plays the session bus, and for the fake logind
// the system bus too.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // False when dbus-daemon is missing or does not start.
    bool start();
    void stop();
    const QString &address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// A connection of its own to the private bus, dropped with the object.
class BusClient
{
public:
    // Qt holds one connection a name in the process: the address in the name
    // keeps clients of two buses apart.
    BusClient(const QString &address, const QString &name)
        : m_name(name + QLatin1Char(' ') + address)
        , connection(QDBusConnection::connectToBus(address, m_name))
    {
    }
    ~BusClient() { QDBusConnection::disconnectFromBus(m_name); }

    BusClient(const BusClient &) = delete;
    BusClient &operator=(const BusClient &) = delete;

private:
    QString m_name;

public:
    QDBusConnection connection;
};

// Skips (or, with CI=true, fails) when the bus could not start.
#define VELBO_REQUIRE_BUS(bus)                                                                                         \
    do {                                                                                                               \
        if ((bus).address().isEmpty())                                                                                 \
            VELBO_MISSING_TOOL("dbus-daemon is not installed or did not start");                                       \
    } while (false)
