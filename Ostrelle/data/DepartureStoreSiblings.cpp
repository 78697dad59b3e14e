// The lookup of the other platforms of the primary platform's station, for
// the switch-platform control.
#include "DepartureStore.h"

#include <QPointer>

#include <algorithm>

namespace {

constexpr qint64 searchLimit = 100;

bool hasOtherPlatform(const QList<StopSearchResult> &candidates, const QString &station, const QString &stopID)
{
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const StopSearchResult &p) { return p.stationId == station && p.id != stopID; });
}

} // namespace

// Each step fails silently: no record, no station, a failed nearby request or
// a failed search. The lookup is kept for the stop it started for rather than
// the selection generation: a toggle meanwhile changes the platforms on the
// board, not the station, and dropping the answer then would leave the
// switch-platform control without a target for the rest of the run.
void DepartureStore::refreshSiblings()
{
    const QString startedFor = m_stopID;
    const QPointer<DepartureStore> self(this);
    m_siblingRequest =
        m_client.stop(startedFor, [this, self, startedFor](VelboAPI::Outcome<std::optional<StopSearchResult>> outcome) {
            if (!self || !outcome || !outcome.value())
                return;
            const StopSearchResult &record = *outcome.value();
            const std::optional<QString> station = record.stationId ? record.stationId : m_stationID;
            if (!station)
                return;
            if (!record.lat || !record.lon) {
                lookUpSiblingsByName(startedFor, *station);
                return;
            }
            m_siblingRequest = m_client.nearbyPlatforms(
                *record.lat, *record.lon,
                [this, self, startedFor, station = *station](VelboAPI::Outcome<QList<StopSearchResult>> nearby) {
                    if (!self)
                        return;
                    const QList<StopSearchResult> candidates = nearby ? nearby.value() : QList<StopSearchResult>();
                    if (hasOtherPlatform(candidates, station, m_stopID))
                        finishSiblingLookup(startedFor, station, candidates);
                    else
                        lookUpSiblingsByName(startedFor, station);
                });
        });
}

void DepartureStore::lookUpSiblingsByName(const QString &startedFor, const QString &station)
{
    const QPointer<DepartureStore> self(this);
    m_siblingRequest = m_client.searchStops(
        m_stopName, searchLimit, std::nullopt,
        [this, self, startedFor, station](VelboAPI::Outcome<QList<StopSearchResult>> found) {
            if (self)
                finishSiblingLookup(startedFor, station, found ? found.value() : QList<StopSearchResult>());
        });
}

void DepartureStore::finishSiblingLookup(const QString &startedFor, const QString &station,
                                         const QList<StopSearchResult> &candidates)
{
    if (m_stopID != startedFor)
        return;
    m_stationID = station;
    QList<StopSearchResult> siblings;
    for (const StopSearchResult &candidate : candidates) {
        if (candidate.stationId == station && candidate.lines && !candidate.lines->isEmpty())
            siblings.append(candidate);
    }
    // Plain code-unit order, not numeric and not by locale; no code sorts first.
    std::stable_sort(siblings.begin(), siblings.end(), [](const StopSearchResult &a, const StopSearchResult &b) {
        return a.platformCode.value_or(QString()) < b.platformCode.value_or(QString());
    });
    m_siblings = std::move(siblings);
    announce();
}
