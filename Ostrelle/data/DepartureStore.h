#pragma once

#include "Clock.h"
#include "Defaults.h"
#include "Settings.h"
#include "Departure.h"
#include "DeparturesResponse.h"
#include "NetworkMonitor.h"
#include "StopSearchResult.h"
#include "VelboAPI.h"

#include "BoardContent.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The one object that knows which platforms the board shows and what leaves
// from them: the primary platform and up to three more, the history, the
// stops' time zones and the row count, all kept in the settings; it polls the
// service with back-off, merges refreshes and builds the board content.
// Main thread only.
class DepartureStore : public QObject
{
    Q_OBJECT

public:
    // The service operations the store calls; the real client unless a test
    // hands in its own.
    struct Client
    {
        std::function<VelboAPI::Request(const QStringList &stopIDs, VelboAPI::Callback<DeparturesResponse>)> departures;
        std::function<VelboAPI::Request(const QString &id, VelboAPI::Callback<std::optional<StopSearchResult>>)> stop;
        std::function<VelboAPI::Request(const QString &query, qint64 limit,
                                        std::optional<std::pair<double, double>> near,
                                        VelboAPI::Callback<QList<StopSearchResult>>)>
            searchStops;
        std::function<VelboAPI::Request(double latitude, double longitude, VelboAPI::Callback<QList<StopSearchResult>>)>
            nearbyPlatforms;

        // The service itself, every request going by `setup`.
        static Client live(VelboAPI::Setup setup = {});
    };

    // What the store works with; every part left empty is the real one.
    struct Services
    {
        std::optional<Client> client;
        Clock *clock = nullptr;                  // not owned; outlives the store
        std::optional<Defaults> defaults;        // the standard domain when absent
        std::unique_ptr<NetworkMonitor> network; // the system's when absent
        bool demoChristmas = false;              // the decorated demo rows of an empty board
    };

    // Reads the settings; sends nothing and arms nothing until start().
    explicit DepartureStore(QObject *parent = nullptr);
    explicit DepartureStore(Services services, QObject *parent = nullptr);
    ~DepartureStore() override;

    // Settings keys and fallbacks.
    static const QString defaultStopID;   // "cz_road:czbp_3dc10ec66314568285f8"
    static const QString defaultStopName; // "Šumavská"
    static constexpr int historyLimit = 12;
    static constexpr int additionalLimit = 3;
    static constexpr int defaultRowCount = int(Settings::boardRows.fallback);
    static constexpr std::chrono::seconds pollInterval{20};
    static constexpr std::chrono::seconds longestPollInterval{300};
    static constexpr std::chrono::seconds staleAfter{20};

    // Selection (DepartureStore.cpp).
    const QString &stopID() const { return m_stopID; }
    const QString &stopName() const { return m_stopName; }
    const std::optional<QString> &platformCode() const { return m_platformCode; }
    const std::optional<QString> &platformType() const { return m_platformType; }
    const std::optional<QString> &locality() const { return m_locality; }
    const std::optional<QString> &stationID() const { return m_stationID; }
    const QList<StopSearchResult> &additional() const { return m_additional; }
    const QList<StopSearchResult> &siblings() const { return m_siblings; }
    const QList<StopSearchResult> &history() const { return m_history; }
    const std::optional<QTimeZone> &timeZone() const { return m_timeZone; }
    int rowCount() const { return m_rowCount; }
    quint64 generation() const { return m_generation; }

    // The primary stop ID followed by the additional platforms' IDs.
    QStringList platformIDs() const;
    // Makes `platform` the primary one and `keeping` (less the platform) the
    // additional ones; saves, remembers, and refreshes.
    void select(const StopSearchResult &platform, const QList<StopSearchResult> &keeping = {});
    // Adds the platform to the board, removes it, or, for the primary,
    // promotes the first additional platform. A fifth platform is refused.
    void toggle(const StopSearchResult &platform);
    // Clamped into the range of "boardRows" and stored on every assignment; a
    // change is announced.
    void setRowCount(int rows);
    // The sibling platform the switch-platform control selects next.
    std::optional<StopSearchResult> nextSibling() const;
    // The next stop after the primary platform, for the spoken board.
    std::optional<QString> towards() const;

    // Polling (DepartureStorePolling.cpp).
    const QList<Departure> &departures() const { return m_departures; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    qint64 failures() const { return m_failures; }
    // Wall-clock time of the last success; the distant past before the first.
    const QDateTime &lastSuccess() const { return m_lastSuccess; }
    // Whether the last success is 20 s or more old, measured on the monotonic
    // clock so that a change of the system time cannot stall or flood polling.
    bool isStale() const;
    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    // The first refresh, the sibling lookup and the network watch.
    void start();
    // Fetches the departures of platformIDs(), or joins the fetch already
    // running for the same platforms and generation; `done` runs when that
    // fetch has completed (also when its answer was dropped as stale).
    void refresh(std::function<void()> done = {});
    // Refreshes when stale, else re-arms the poll.
    void refreshIfStale();
    // Drops the poll timer and, while active, arms the next one.
    void scheduleNext();

    // Board content (DepartureStoreBoard.cpp).
    // Stored departures whose time is later than one second before `now`.
    QList<Departure> upcoming(const QDateTime &now) const;
    std::optional<QString> boardBadge() const;
    // The board at `now`; `rows` departure rows, or rowCount() when absent.
    // Changes nothing but the formatter cache.
    BoardContent boardContent(const QDateTime &now, std::optional<int> rows = std::nullopt) const;

    // The cached date and clock formatting for one zone and language.
    class Formatters;

Q_SIGNALS:
    // After every change the board must show.
    void changed();

private:
    struct Flight;

    // Selection helpers.
    void remember(const StopSearchResult &platform);
    void saveAdditional();
    void storeList(const Settings::Key<QByteArray> &key, const QList<StopSearchResult> &platforms);
    std::optional<QTimeZone> zone(const QString &stopID) const;
    void saveZone(const QString &zoneID, const QString &stopID);
    bool zoneBelongsToPrimary() const;
    void refreshSiblings();
    void lookUpSiblingsByName(const QString &startedFor, const QString &station);
    void finishSiblingLookup(const QString &startedFor, const QString &station,
                             const QList<StopSearchResult> &candidates);
    void announce();
    // A refresh or sibling lookup run from the event loop, as a separate step.
    void refreshLater();
    void refreshSiblingsLater();

    // Polling helpers.
    QString platformKey() const;
    void fetch(const std::shared_ptr<Flight> &flight);
    void finishFetch(const std::shared_ptr<Flight> &flight, VelboAPI::Outcome<DeparturesResponse> outcome);
    void applySuccess(const DeparturesResponse &response);
    void applyFailure(const VelboAPI::Error &error);
    void setDepartures(QList<Departure> departures);
    void watchNetwork();

    // Board helpers.
    const Formatters *boardFormatters() const;

    Client m_client;
    Clock *m_clock;
    Defaults m_defaults;
    std::unique_ptr<NetworkMonitor> m_networkMonitor;
    bool m_demoChristmas;

    QString m_stopID;
    QString m_stopName;
    std::optional<QString> m_platformCode;
    std::optional<QString> m_platformType;
    std::optional<QString> m_locality;
    std::optional<QString> m_stationID;
    QList<StopSearchResult> m_additional;
    int m_rowCount = defaultRowCount;
    QList<StopSearchResult> m_siblings;
    QList<StopSearchResult> m_history;
    QList<Departure> m_departures;
    std::vector<qint64> m_departureTimes; // m_departures' times in ms since the epoch, for the board
    std::optional<QString> m_lastError;
    std::optional<QTimeZone> m_timeZone;
    Defaults::TextDictionary m_savedZones;
    bool m_isActive = true;
    qint64 m_failures = 0;
    // The reason the last failure was logged for (VelboAPI::Error::reason).
    QString m_failureReason;
    QDateTime m_lastSuccess;
    std::optional<std::chrono::milliseconds> m_lastSuccessMonotonic;
    std::unique_ptr<Clock::Timer> m_timer;
    bool m_watchingNetwork = false;
    quint64 m_generation = 0;
    std::shared_ptr<Flight> m_inFlight;
    std::vector<std::shared_ptr<Flight>> m_flights; // running, the replaced ones included
    VelboAPI::Request m_siblingRequest;
    mutable std::unique_ptr<Formatters> m_formatters;
};
