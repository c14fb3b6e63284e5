#pragma once

#include "lib/serviceconv.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class DesktopNotifier;

// Reminders of the user's reservations: "会议即将开始" a chosen number of
// minutes before each meeting the user may start, once per reservation and
// start time (a moved start reminds again, a deleted reservation never).
// One timer runs to the next reminder due; nothing polls.
class MeetingReminders final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The choices of the setting "会议提醒", in minutes; 0 is "不提醒".
    static constexpr int kLeadChoices[] = {0, 5, 10, 15};
    static constexpr int kDefaultLead = 5;
    // The setting's key in the system key-value table.
    static constexpr const char *kLeadKey = "MEETING_REMINDER_MINUTES";

    // `clock` gives the present moment (the system clock when empty).
    explicit MeetingReminders(DesktopNotifier *notifier, Clock clock = {}, QObject *parent = nullptr);

    // The stored setting (the default when none is stored or it is not a choice).
    [[nodiscard]] static int storedLead();
    static void storeLead(int minutes);

    void setLeadMinutes(int minutes);
    [[nodiscard]] int leadMinutes() const { return m_lead; }

    // The user's reservations as the service lists them; `me` is the user's
    // id. Only reservations the user may start are reminded of.
    void setReservations(const ServiceJson &records, const QString &me);
    void forget(const QString &seqid);

    // Reads the clock again and sets the timer to the next reminder.
    void reschedule();
    // When the next reminder is due; invalid when none is.
    [[nodiscard]] QDateTime nextReminderAt() const { return m_nextAt; }

    // The text under "会议即将开始": theme, start as the day list shows it
    // (local time, and China time when it differs), meeting number.
    [[nodiscard]] static QString reminderBody(const QString &theme, const QDateTime &start, const QString &confid);

Q_SIGNALS:
    // "加入会议" of a reminder.
    void joinRequested(const QString &meetingNumber);
    // A click on a reminder.
    void raiseRequested();

private:
    struct Meeting {
        QString seqid;
        QString confid;
        QString theme;
        qint64 start = 0; // seconds since the epoch
    };

    void remindDue();
    void remind(const Meeting &meeting);
    void onAction(quint64 ticket, const QString &key);
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] static QString givenKey(const Meeting &meeting);

    DesktopNotifier *m_notifier;
    Clock m_clock;
    int m_lead = kDefaultLead;
    QList<Meeting> m_meetings;
    QSet<QString> m_given;
    QHash<quint64, QString> m_confidOfTicket;
    QTimer m_timer;
    QDateTime m_nextAt;
};
