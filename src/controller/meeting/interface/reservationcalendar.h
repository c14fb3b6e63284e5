#pragma once

#include "lib/serviceconv.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Reservations as an iCalendar file (RFC 5545) for the user's own calendar:
// one event per reservation with its theme, start and end at the exact
// instant, written in the zone it was booked in (TZID with its VTIMEZONE),
// the meeting number and the join link, and a UID made from the
// reservation's id so that importing it again updates the same event.
namespace reservationcalendar
{

struct Entry {
    QString seqid;
    QString theme;
    qint64 start = 0; // seconds since the epoch
    int minutes = 0;
    QString zoneId; // IANA name
    QString confid;
};

// The entry of a reservation record booked in `zoneId`.
[[nodiscard]] Entry entryOf(const ServiceJson &record, const QString &zoneId);
// The stable UID of a reservation's event.
[[nodiscard]] QString uidOf(const QString &seqid);
// The calendar text; `stamp` is the moment of writing (DTSTAMP).
[[nodiscard]] QByteArray toICalendar(const QList<Entry> &entries, const QDateTime &stamp);
// A file name for the calendar of `theme`: one safe name ending in ".ics".
[[nodiscard]] QString fileNameFor(const QString &theme);

} // namespace reservationcalendar
