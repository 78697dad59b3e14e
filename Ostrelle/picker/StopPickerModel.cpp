/*
 * Decides which platforms the picker lists, which status line it shows and what it announces. Two
 * independent flows feed it: the query leads through a delay to a stop search, and the position
 * leads to a request for nearby platforms. Each flow has a generation number that grows whenever
 * its work is replaced or stopped, and an answer carrying an older number is ignored. shown() and
 * status() work out the view from the stored state, and listChanged and statusChanged tell the
 * view to read them again. Nearby loading starts with appear() and both flows stop in disappear().
 */
#include "StopPickerModel.h"

#include "L.h"
#include "PickerTexts.h"
#include "UiLog.h"

#include <QLocale>

namespace {

// Platforms without lines are never listed.
QList<StopSearchResult> withLines(const QList<StopSearchResult> &platforms)
{
    QList<StopSearchResult> kept;
    kept.reserve(platforms.size());
    for (const StopSearchResult &platform : platforms)
        if (platform.lines && !platform.lines->isEmpty())
            kept.append(platform);
    return kept;
}

// The shortest digits that read back as the same double, so different positions do not share a
// key.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::unique_ptr<LocationProvider> makeLocation(const QString &desktopEntryId)
{
    LocationProvider::Setup setup;
    setup.desktopEntryId = desktopEntryId;
    return std::make_unique<LocationProvider>(std::move(setup));
}

} // namespace

// Connects the location provider and the mode but requests nothing yet; that waits for appear().
StopPickerModel::StopPickerModel(StopPickerInputs inputs, Services services, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_location(services.location ? std::move(services.location) : makeLocation(services.desktopEntryId))
    , m_service(std::move(services.service))
    , m_announce(std::move(services.announce))
{
    // Without a mode from outside the model makes its own, as the connection below needs an
    // object.
    if (!m_inputs.mode)
        m_inputs.mode = std::make_shared<StopPickerMode>();
    // The mode does not alter the list itself, but the rows have to be drawn anew.
    connect(m_inputs.mode.get(), &StopPickerMode::selectsManyChanged, this, &StopPickerModel::listChanged);
    connect(m_location.get(), &LocationProvider::unavailableChanged, this, [this](bool unavailable) {
        if (m_appeared)
            maybeShowHistory(unavailable);
        Q_EMIT statusChanged();
    });
    connect(m_location.get(), &LocationProvider::needsPermissionChanged, this, &StopPickerModel::statusChanged);
    // The key comparison skips a report of the position already loaded or being loaded. Before
    // appear() only the status is passed on.
    connect(m_location.get(), &LocationProvider::coordinateChanged, this, [this] {
        if (m_appeared && nearbyKey() != m_nearbyTaskKey)
            startNearby();
        Q_EMIT statusChanged();
    });
}

StopPickerModel::~StopPickerModel() = default;

// A second call without disappear() in between does nothing.
void StopPickerModel::appear()
{
    if (m_appeared)
        return;
    // Set before the request, so that a location change reported during it already passes the
    // m_appeared checks.
    m_appeared = true;
    if (m_inputs.asksForLocationOnAppear || !m_location->needsPermission())
        m_location->request();
    // A provider that was unavailable before this point may send no further change, so the switch
    // to the history is checked here as well.
    if (m_inputs.showsHistory && m_location->unavailable() && !m_inputs.history.isEmpty())
        setTab(Tab::history);
    startLocationWait();
    startNearby();
}

// Abandons both requests and raises both generations, so an answer already on its way is dropped
// too. The lists stay as they are. The cleared key matches no real one, since nearbyKey() always
// contains a "#".
void StopPickerModel::disappear()
{
    m_appeared = false;
    m_searchDelay.reset();
    m_searchRequest.abandon();
    ++m_searchGeneration;
    m_locationWait.reset();
    m_nearbyRequest.abandon();
    ++m_nearbyGeneration;
    m_nearbyTaskKey.clear();
}

// --- search

void StopPickerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    // Must be read before the query and its length change, to tell below whether the list switched
    // between search results and the current tab.
    const bool wasSearching = isSearching();
    m_query = query;
    m_trimmedLength = PickerTexts::characterCount(PickerTexts::trimmed(query));
    Q_EMIT queryChanged(m_query);
    startSearch();
    // While the search merely goes on with other text, the earlier results stay listed until the
    // new answer arrives; only entering or leaving the search changes the list at once.
    if (wasSearching != isSearching()) {
        clearLostHighlight();
        Q_EMIT listChanged();
    }
    Q_EMIT statusChanged();
}

void StopPickerModel::startSearch()
{
    // Whatever ran for the earlier text ends here, answer and all.
    m_searchDelay.reset();
    m_searchRequest.abandon();
    ++m_searchGeneration;

    if (!isSearching()) {
        if (!m_results.isEmpty())
            m_results.clear();
        m_failed = false;
        // Too short to search: nothing is loading any more (said to no one,
        // as only a search long enough is announced).
        setLoading(false);
        return;
    }
    // Loading begins with the delay, not with the request, so "No platforms found." does not flash
    // up while the user is typing.
    setLoading(true);
    // Each change of the query starts the delay afresh, so a quick run of keys leads to one
    // request.
    m_searchDelay = m_clock.singleShot(searchDelay, [this] { sendSearch(); });
}

void StopPickerModel::sendSearch()
{
    const quint64 generation = m_searchGeneration;
    // The answer may come after the model is gone; the guarded pointer is then null and the answer
    // is dropped.
    const QPointer<StopPickerModel> self(this);
    m_searchRequest = m_service.searchStops(PickerTexts::trimmed(m_query), mostResults, searchOrigin(),
                                            [self, generation](auto outcome) {
                                                if (self)
                                                    self->searchEnded(std::move(outcome), generation);
                                            });
}

void StopPickerModel::searchEnded(VelboAPI::Outcome<QList<StopSearchResult>> outcome, quint64 generation)
{
    // Only the current search owns the loading state; an outdated answer
    // changes nothing.
    if (generation != m_searchGeneration)
        return;
    // A failure leaves m_results untouched; m_failed takes precedence over them in status() and in
    // the announcement.
    if (outcome.ok()) {
        m_results = withLines(outcome.value());
        m_failed = false;
    } else {
        qCInfo(lcPicker) << "search failed:" << outcome.error().description;
        m_failed = true;
    }
    clearLostHighlight();
    Q_EMIT listChanged();
    // Comes after the results and m_failed are stored, because ending the loading announces them.
    setLoading(false);
    Q_EMIT statusChanged();
}

// The current position comes first, then the first history entry with both coordinates: an entry
// with only a latitude is passed over. With neither, the search has no origin.
std::optional<std::pair<double, double>> StopPickerModel::searchOrigin() const
{
    if (const auto here = m_location->coordinate())
        return std::pair{here->latitude, here->longitude};
    for (const StopSearchResult &entry : m_inputs.history)
        if (entry.lat && entry.lon)
            return std::pair{*entry.lat, *entry.lon};
    return std::nullopt;
}

// Speaks the outcome when loading ends, and only while a search is on. Setting the same value
// again is silent, so one search is not announced twice.
void StopPickerModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    if (loading || !isSearching())
        return;
    // Failure is tested first, since results of an earlier search may still be stored.
    if (m_failed)
        announce(L::pick(QStringLiteral("Nepodařilo se spojit se službou Velbo."),
                         QStringLiteral("Could not reach the Velbo API.")));
    else if (!m_results.isEmpty())
        announce(PickerTexts::countPhrase(m_results.size()));
    else
        announce(L::pick(QStringLiteral("Žádná nástupiště nenalezena."), QStringLiteral("No platforms found.")));
}

// --- the position and the platforms near it

int StopPickerModel::locationPatience()
{
    // Seconds. The environment variable shortens the wait from 10 to 1.
    return qEnvironmentVariable("VELBO_NEARBY_TEST") == QLatin1String("nolocation") ? 1 : 10;
}

// Starts the wait afresh and takes back an earlier timeout, so the retry line gives way to the
// waiting one.
void StopPickerModel::startLocationWait()
{
    m_locationTimedOut = false;
    // Running out of time only changes the status text. The request is not cancelled, and a
    // position that comes later is still used.
    m_locationWait = m_clock.singleShot(std::chrono::seconds(locationPatience()), [this] {
        if (!m_location->coordinate()) {
            m_locationTimedOut = true;
            Q_EMIT statusChanged();
        }
    });
    Q_EMIT statusChanged();
}

// Names one load by place and attempt: latitude 50.1, longitude 14.4 and attempt 2 give
// "50.1,14.4#2", and no position gives "none#2".
QString StopPickerModel::nearbyKey() const
{
    const auto here = m_location->coordinate();
    const QString place =
        here ? shortest(here->latitude) + QLatin1Char(',') + shortest(here->longitude) : QStringLiteral("none");
    return place + QLatin1Char('#') + QString::number(m_nearbyAttempt);
}

// Replaces the running request. The key is recorded and the generation raised even without a
// position, so older answers are void and the first coordinate, having another key, starts the
// load.
void StopPickerModel::startNearby()
{
    m_nearbyTaskKey = nearbyKey();
    m_nearbyRequest.abandon();
    const quint64 generation = ++m_nearbyGeneration;
    const auto here = m_location->coordinate();
    if (!here)
        return;
    // The platforms found earlier stay in m_nearby during a reload and remain listed.
    setNearbyState(NearbyState::waiting);
    const QPointer<StopPickerModel> self(this);
    m_nearbyRequest = m_service.nearbyPlatforms(here->latitude, here->longitude, [self, generation](auto outcome) {
        if (self)
            self->nearbyEnded(std::move(outcome), generation);
    });
}

// The list is stored before the state becomes loaded, because that change announces the count.
// listChanged is sent only when the nearby list is the one on view. A failure keeps the platforms
// from an earlier load.
void StopPickerModel::nearbyEnded(VelboAPI::Outcome<QList<StopSearchResult>> outcome, quint64 generation)
{
    if (generation != m_nearbyGeneration)
        return;
    if (outcome.ok()) {
        m_nearby = withLines(outcome.value());
        if (!isSearching() && m_tab == Tab::nearby) {
            clearLostHighlight();
            Q_EMIT listChanged();
        }
        setNearbyState(NearbyState::loaded);
    } else {
        setNearbyState(NearbyState::failed);
    }
}

// The status signal goes out for each real change, but speech only when the nearby list is on
// view, so it does not interrupt a search or the history. Waiting is not spoken.
void StopPickerModel::setNearbyState(NearbyState state)
{
    if (state == m_nearbyState)
        return;
    m_nearbyState = state;
    Q_EMIT statusChanged();
    if (isSearching() || m_tab != Tab::nearby)
        return;
    if (state == NearbyState::loaded)
        announce(m_nearby.isEmpty() ? L::pick(QStringLiteral("Poblíž nejsou žádná nástupiště."),
                                              QStringLiteral("No nearby platforms."))
                                    : PickerTexts::countPhrase(m_nearby.size()));
    else if (state == NearbyState::failed)
        announce(L::pick(QStringLiteral("Nástupiště poblíž se nepodařilo načíst."),
                         QStringLiteral("Couldn't load nearby platforms.")));
}

// Leaves the tab alone once nearby platforms are listed, and does not switch to an empty history.
void StopPickerModel::maybeShowHistory(bool unavailable)
{
    if (m_inputs.showsHistory && unavailable && m_nearby.isEmpty() && !m_inputs.history.isEmpty())
        setTab(Tab::history);
}

void StopPickerModel::useMyLocation()
{
    m_location->request();
}

void StopPickerModel::retryLocation()
{
    m_location->request();
    ++m_locationAttempt;
    startLocationWait();
}

// The raised attempt becomes part of the recorded key, and the load runs again for the same
// position.
void StopPickerModel::retryNearby()
{
    ++m_nearbyAttempt;
    startNearby();
}

// --- what the view shows

void StopPickerModel::setTab(Tab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    // During a search the tab is only remembered: the results stay listed, and the chosen tab
    // shows when the search ends.
    if (!isSearching()) {
        clearLostHighlight();
        Q_EMIT listChanged();
    }
    Q_EMIT statusChanged();
}

// Returns a reference to a member list, whose contents change with the next answer; copy it to
// keep it longer.
const QList<StopSearchResult> &StopPickerModel::shown() const
{
    if (isSearching())
        return m_results;
    return m_tab == Tab::history ? m_inputs.history : m_nearby;
}

// The order of the checks is the order of precedence: failed search, running search, then the
// current tab.
PickerStatus StopPickerModel::status() const
{
    using Body = PickerStatus::Body;
    // startSearch() resets the flag once the query is too short, so the error does not linger over
    // the tabs.
    if (m_failed)
        return {PickerStatus::Header::none, Body::text,
                L::pick(QStringLiteral("Nepodařilo se spojit se službou Velbo."),
                        QStringLiteral("Could not reach the Velbo API."))};
    if (isSearching()) {
        // Results hide the "Searching…" line even while a newer search is loading.
        if (!m_results.isEmpty())
            return {};
        if (m_isLoading)
            return {PickerStatus::Header::none, Body::text,
                    L::pick(QStringLiteral("Hledám…"), QStringLiteral("Searching…"))};
        return {PickerStatus::Header::none, Body::text,
                L::pick(QStringLiteral("Žádná nástupiště nenalezena."), QStringLiteral("No platforms found."))};
    }

    PickerStatus status;
    status.header = m_inputs.showsHistory ? PickerStatus::Header::chips : PickerStatus::Header::title;
    if (m_tab == Tab::nearby && m_nearby.isEmpty()) {
        if (m_location->needsPermission() && !m_inputs.asksForLocationOnAppear) {
            status.body = Body::locationPrompt;
            status.text = L::pick(QStringLiteral("Podívejte se na nástupiště kolem sebe, nebo zastávku vyhledejte."),
                                  QStringLiteral("See the platforms around you, or search for a stop."));
        } else {
            // Only the body and text are taken over; the header in this value is a filler and
            // would hide the chips or title.
            const PickerStatus line = nearbyStatus();
            status.body = line.body;
            status.text = line.text;
        }
    } else if (m_tab == Tab::history && m_inputs.history.isEmpty()) {
        status.body = Body::text;
        status.text = L::pick(QStringLiteral("Tady se objeví nástupiště, která vyberete."),
                              QStringLiteral("Platforms you pick will be listed here."));
    }
    return status;
}

// Called only while m_nearby is empty, which is why the loaded state means that nothing was found.
// A switched-off location outranks the timeout, and the timeout counts only while there is still
// no position.
PickerStatus StopPickerModel::nearbyStatus() const
{
    using Body = PickerStatus::Body;
    const auto line = [](Body body, const QString &czech, const QString &english) {
        return PickerStatus{PickerStatus::Header::none, body, L::pick(czech, english)};
    };
    if (m_location->unavailable())
        return line(Body::text, QStringLiteral("Zapněte polohu a uvidíte nástupiště poblíž."),
                    QStringLiteral("Turn on location to see platforms near you."));
    if (!m_location->coordinate() && m_locationTimedOut)
        return line(Body::retryLocation, QStringLiteral("Polohu se nepodařilo zjistit. Zkuste zastávku vyhledat."),
                    QStringLiteral("Couldn't find your location. Search for a stop instead."));
    switch (m_nearbyState) {
    case NearbyState::waiting:
        return line(Body::text, QStringLiteral("Hledám nástupiště poblíž…"),
                    QStringLiteral("Finding platforms near you…"));
    case NearbyState::loaded:
        return line(Body::text, QStringLiteral("Poblíž nejsou žádná nástupiště. Zkuste zastávku vyhledat."),
                    QStringLiteral("No nearby platforms. Search for a stop instead."));
    case NearbyState::failed:
        return line(Body::retryNearby, QStringLiteral("Nástupiště poblíž se nepodařilo načíst."),
                    QStringLiteral("Couldn't load nearby platforms."));
    }
    return {};
}

// The callback is optional; without one the model works the same but says nothing.
void StopPickerModel::announce(const QString &text) const
{
    if (m_announce && !text.isEmpty())
        m_announce(text);
}
