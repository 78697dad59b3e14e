#pragma once

#include "DepartureStore.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <array>

// The board's date ("EEEE dd.MM.yyyy": weekday name, then day and month with
// two digits and the four-digit year) and clock ("HH:mm") in one zone and
// language. Made once per zone: the names come from the locale up front and
// the zone's offset is kept for the stretch of time between two of its
// transitions, so formatting an instant builds nothing but its text.
class DepartureStore::Formatters
{
public:
    Formatters(QTimeZone zone, bool czech);

    const QTimeZone &zone() const { return m_zone; }
    bool isCzech() const { return m_czech; }

    // Both take an instant in milliseconds since the epoch.
    QString date(qint64 instant) const;
    QString clock(qint64 instant) const;

private:
    // The instant as milliseconds since the epoch on the zone's wall clock.
    qint64 local(qint64 instant) const;

    QTimeZone m_zone;
    bool m_czech;
    std::array<QString, 7> m_weekdays; // Monday first

    // The offset in force over [m_from, m_until).
    mutable qint64 m_from = 0;
    mutable qint64 m_until = 0;
    mutable qint64 m_offsetMs = 0;
};
