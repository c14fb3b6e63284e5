#include "controller/meeting/interface/reservationevents.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

ReservationEvents &ReservationEvents::instance()
{
    static ReservationEvents *events = new ReservationEvents;
    return *events;
}

ReservationEvents::ReservationEvents()
{
    // The first announcement may come from a worker thread; the object
    // belongs to the GUI thread all the same.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

void ReservationEvents::announceListing(const ServiceJson &records)
{
    {
        QMutexLocker lock(&m_mutex);
        m_last = records;
    }
    Q_EMIT listed();
}

void ReservationEvents::announceChanged()
{
    Q_EMIT changed();
}

void ReservationEvents::announceDeleted(const QString &seqid)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_last && m_last->is_array()) {
            ServiceJson kept = ServiceJson::array();
            for (const ServiceJson &record : *m_last) {
                if (memberTextOr(record, "seqid") != seqid)
                    kept.push_back(record);
            }
            m_last = std::move(kept);
        }
    }
    Q_EMIT deleted(seqid);
}

std::optional<ServiceJson> ReservationEvents::lastListing() const
{
    QMutexLocker lock(&m_mutex);
    return m_last;
}
