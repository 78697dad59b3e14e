#pragma once

#include <functional>
#include <memory>

// Tells whether the machine has a usable network path, so the store can fetch
// at once when the network comes back after failures.
class NetworkMonitor
{
public:
    virtual ~NetworkMonitor() = default;

    // Starts watching. `changed` runs on the main thread with whether the path
    // is usable: once soon after the start with the present state, then on
    // every change. A second call only replaces the callback.
    virtual void start(std::function<void(bool satisfied)> changed) = 0;

    // The system's network information (the default backend, else "glib").
    // Without any backend it stays silent: polling goes on by its timer.
    static std::unique_ptr<NetworkMonitor> system();
};
