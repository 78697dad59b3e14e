#pragma once

#include "PositionSource.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A coarse position of the user for the stop picker's nearby list and search.
// Asks for permission while it is undecided, requests one position at a time,
// ignores positions within 150 m of the one it has, and publishes the
// position and two flags through the change signals below. A process-wide
// last-known position lets a new provider start where an earlier one ended.
// Lives on the main thread; every state change happens there.
class LocationProvider : public QObject
{
    Q_OBJECT

public:
    using Coordinate = PositionSource::Coordinate;
    using Authorization = PositionSource::Authorization;

    // The environment's test and diagnostic switches.
    struct Switches
    {
        // VELBO_NEARBY_TEST is "nolocation": never ask for a position.
        bool neverLocates = false;
        // VELBO_LOG_REQUESTS is present: write each step to the log.
        bool logs = false;

        bool operator==(const Switches &) const = default;
    };

    // Receives one whole log line ("Velbo location: …"). May be called on the
    // source's thread.
    using LogSink = std::function<void(const QString &line)>;

    // What the provider works with; every part left empty is the real one.
    struct Setup
    {
        std::unique_ptr<PositionSource> source; // the desktop's when null
        std::optional<Switches> switches;       // the process's when absent
        LogSink log;                            // the system log when empty
        // The application's desktop entry, by which the desktop's source asks
        // the user; empty in a bare build.
        QString desktopEntryId;
    };

    // A new position only replaces the current one from this far away.
    static constexpr double minimumMove = 150; // metres

    explicit LocationProvider(QObject *parent = nullptr);
    explicit LocationProvider(Setup setup, QObject *parent = nullptr);
    ~LocationProvider() override;

    std::optional<Coordinate> coordinate() const { return m_coordinate; }
    // No position can be had: permission restricted or denied, or a denied
    // failure while no position is known.
    bool unavailable() const { return m_unavailable; }
    // The user has not decided on the permission yet.
    bool needsPermission() const { return m_needsPermission; }
    // A one-shot request is outstanding.
    bool isRequesting() const { return m_isRequesting; }

    // Asks for one position; returns at once, results arrive through the
    // change signals.
    void request();

    // The environment, read once for the whole process.
    static Switches processSwitches();
    // The last position any provider accepted in this process.
    static std::optional<Coordinate> lastKnown();
    // Tests start each case as a fresh process would.
    static void forgetLastKnown();
    // Writes one line to the system log (syslog).
    static void systemLog(const QString &line);

Q_SIGNALS:
    void coordinateChanged(std::optional<LocationProvider::Coordinate> coordinate);
    void unavailableChanged(bool unavailable);
    void needsPermissionChanged(bool needsPermission);

private:
    void locate();
    void take(const Coordinate &coordinate);
    void log(const QString &step) const;

    // The source's reports: each logs at once, on the source's thread, and
    // hands its state change to the main thread.
    void authorizationChanged(Authorization status);
    void locationsUpdated(const QList<Coordinate> &locations);
    void failed(const PositionSource::Failure &failure);

    void setCoordinate(const Coordinate &coordinate);
    void setUnavailable(bool unavailable);
    void setNeedsPermission(bool needsPermission);

    std::unique_ptr<PositionSource> m_source;
    Switches m_switches;
    LogSink m_log;

    std::optional<Coordinate> m_coordinate;
    bool m_unavailable = false;
    bool m_needsPermission = false;
    bool m_isRequesting = false;
};
