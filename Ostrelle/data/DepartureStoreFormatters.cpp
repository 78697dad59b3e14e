/*
 * Turns instants into the board's date and clock texts by integer arithmetic on wall-clock
 * milliseconds. Both formatters go through local(), which adds the zone's offset and asks the zone
 * again only when the instant falls outside the remembered window. That window is changed from
 * const methods without a lock, so one object must not be used from two threads at once.
 */
#include "DepartureStoreFormatters.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <limits>

namespace {

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 julianDayOfEpoch = 2'440'588; // 1 January 1970

// Plain division truncates toward zero, which would put instants before 1970 in the wrong day. For
// -1 ms the quotient is 0 with a remainder, so the result becomes -1, the day before the epoch.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Writes the last two decimal digits only, and needs a value that is not negative.
void appendTwoDigits(QString &out, int value)
{
    out.append(QChar(u'0' + value / 10 % 10));
    out.append(QChar(u'0' + value % 10));
}

} // namespace

DepartureStore::Formatters::Formatters(QTimeZone zone, bool czech)
    : m_zone(std::move(zone))
    , m_czech(czech)
{
    const QLocale locale(czech ? QStringLiteral("cs_CZ") : QStringLiteral("en_GB"));
    // Qt numbers the days from 1 for Monday to 7 for Sunday; date() subtracts 1 in the same way.
    for (int day = 1; day <= 7; ++day)
        m_weekdays[size_t(day - 1)] = locale.dayName(day, QLocale::LongFormat);
}

qint64 DepartureStore::Formatters::local(qint64 instant) const
{
    // The window starts out empty (0 to 0), so the first call always fills it.
    if (instant < m_from || instant >= m_until) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc());
        m_offsetMs = qint64(m_zone.offsetFromUtc(at)) * 1000;
        // Begins with the narrowest start that is certain; it is moved back below only where the
        // offset is known to hold.
        m_from = instant;
        m_until = std::numeric_limits<qint64>::max();
        if (m_zone.hasTransitions()) {
            const QTimeZone::OffsetData next = m_zone.nextTransition(at);
            if (next.atUtc.isValid())
                m_until = next.atUtc.toMSecsSinceEpoch();
            // The stretch reaches back to the last transition when that one
            // set the same offset; one exactly at `instant` is not reported
            // as previous, so the offset check keeps the window honest.
            const QTimeZone::OffsetData previous = m_zone.previousTransition(at);
            if (previous.atUtc.isValid() && qint64(previous.offsetFromUtc) * 1000 == m_offsetMs)
                m_from = previous.atUtc.toMSecsSinceEpoch();
        } else {
            m_from = std::numeric_limits<qint64>::min();
        }
    }
    return instant + m_offsetMs;
}

QString DepartureStore::Formatters::date(qint64 instant) const
{
    const qint64 wall = local(instant);
    const QDate day = QDate::fromJulianDay(floorDiv(wall, msPerDay) + julianDayOfEpoch);
    const QString &weekday = m_weekdays[size_t(day.dayOfWeek() - 1)];
    QString out;
    out.reserve(weekday.size() + 11);
    out.append(weekday);
    out.append(u' ');
    appendTwoDigits(out, day.day());
    out.append(u'.');
    appendTwoDigits(out, day.month());
    out.append(u'.');
    const int year = day.year();
    // Two halves keep leading zeros: 2024 is written as 20 and 24, year 987 as 09 and 87.
    if (year >= 0 && year < 10000) {
        appendTwoDigits(out, year / 100);
        appendTwoDigits(out, year % 100);
    } else {
        out.append(QString::number(year));
    }
    return out;
}

QString DepartureStore::Formatters::clock(qint64 instant) const
{
    const qint64 wall = local(instant);
    // Flooring keeps this within 0 to 1439: a wall time of -60,000 ms gives 1439, shown as 23:59.
    // Seconds are dropped, not rounded.
    const qint64 minuteOfDay = (wall - floorDiv(wall, msPerDay) * msPerDay) / 60'000;
    QString out;
    out.reserve(5);
    appendTwoDigits(out, int(minuteOfDay / 60));
    out.append(u':');
    appendTwoDigits(out, int(minuteOfDay % 60));
    return out;
}
