#include "model/meeting/bookingzones.h"

#include "model/sys/kvstore.h"

#include <QDebug>
#include <QTimeZone>

#include <exception>

namespace
{

QString keyOf(const QString &seqid)
{
    return QStringLiteral("RESERVATION_ZONE_") + seqid;
}

// The user's key-value keys hold at most 50 characters.
bool fits(const QString &seqid)
{
    return !seqid.isEmpty() && keyOf(seqid).size() <= 50;
}

} // namespace

namespace bookingzones
{

void remember(const QString &seqid, const QString &zoneId)
{
    if (!fits(seqid) || !QTimeZone(zoneId.toLatin1()).isValid())
        return;
    try {
        set_userkv(keyOf(seqid), zoneId);
    } catch (const std::exception &error) {
        // The booking stands; its calendar entry falls back to the computer's zone.
        qWarning().noquote() << "出错" << error.what();
    }
}

QString zoneOf(const QString &seqid)
{
    if (fits(seqid)) {
        try {
            const std::optional<QString> stored = get_userkv(keyOf(seqid));
            if (stored && QTimeZone(stored->toLatin1()).isValid())
                return *stored;
        } catch (const std::exception &) {
            // No user database (or no table): the computer's zone below.
        }
    }
    return QString::fromLatin1(QTimeZone::systemTimeZoneId());
}

} // namespace bookingzones
