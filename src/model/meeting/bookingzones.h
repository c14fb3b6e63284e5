#pragma once

#include <QString>

// The time zone each reservation was booked in. The service keeps only the
// instant and China time, so the zone the user chose is remembered here, in
// the user's key-value table, under the reservation's id.
namespace bookingzones
{

void remember(const QString &seqid, const QString &zoneId);
// The zone a reservation was booked in; the computer's own zone when it was
// booked elsewhere or before zones were remembered.
[[nodiscard]] QString zoneOf(const QString &seqid);

} // namespace bookingzones
