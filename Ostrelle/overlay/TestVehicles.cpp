/*
 * Builds spawn requests for vehicles that are sent on demand and hands them to VehicleRuns, which
 * has them drawn and put on stage later. The parade index and the last early family live on
 * between calls, so repeated calls vary the vehicles. A tram that is to back out needs a second
 * step: planSendBack reads its arrival from the motion, so it has to be called after the run was
 * added there, not right after the request.
 */
#include "TestVehicles.h"

#include "DepartureStore.h"
#include "RunPlan.h"
#include "VehicleRuns.h"

#include <QRandomGenerator>
#include <QUuid>

namespace {

// The test tram's departure: it arrives after the approach and stands the
// usual dwell, or a minute when it is to be sent back.
constexpr double standSeconds = 7;
constexpr double standBeforeSendBack = 60;
const QString worksTramName = QStringLiteral("Mazačka");
const QString worksTramFleet = QStringLiteral("5572");

// The prefix tells test and early vehicles apart, and the UUID keeps each id unique, which matters
// because runs and their motion are matched by id.
QString newID(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

TestVehicles::TestVehicles(VehicleRuns &runs, DepartureStore &store, Clock &clock)
    : m_runs(runs)
    , m_store(store)
    , m_clock(clock)
{
}

TestVehicles::~TestVehicles() = default;

const QStringList &TestVehicles::parade()
{
    return RunPlan::parade();
}

bool TestVehicles::isChristmasSeason(const QDateTime &now)
{
    return RunPlan::isChristmasSeason(now.toLocalTime().date());
}

void TestVehicles::spawnTestTram(bool backsOut, const std::optional<QString> &family,
                                 const std::optional<VehicleTheme> &theme, const std::optional<QDateTime> &due)
{
    // A vehicle refused for a full queue moves the rotation on no further.
    if (!m_runs.showsVehicles() || !m_runs.hasRoomToWait())
        return;
    // The cap at the present keeps handedOutAt out of the future; an earlier due moment is taken
    // as it is, so the run is added as of then.
    const QDateTime now = due ? std::min(*due, m_clock.now()) : m_clock.now();
    std::optional<Departure> model;
    for (const Departure &d : m_store.upcoming(now)) {
        if (RunPlan::isDrawable(d.route.type)) {
            model = d;
            break;
        }
    }
    // The index only grows and is wrapped here: with a parade of 5 families, index 7 picks entry
    // 2.
    const QString wanted = family.value_or(parade().at(m_testIndex % parade().size()));
    const QString f = RunPlan::resolveTestFamily(wanted, m_runs.fitsRoom());
    QString line = model ? model->route.shortName.value_or(QString()) : QString();
    if (line.isEmpty())
        line = QStringLiteral("10");
    if (!family)
        ++m_testIndex;
    const QString id = newID(QStringLiteral("test-"));
    const double approach = m_runs.motion().timing().approach;

    VehicleRuns::SpawnRequest request;
    request.id = id;
    request.family = f;
    request.handedOutAt = now;
    if (f.contains(QLatin1String("lubricating"))) {
        // Works trams light up in season by themselves or with any theme given. The other
        // families, further down, carry lights only when the caller passes a theme.
        if (theme || isChristmasSeason(now))
            request.lights = theme.value_or(VehicleTheme::christmas);
        request.headsign = worksTramName;
        request.fleet = worksTramFleet;
        request.title = worksTramName;
        request.detail = worksTramFleet;
        // It crosses at constant speed; being sent back means nothing to it.
        request.departure = now.addMSecs(qint64((approach + standSeconds) * 1000));
        request.passesThrough = true;
    } else {
        QString headsign = model ? model->trip.headsign.value_or(QString()) : QString();
        if (headsign.isEmpty())
            headsign = QStringLiteral("Sídliště Řepy");
        request.line = line;
        request.headsign = headsign;
        request.fleet = RunPlan::testFleet(f);
        request.lights = theme;
        request.title = RunPlan::title(line, headsign);
        request.detail = RunPlan::detail(RunPlan::testModel(f), request.fleet);
        // The stand is added to the approach because the departure is when the tram leaves its
        // stop, not when it reaches it.
        request.departure = now.addMSecs(qint64((approach + (backsOut ? standBeforeSendBack : standSeconds)) * 1000));
        request.backsOut = backsOut;
    }
    m_runs.requestSpawn(std::move(request));
}

void TestVehicles::sendEarlyVehicle()
{
    if (!m_runs.showsVehicles() || !m_runs.hasRoomToWait())
        return;
    QStringList pool;
    for (const QString &f : parade()) {
        if (!f.contains(QLatin1String("lubricating")) && f != m_lastEarlyFamily)
            pool.append(f);
    }
    if (pool.isEmpty())
        return;
    const QString picked = pool.at(QRandomGenerator::global()->bounded(int(pool.size())));
    // Set before the family is resolved, so the next call filters the parade by the name that was
    // drawn from it.
    m_lastEarlyFamily = picked;
    const QDateTime now = m_clock.now();

    VehicleRuns::SpawnRequest request;
    request.id = newID(QStringLiteral("early-"));
    request.family = RunPlan::resolveTestFamily(picked, m_runs.fitsRoom());
    request.headsign = QStringLiteral("Velbo");
    request.title = QStringLiteral("Velbo");
    request.departure = now.addMSecs(qint64((m_runs.motion().timing().approach + standSeconds) * 1000));
    // It does not keep the headway behind the vehicle in front.
    request.queuesClosely = true;
    request.handedOutAt = now;
    m_runs.requestSpawn(std::move(request));
}

// Does nothing when the motion knows no arrival for the id, as for a run that is already gone.
void TestVehicles::planSendBack(const QString &id)
{
    const std::optional<QDateTime> arrival = m_runs.motion().arrival(id);
    if (!arrival)
        return;
    // It stands 4 s, then its departure slips by 4 minutes.
    const qint64 wait = m_clock.now().msecsTo(*arrival) + 4000;
    // Spent timers are cleared out when the next one is planned, not from their own callbacks, so
    // no timer is destroyed while it is running.
    std::erase_if(m_sendBacks, [](const auto &t) { return !t->isActive(); });
    // An arrival 6 s ahead gives a wait of 10 s; one that was 5 s ago gives -1 s, raised to 0 so
    // that the tram goes back at once. The notice takes minutes and the slip seconds: 4 and 240
    // are the same delay.
    m_sendBacks.push_back(m_clock.singleShot(std::chrono::milliseconds(std::max<qint64>(wait, 0)),
                                             [this, id] { m_runs.sendBack(id, 4, 240); }));
}
