/*
 * Runs command-line queries for departures and stops and prints the answers as lines of text.
 * enqueue() schedules the chosen tools; each run method asks for its data and returns, and the
 * answer arrives in a callback that formats lines, passes them to print() and ends with finish().
 * The tools share one finished flag, so the first to end closes the output and later lines of a
 * slower tool are dropped. The client, the store, the clock and the printer come in through
 * Services.
 */
#include "DataTools.h"

#include "ServiceText.h"
#include "VehicleCasting.h"

#include <QTimer>

#include <cmath>

namespace {

// The dump lists this many upcoming departures at most.
constexpr qsizetype dumpedDepartures = 6;

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// A whole number of points, cut toward zero, as the dock line shows it.
QString truncated(double value)
{
    // Casting NaN or an infinity to an integer is undefined, so these show as 0. 12.9 gives 12 and
    // -3.7 gives -3.
    return std::isfinite(value) ? QString::number(qint64(std::trunc(value))) : QStringLiteral("0");
}

} // namespace

const QString DataTools::trainTestStopID = QStringLiteral("cz_rail:czsp_2f1446fa75074b09978d");

DataTools::DataTools(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

DataTools::~DataTools() = default;

// Zero-delay timers start the tools from the event loop, after this call has returned. Tying them
// to this object drops a pending start when it is destroyed. Several tools may be chosen at once,
// and their answers can come in any order.
void DataTools::enqueue(const Queue &queue)
{
    if (queue.trainTest)
        QTimer::singleShot(0, this, &DataTools::runTrainTest);
    if (queue.nearby) {
        // The position is copied into the lambda because the queue is only borrowed and may be
        // gone when the timer fires.
        QTimer::singleShot(0, this, [this, at = *queue.nearby] { runNearby(at.first, at.second); });
    }
    if (queue.dump)
        QTimer::singleShot(0, this, &DataTools::runDump);
}

void DataTools::print(const QString &line)
{
    // The lines carry the service's texts: nothing in them may steer the terminal.
    if (!m_finished)
        m_services.printLine(ServiceText::printable(line));
}

void DataTools::finish()
{
    // Several tools may run; only the first to finish speaks last.
    if (m_finished)
        return;
    // Set before the callback, so a finish() reached from inside it returns at once.
    m_finished = true;
    m_services.finish();
}

void DataTools::runTrainTest()
{
    m_trainRequest =
        m_services.client.departures({trainTestStopID}, [this](VelboAPI::Outcome<DeparturesResponse> outcome) {
            // A failed request prints nothing.
            if (outcome) {
                for (const Departure &departure : outcome.value().departures)
                    print(trainLine(departure));
            }
            finish();
        });
}

void DataTools::runNearby(double latitude, double longitude)
{
    m_nearbyRequest = m_services.client.nearbyPlatforms(
        latitude, longitude, [this](VelboAPI::Outcome<QList<StopSearchResult>> outcome) {
            if (outcome) {
                for (const StopSearchResult &platform : outcome.value())
                    print(nearbyLine(platform));
            } else {
                // Unlike the train test, this tool tells a failure, so an empty output here means
                // that no platform was found.
                print(QStringLiteral("failed: ") + outcome.error().description);
            }
            finish();
        });
}

void DataTools::runDump()
{
    // The store is kept in a member because the callback of refresh() still reads it after this
    // method has returned.
    m_dumpStore = m_services.makeStore();
    m_dumpStore->refresh([this] {
        const DepartureStore &store = *m_dumpStore;
        print(dumpHeader(store));
        // Taken once, after the refresh, so the choice of upcoming departures and the seconds in
        // every line count from the same moment.
        const QDateTime now = (m_services.clock ? *m_services.clock : Clock::system()).now();
        const QList<Departure> upcoming = store.upcoming(now);
        for (qsizetype i = 0; i < std::min(upcoming.size(), dumpedDepartures); ++i)
            print(dumpLine(upcoming[i], now));
        if (const std::optional<DockGeometry> dock = m_services.dockGeometry())
            print(dockLine(*dock));
        finish();
    });
}

QString DataTools::trainLine(const Departure &departure)
{
    const QString route = orEmpty(departure.route.shortName);
    // A trip without a short name goes by that of its route, so the same text can appear twice in
    // the line.
    const QString name = departure.trip.shortName.value_or(route);
    // Either the carrier or its name may be absent. The line then shows "-", while trainFamily()
    // gets an empty text, so the dash does not reach it as if it were a name.
    const std::optional<QString> carrier = departure.trip.carrier ? departure.trip.carrier->name : std::nullopt;
    return name + QStringLiteral(" | ") + route + QStringLiteral(" | ") + carrier.value_or(QStringLiteral("-"))
        + QStringLiteral(" | ") + departure.trip.trainName.value_or(QStringLiteral("-")) + QStringLiteral(" -> ")
        + VehicleCasting::trainFamily(name, route, orEmpty(carrier));
}

QString DataTools::nearbyLine(const StopSearchResult &platform)
{
    QStringList lines;
    if (platform.lines) {
        // At most four lines are named; mid() copes with a shorter list.
        for (const StopSearchResult::Line &line : platform.lines->mid(0, 4))
            lines.append(line.name);
    }
    // Missing values keep their place in the line: a bullet for the badge, ? for the type and -1
    // for the distance.
    return platform.badge().value_or(QStringLiteral("•")) + QLatin1Char(' ') + platform.displayName + QLatin1Char(' ')
        + platform.platformType.value_or(QStringLiteral("?")) + QLatin1Char(' ')
        + QString::number(platform.distanceMeters.value_or(-1)) + QStringLiteral(" m ") + lines.join(QLatin1Char(','));
}

QString DataTools::dumpHeader(const DepartureStore &store)
{
    // An absent platform code or error becomes empty text, but the spaces around it stay.
    return store.stopName() + QLatin1Char(' ') + orEmpty(store.platformCode()) + QLatin1Char(' ')
        + orEmpty(store.lastError());
}

// The route name is padded to three places, so 9 and 136 line up; a longer name is not cut.
QString DataTools::dumpLine(const Departure &departure, const QDateTime &now)
{
    // A departure 90500 ms ahead gives 90 seconds and one 1500 ms ago gives -1. One without a time
    // shows 0, the same as one leaving now.
    const std::optional<QDateTime> time = departure.time();
    // Whole seconds, cut toward zero.
    const qint64 seconds = time ? now.msecsTo(*time) / 1000 : 0;
    const std::optional<VehicleInfo> &vehicle = departure.trip.vehicle;
    const QString family =
        vehicle ? vehicle->vehicleVisualFamily.value_or(QStringLiteral("unknown")) : QStringLiteral("unknown");
    const QString registration =
        vehicle ? vehicle->vehicleRegistrationNumber.value_or(QStringLiteral("-")) : QStringLiteral("-");
    // The model needs a vehicle, its profile and a model text in turn; a gap at any step gives
    // "-".
    const QString model = vehicle && vehicle->vehicleProfile
        ? vehicle->vehicleProfile->vehicleModel.value_or(QStringLiteral("-"))
        : QStringLiteral("-");
    // One multi-argument substitution: a service text holding "%2" stays as it is.
    return QStringLiteral("%1  %2  in %3s  vehicle=%4 #%5 (%6)")
        .arg(departure.route.shortName.value_or(QStringLiteral("?")).rightJustified(3),
             departure.trip.headsign.value_or(QStringLiteral("?")), QString::number(seconds), family, registration,
             model);
}

QString DataTools::dockLine(const DockGeometry &geometry)
{
    // The pill's edges are cut to whole points, while the ground and the screen keep their
    // decimals.
    return QStringLiteral("dock: ground ") + decimalText(geometry.groundY) + QStringLiteral(" pill ")
        + truncated(geometry.pillMinX) + QChar(0x2026) + truncated(geometry.pillMaxX) + QStringLiteral(" exact=")
        + (geometry.isExact ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" screen ")
        + rectText(geometry.screen.frame);
}

// Writes a number with the fewest digits that still read back as the same value, and keeps a whole
// number recognisable as floating point: 12 gives 12.0, 12.5 stays 12.5 and 0.00005 gives 5e-05.
QString DataTools::decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    const double magnitude = std::abs(value);
    // Zero is below 1e-4 as well and has to be excluded, so that it prints as 0.0. The exponent
    // form leaves here and gets no added ".0".
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16))
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // The sign of negative zero is set by hand, and the next step turns it into -0.0.
    if (std::signbit(value) && value == 0)
        text = QStringLiteral("-0");
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString DataTools::rectText(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(decimalText(rect.x()), decimalText(rect.y()), decimalText(rect.width()), decimalText(rect.height()));
}
