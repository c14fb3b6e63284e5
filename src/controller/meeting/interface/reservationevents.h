#pragma once

#include "lib/serviceconv.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <optional>

// What the meeting service client learns about the user's reservations,
// told to whoever keeps something of them (the meeting reminders): the full
// list whenever it was fetched, and every booking, change and deletion made
// from any window. The service client announces from whatever thread it runs
// on; receivers in the GUI thread get the signals queued.
class ReservationEvents final : public QObject
{
    Q_OBJECT

public:
    static ReservationEvents &instance();

    void announceListing(const ServiceJson &records);
    void announceChanged();
    void announceDeleted(const QString &seqid);

    // The records of the last full list fetched, if any.
    [[nodiscard]] std::optional<ServiceJson> lastListing() const;

Q_SIGNALS:
    // A full list was fetched: lastListing() holds it.
    void listed();
    // A reservation was booked or changed: the list is out of date.
    void changed();
    void deleted(const QString &seqid);

private:
    ReservationEvents();

    mutable QMutex m_mutex;
    std::optional<ServiceJson> m_last;
};
