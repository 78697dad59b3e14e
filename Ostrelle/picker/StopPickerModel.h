#pragma once

#include "Clock.h"
#include "LocationProvider.h"
#include "StopPickerMode.h"
#include "StopSearchResult.h"
#include "VelboAPI.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What the picker is built with: the builder's values, in their order.
struct StopPickerInputs
{
    QStringList currentIDs; // on the board when the picker was built
    QList<StopSearchResult> history;
    QSize size{420, 440};
    bool asksForLocationOnAppear = true;
    bool clearList = false;
    bool showsHistory = true;
    std::function<void(const StopSearchResult &)> onPick;
    std::function<void()> onClose;                          // Escape; none does nothing
    std::function<void(const StopSearchResult &)> onToggle; // none: the picker never toggles
    std::shared_ptr<StopPickerMode> mode;                   // a new one (off) when none
    int limit = 4;
    // The board's platforms as they are now. Toggles decide against it, so a
    // board changed elsewhere since the picker opened is not toggled back.
    std::function<QStringList()> boardPlatforms;
};

// The picker's status area, as the view draws it.
struct PickerStatus
{
    enum class Header { none, chips, title };
    enum class Body {
        none,
        text,           // a line in the secondary colour
        locationPrompt, // text and the "Use My Location" button
        retryLocation,  // text and "Try Again": ask for the position again
        retryNearby,    // text and "Try Again": ask for the nearby platforms again
    };

    Header header = Header::none;
    Body body = Body::none;
    QString text;

    bool operator==(const PickerStatus &) const = default;
};

// What the picker asks the departures service; the client's, with the
// default set-up, by default.
struct StopPickerService
{
    using Done = VelboAPI::Callback<QList<StopSearchResult>>;
    std::function<VelboAPI::Request(const QString &query, qint64 limit, std::optional<std::pair<double, double>> near,
                                    Done done)>
        searchStops = [](const QString &query, qint64 limit, std::optional<std::pair<double, double>> near, Done done) {
            return VelboAPI::searchStops({}, query, limit, near, std::move(done));
        };
    std::function<VelboAPI::Request(double latitude, double longitude, Done done)> nearbyPlatforms =
        [](double latitude, double longitude, Done done) {
            return VelboAPI::nearbyPlatforms({}, latitude, longitude, std::move(done));
        };
};

// The stop picker's state and behaviour without widgets: search as the user
// types, the platforms near the user, the history, keys, picks, toggles and
// what is announced. The view draws it and forwards the user's actions.
// Main thread only.
class StopPickerModel : public QObject
{
    Q_OBJECT

public:
    enum class Tab { nearby, history };
    enum class NearbyState { waiting, loaded, failed };
    enum class Key { up, down, enter };

    static constexpr qsizetype shortestSearch = 2;
    static constexpr qint64 mostResults = 40;
    static constexpr std::chrono::milliseconds searchDelay{300};

    struct Services
    {
        Clock *clock = nullptr;                     // the system's when null; outlives the model
        std::unique_ptr<LocationProvider> location; // the desktop's when null
        QString desktopEntryId;                     // the desktop's source asks by it; empty in a bare build
        StopPickerService service;
        std::function<void(const QString &)> announce; // nothing when empty
    };

    StopPickerModel(StopPickerInputs inputs, Services services, QObject *parent = nullptr);
    ~StopPickerModel() override;

    const StopPickerInputs &inputs() const { return m_inputs; }
    StopPickerMode &mode() const { return *m_inputs.mode; }
    LocationProvider &location() const { return *m_location; }

    // The view came on screen: ask for the position, start the waits.
    void appear();
    // The view went away: every request and wait ends.
    void disappear();

    // The search field.
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    bool showsClearButton() const { return !m_query.isEmpty(); }
    // The trimmed query is long enough to search.
    bool isSearching() const { return m_trimmedLength >= shortestSearch; }

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);

    // What the list shows: the results while searching, else the tab's list.
    const QList<StopSearchResult> &shown() const;
    PickerStatus status() const;
    // The line under the Near You switch while its list is empty.
    PickerStatus nearbyStatus() const;

    const QList<StopSearchResult> &results() const { return m_results; }
    const QList<StopSearchResult> &nearby() const { return m_nearby; }
    bool isLoading() const { return m_isLoading; }
    bool failed() const { return m_failed; }
    // Where a search is made from: the user's position, else the newest
    // history entry that has one.
    std::optional<std::pair<double, double>> searchOrigin() const;

    // Whole seconds the picker waits for the position.
    static int locationPatience();

    // The status area's buttons.
    void useMyLocation();
    void retryLocation();
    void retryNearby();

    // Choosing.
    QStringList chosenIDs() const;
    bool isChosen(const StopSearchResult &platform) const;
    bool showsRings() const;
    bool ringEnabled(const StopSearchResult &platform) const;
    // A click on a row; `commandHeld` is the toggle modifier at that moment.
    void rowClicked(const StopSearchResult &platform, bool commandHeld);
    void pick(const StopSearchResult &platform);
    void toggle(const StopSearchResult &platform);

    // The keyboard: true when the key was used.
    bool handle(Key key);
    // Escape.
    void close();
    const std::optional<QString> &highlightedID() const { return m_highlightedID; }

Q_SIGNALS:
    // The shown list, the chosen platforms or the mode changed.
    void listChanged();
    void statusChanged();
    void queryChanged(const QString &query);
    void highlightChanged(const std::optional<QString> &id);

private:
    void startSearch();
    void sendSearch();
    void searchEnded(VelboAPI::Outcome<QList<StopSearchResult>> outcome, quint64 generation);
    void startLocationWait();
    void startNearby();
    void nearbyEnded(VelboAPI::Outcome<QList<StopSearchResult>> outcome, quint64 generation);
    QString nearbyKey() const;
    void maybeShowHistory(bool unavailable);

    void setLoading(bool loading);
    void setNearbyState(NearbyState state);
    void setHighlight(std::optional<QString> id);
    void clearLostHighlight();
    void announce(const QString &text) const;

    StopPickerInputs m_inputs;
    Clock &m_clock;
    std::unique_ptr<LocationProvider> m_location;
    StopPickerService m_service;
    std::function<void(const QString &)> m_announce;

    bool m_appeared = false;
    Tab m_tab = Tab::nearby;
    QString m_query;
    qsizetype m_trimmedLength = 0;
    QList<StopSearchResult> m_results;
    bool m_isLoading = false;
    bool m_failed = false;
    QList<StopSearchResult> m_nearby;
    NearbyState m_nearbyState = NearbyState::waiting;
    int m_nearbyAttempt = 0;
    bool m_locationTimedOut = false;
    int m_locationAttempt = 0;
    std::optional<QString> m_highlightedID;
    std::optional<QStringList> m_pickedIDs;

    // The running tasks: dropping a handle cancels it, and a generation
    // that moved on drops an answer already on its way.
    std::unique_ptr<Clock::Timer> m_searchDelay;
    VelboAPI::Request m_searchRequest;
    quint64 m_searchGeneration = 0;
    std::unique_ptr<Clock::Timer> m_locationWait;
    VelboAPI::Request m_nearbyRequest;
    quint64 m_nearbyGeneration = 0;
    QString m_nearbyTaskKey;
};
