// The store's state, its settings and the selection operations.
#include "DepartureStore.h"

#include "DataLog.h"
#include "DepartureStoreFormatters.h"
#include "Settings.h"

#include <algorithm>
#include <cmath>

namespace {

// Lets zone() answer for stops with this prefix before any zone has been saved for them.
const QString czechStopPrefix = QStringLiteral("cz_");
const QByteArray czechZone = QByteArrayLiteral("Europe/Prague");

// The first `limit` platforms of the list stored under `key`: the file may
// hold more than the store ever writes.
QList<StopSearchResult> storedList(const Defaults &defaults, const Settings::Key<QByteArray> &key, qsizetype limit)
{
    const auto data = key.read(defaults);
    if (!data)
        return {};
    auto decoded = StopSearchResult::fromStoredList(*data);
    if (!decoded) {
        // Left stored as it is until the next write of the key.
        qCInfo(lcStore) << "ignoring unreadable" << key.name;
        return {};
    }
    QList<StopSearchResult> platforms = std::move(decoded).value();
    // The front of the list is kept, which for the history means the newest entries, as remember()
    // puts them there.
    if (platforms.size() > limit)
        platforms.resize(limit);
    return platforms;
}

QStringList idsOf(const QList<StopSearchResult> &platforms)
{
    QStringList ids;
    ids.reserve(platforms.size());
    for (const StopSearchResult &platform : platforms)
        ids.append(platform.id);
    return ids;
}

// JSON has no form for a coordinate that is not finite.
bool isEncodable(const QList<StopSearchResult> &platforms)
{
    return std::all_of(platforms.begin(), platforms.end(), [](const StopSearchResult &p) {
        return (!p.lat || std::isfinite(*p.lat)) && (!p.lon || std::isfinite(*p.lon));
    });
}

// Removing the key for an absent value matters: a platform code left over from the former stop
// would otherwise be read back beside the new stop ID.
void storeOptionalText(Defaults &defaults, const Settings::Key<QString> &key, const std::optional<QString> &value)
{
    if (value)
        key.write(defaults, *value);
    else
        key.remove(defaults);
}

// Works on its own copy, so the caller's platform keeps its distance.
StopSearchResult withoutDistance(StopSearchResult platform)
{
    platform.distanceMeters.reset();
    return platform;
}

} // namespace

const QString DepartureStore::defaultStopID = Settings::stopID.fallbackValue();
const QString DepartureStore::defaultStopName = Settings::stopName.fallbackValue();

DepartureStore::Client DepartureStore::Client::live(VelboAPI::Setup setup)
{
    // The four operations share one constant setup, which lives as long as any copy of one of
    // these functions.
    const auto shared = std::make_shared<const VelboAPI::Setup>(std::move(setup));
    // The functions are matched to the fields of Client by position, so their order must follow
    // the declaration.
    return Client{
        [shared](const QStringList &stopIDs, VelboAPI::Callback<DeparturesResponse> done) {
            return VelboAPI::departures(*shared, stopIDs, std::move(done));
        },
        [shared](const QString &id, VelboAPI::Callback<std::optional<StopSearchResult>> done) {
            return VelboAPI::stop(*shared, id, std::move(done));
        },
        [shared](const QString &query, qint64 limit, std::optional<std::pair<double, double>> near,
                 VelboAPI::Callback<QList<StopSearchResult>> done) {
            return VelboAPI::searchStops(*shared, query, limit, near, std::move(done));
        },
        [shared](double latitude, double longitude, VelboAPI::Callback<QList<StopSearchResult>> done) {
            return VelboAPI::nearbyPlatforms(*shared, latitude, longitude, std::move(done));
        },
    };
}

DepartureStore::DepartureStore(QObject *parent)
    : DepartureStore(Services(), parent)
{
}

DepartureStore::DepartureStore(Services services, QObject *parent)
    : QObject(parent)
    , m_client(services.client ? std::move(*services.client) : Client::live())
    , m_clock(services.clock ? services.clock : &Clock::system())
    , m_defaults(services.defaults ? std::move(*services.defaults) : Defaults::standard())
    , m_networkMonitor(services.network ? std::move(services.network) : NetworkMonitor::system())
    , m_demoChristmas(services.demoChristmas)
    , m_lastSuccess(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())
{
    m_additional = storedList(m_defaults, Settings::additionalPlatforms, additionalLimit);
    m_rowCount = int(Settings::boardRows.value(m_defaults));
    m_history = storedList(m_defaults, Settings::history, historyLimit);
    // zone() looks here first, so the saved zones must be loaded before m_timeZone is worked out
    // at the end.
    m_savedZones = Settings::timeZones.value(m_defaults);

    const std::optional<QString> storedStopID = Settings::stopID.read(m_defaults);
    m_stopID = storedStopID.value_or(defaultStopID);
    m_stopName = Settings::stopName.value(m_defaults);
    // The fallback code and locality describe the default stop. They apply only when no stop ID is
    // stored; with a stored ID, a missing code stays missing.
    m_platformCode =
        storedStopID ? Settings::platformCode.read(m_defaults) : std::optional(Settings::platformCode.fallbackValue());
    m_platformType = Settings::platformType.read(m_defaults);
    m_locality = storedStopID ? Settings::locality.read(m_defaults) : std::optional(Settings::locality.fallbackValue());

    // The values under the two former keys are dropped, not carried over.
    for (const auto &former : {Settings::formerTimeZone, Settings::formerTimeZoneStopID}) {
        if (former.isStored(m_defaults))
            former.remove(m_defaults);
    }
    m_timeZone = zone(m_stopID);
}

// Defined here because the header only declares Formatters, and deleting one through its
// unique_ptr needs the full type.
DepartureStore::~DepartureStore() = default;

QStringList DepartureStore::platformIDs() const
{
    QStringList ids{m_stopID};
    ids.append(idsOf(m_additional));
    return ids;
}

void DepartureStore::select(const StopSearchResult &platform, const QList<StopSearchResult> &keeping)
{
    // Taken before anything is changed. The lists are compared by ID and in order, so the same
    // platforms in another order count as a change.
    const bool unchanged = platform.id == m_stopID && idsOf(keeping) == idsOf(m_additional);

    m_additional.clear();
    for (const StopSearchResult &kept : keeping) {
        // The board takes four platforms at most, however long the list.
        if (kept.id != platform.id && m_additional.size() < additionalLimit)
            m_additional.append(kept);
    }
    saveAdditional();

    m_stopID = platform.id;
    m_stopName = platform.displayName;
    m_platformCode = platform.platformCode;
    m_platformType = platform.platformType;
    m_locality = platform.locality;
    remember(platform);
    // Has to be compared before m_stationID is overwritten. Moving to another platform of the same
    // station keeps the siblings and so spares the lookup at the end.
    if (platform.stationId != m_stationID)
        m_siblings.clear();
    m_stationID = platform.stationId;

    Settings::stopID.write(m_defaults, m_stopID);
    Settings::stopName.write(m_defaults, m_stopName);
    storeOptionalText(m_defaults, Settings::platformCode, m_platformCode);
    storeOptionalText(m_defaults, Settings::platformType, m_platformType);
    storeOptionalText(m_defaults, Settings::locality, m_locality);

    // Selecting the same set again leaves the departures on the board. A new set empties it and
    // raises the generation, so that the next refresh does not join a fetch started for the old
    // selection.
    if (!unchanged) {
        m_timeZone = zone(m_stopID);
        setDepartures({});
        ++m_generation;
    }
    // Listeners see the new selection at once, while the refresh waits in the event loop until
    // this call has returned.
    announce();
    refreshLater();
    if (m_siblings.isEmpty())
        refreshSiblingsLater();
}

void DepartureStore::toggle(const StopSearchResult &platform)
{
    if (platform.id == m_stopID) {
        // A primary platform on its own cannot be toggled off, since the board needs one.
        if (m_additional.isEmpty())
            return;
        // The copy and the new list are needed because select() clears m_additional while it
        // works. With A as primary and B, C as additional, toggling A makes B the primary and
        // leaves C.
        const StopSearchResult first = m_additional.first();
        select(first, m_additional.mid(1));
        return;
    }
    const auto sameID = [&platform](const StopSearchResult &p) { return p.id == platform.id; };
    if (std::any_of(m_additional.begin(), m_additional.end(), sameID)) {
        m_additional.removeIf(sameID);
    } else {
        // platformIDs() counts the primary too, so with a limit of 3 additional platforms a size
        // of 4 means full, while 3 still leaves room for one.
        if (platformIDs().size() > additionalLimit)
            return;
        m_additional.append(withoutDistance(platform));
        remember(platform);
    }
    saveAdditional();
    // The departures on hand stay, unlike after a changed select(); only the generation moves on,
    // which keeps the refresh from joining a fetch for the former set.
    ++m_generation;
    announce();
    refreshLater();
}

void DepartureStore::setRowCount(int rows)
{
    const int clamped = int(Settings::boardRows.clamped(rows));
    const bool changed = clamped != m_rowCount;
    m_rowCount = clamped;
    Settings::boardRows.write(m_defaults, clamped);
    if (changed)
        announce();
}

std::optional<StopSearchResult> DepartureStore::nextSibling() const
{
    // Switching applies to a board of one platform whose station has at least one other to go to.
    if (m_siblings.size() < 2 || !m_additional.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < m_siblings.size(); ++i) {
        // The remainder wraps round the end: of three siblings, the one at index 2 leads to (2 +
        // 1) % 3 = 0, the first.
        if (m_siblings[i].id == m_stopID)
            return m_siblings[(i + 1) % m_siblings.size()];
    }
    // The primary is not among the siblings, so the round starts at the first.
    return m_siblings.first();
}

std::optional<QString> DepartureStore::towards() const
{
    if (!m_additional.isEmpty())
        return std::nullopt;
    const auto isPrimary = [this](const StopSearchResult &p) { return p.id == m_stopID; };
    // Points into m_history or m_siblings, so neither list may change before the last use below.
    const StopSearchResult *record = nullptr;
    // The history wins: the siblings are searched only when it has no record of the primary, not
    // when its record lacks next stops.
    if (auto it = std::find_if(m_history.begin(), m_history.end(), isPrimary); it != m_history.end())
        record = &*it;
    else if (auto sibling = std::find_if(m_siblings.begin(), m_siblings.end(), isPrimary); sibling != m_siblings.end())
        record = &*sibling;
    if (!record || !record->nextStops || record->nextStops->isEmpty())
        return std::nullopt;
    return record->nextStops->first().displayName;
}

void DepartureStore::remember(const StopSearchResult &platform)
{
    // Removing the old entry first moves a known platform to the front instead of listing it
    // twice: A, B, C becomes C, A, B when C is remembered. A thirteenth platform pushes out the
    // oldest.
    m_history.removeIf([&platform](const StopSearchResult &p) { return p.id == platform.id; });
    m_history.prepend(withoutDistance(platform));
    if (m_history.size() > historyLimit)
        m_history.resize(historyLimit);
    storeList(Settings::history, m_history);
}

void DepartureStore::saveAdditional()
{
    storeList(Settings::additionalPlatforms, m_additional);
}

void DepartureStore::storeList(const Settings::Key<QByteArray> &key, const QList<StopSearchResult> &platforms)
{
    // Rather no value than an old one that no longer matches the store.
    if (isEncodable(platforms))
        key.write(m_defaults, StopSearchResult::storedList(platforms));
    else
        key.remove(m_defaults);
}

std::optional<QTimeZone> DepartureStore::zone(const QString &stopID) const
{
    const auto saved = m_savedZones.constFind(stopID);
    if (saved != m_savedZones.constEnd()) {
        const QByteArray id = saved->toUtf8();
        // A saved zone that this system does not know is passed over, and the prefix rule below
        // still gets its turn.
        if (QTimeZone::isTimeZoneIdAvailable(id))
            return QTimeZone(id);
    }
    if (stopID.startsWith(czechStopPrefix) && QTimeZone::isTimeZoneIdAvailable(czechZone))
        return QTimeZone(czechZone);
    return std::nullopt;
}

void DepartureStore::saveZone(const QString &zoneID, const QString &stopID)
{
    // The changes are made on a copy so that the result can be compared with what is already
    // saved.
    Defaults::TextDictionary zones = m_savedZones;
    zones.insert(stopID, zoneID);
    const QStringList kept = idsOf(m_history);
    // Drops the zones of stops that have left the history, which bounds the dictionary at 13
    // entries: 12 from the history and this stop, kept even if it is not in there.
    zones.removeIf([&](const auto &entry) { return entry.key() != stopID && !kept.contains(entry.key()); });
    // Every successful poll reports the zone again; the file is written only
    // when the dictionary changes.
    if (zones == m_savedZones)
        return;
    m_savedZones = std::move(zones);
    Settings::timeZones.write(m_defaults, m_savedZones);
}

bool DepartureStore::zoneBelongsToPrimary() const
{
    // A departures answer for several stops does not say which stop a zone
    // came from; it is the primary's only when every platform shares its station.
    if (m_additional.isEmpty())
        return true;
    // The primary's station must be known, because two absent IDs compare equal and would pass for
    // a shared station.
    return m_stationID && std::all_of(m_additional.begin(), m_additional.end(), [this](const StopSearchResult &p) {
               return p.stationId == m_stationID;
           });
}

void DepartureStore::announce()
{
    Q_EMIT changed();
}

void DepartureStore::refreshLater()
{
    // Queued with the store as its context, so Qt discards the call if the store is destroyed
    // before it runs.
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

void DepartureStore::refreshSiblingsLater()
{
    // select() posts this after the refresh, and the event loop runs the two in that order.
    QMetaObject::invokeMethod(
        this, [this] { refreshSiblings(); }, Qt::QueuedConnection);
}
