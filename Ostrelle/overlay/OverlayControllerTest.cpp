// Vehicles on demand (test, demo and early vehicles) and the overlay's PNG
// snapshot.

#include "OverlayController.h"
#include "OverlayControllerPrivate.h"

#include "DepartureStore.h"
#include "LEDSign.h"
#include "OverlayWindow.h"
#include "RunPlan.h"
#include "SafePng.h"

#include <QRandomGenerator>
#include <QUuid>

namespace {

// The test tram's departure: it arrives after the approach and stands the
// usual dwell, or a minute when it is to be sent back.
constexpr double standSeconds = 7;
constexpr double standBeforeSendBack = 60;
const QString worksTramName = QStringLiteral("Mazačka");
const QString worksTramFleet = QStringLiteral("5572");

// Every call yields a different id, so two test vehicles of the same family stay separate runs.
QString newID(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

const QStringList &OverlayController::parade()
{
    return RunPlan::parade();
}

// The season goes by the local calendar date, so a moment given in UTC late in the evening can
// already count as the next day.
bool OverlayController::isChristmasSeason(const QDateTime &now)
{
    return RunPlan::isChristmasSeason(now.toLocalTime().date());
}

// Borrows line and headsign from the first drawable upcoming departure, so the test tram looks
// like real traffic, and falls back to fixed texts when there is none. What the caller leaves out
// is chosen here: the family by the parade's rotation, the moment by the clock.
void OverlayController::spawnTestTram(bool backsOut, const std::optional<QString> &family,
                                      const std::optional<VehicleTheme> &theme, const std::optional<QDateTime> &due)
{
    if (!m_showsVehicles)
        return;
    // A due moment counts only while it is not in the future: due 12:00:05 asked for at 12:00:08
    // gives 12:00:05, but due 12:00:20 gives 12:00:08. The lookup and the departure below both
    // start from this one value.
    const QDateTime now = due ? std::min(*due, m_clock.now()) : m_clock.now();
    std::optional<Departure> model;
    for (const Departure &d : m_store.upcoming(now)) {
        if (RunPlan::isDrawable(d.route.type)) {
            model = d;
            break;
        }
    }
    const QString wanted = family.value_or(parade().at(m_testIndex % parade().size()));
    const QString f = RunPlan::resolveTestFamily(wanted, fitsRoom());
    QString line = model ? model->route.shortName.value_or(QString()) : QString();
    if (line.isEmpty())
        line = QStringLiteral("10");
    // A family named by the caller leaves the rotation where it was, so the next unnamed test tram
    // carries the parade on.
    if (!family)
        ++m_testIndex;
    const QString id = newID(QStringLiteral("test-"));
    const double approach = m_motion->timing().approach;

    SpawnRequest request;
    request.id = id;
    request.family = f;
    request.handedOutAt = now;
    // Tested on the resolved family, the one that will be drawn, not on the one wished for.
    if (f.contains(QLatin1String("lubricating"))) {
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
        // With an approach of 10 s the departure lies 17 s after now, or 70 s when the tram is to
        // back out, so that it is still standing when it is sent back.
        request.departure =
            now.addMSecs(qint64((approach + (backsOut ? standBeforeSendBack : standSeconds)) * 1000));
        request.backsOut = backsOut;
    }
    requestSpawn(std::move(request));
}

void OverlayController::sendEarlyVehicle()
{
    if (!m_showsVehicles)
        return;
    QStringList pool;
    // Works trams are left out, and so is the family picked last time, so the same pick does not
    // come twice in a row. If nothing is left, no vehicle is sent.
    for (const QString &f : parade()) {
        if (!f.contains(QLatin1String("lubricating")) && f != m_lastEarlyFamily)
            pool.append(f);
    }
    if (pool.isEmpty())
        return;
    const QString picked = pool.at(QRandomGenerator::global()->bounded(int(pool.size())));
    // The parade's own name is remembered, not the resolved one, because the loop above compares
    // it with parade names.
    m_lastEarlyFamily = picked;
    const QDateTime now = m_clock.now();

    SpawnRequest request;
    request.id = newID(QStringLiteral("early-"));
    request.family = RunPlan::resolveTestFamily(picked, fitsRoom());
    request.headsign = QStringLiteral("Velbo");
    request.title = QStringLiteral("Velbo");
    request.departure = now.addMSecs(qint64((m_motion->timing().approach + standSeconds) * 1000));
    // It does not keep the headway behind the vehicle in front.
    request.queuesClosely = true;
    request.handedOutAt = now;
    requestSpawn(std::move(request));
}

void OverlayController::snapshot(const QString &path)
{
    hoverTick();
    if (!m_window || m_window->width() <= 0)
        return;
    // In place of the desktop, outside full screen.
    const std::optional<QColor> background =
        m_isFullScreen ? std::nullopt : std::optional(QColor::fromRgbF(0.2f, 0.28f, 0.36f));
    // A duration of 0 shows the buttons in full at once; a timed fade would be caught midway by
    // the picture below.
    for (const OverlayScene::LayerID button : m_buttons)
        m_scene->animateOpacity(button, 1, 0);
    // A sign already up for a hovered vehicle is kept. Otherwise the first run whose sprite is not
    // hidden gets it, so no sign is shown for a vehicle that has yet to enter.
    if (m_hoveredRunID.isEmpty()) {
        for (const TramRun &run : m_runs) {
            if (!m_scene->layer(run.layer).hidden) {
                m_hoveredRunID = run.id;
                configureSign(m_label, run.title, LEDSign::amber(), run.detail);
                m_scene->animateOpacity(m_label, 1, 0);
                positionLabel();
                break;
            }
        }
    }
    const QImage picture = m_window->snapshot(backingScale(), background);
    if (picture.isNull())
        return;
    // All or nothing over a file; a device or pipe (/dev/stdout) is written, never replaced.
    SafeFile::writePng(path, picture);
}
