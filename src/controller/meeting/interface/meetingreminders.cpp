#include "controller/meeting/interface/meetingreminders.h"

#include "controller/meeting/interface/cmtc.h"
#include "lib/desktopnotifier.h"
#include "model/sys/kvstore.h"

#include <QTimeZone>

#include <algorithm>
#include <climits>

namespace
{

const char kChinaZone[] = "Asia/Shanghai";

bool isLeadChoice(int minutes)
{
    return std::find(std::begin(MeetingReminders::kLeadChoices), std::end(MeetingReminders::kLeadChoices), minutes) !=
           std::end(MeetingReminders::kLeadChoices);
}

} // namespace

MeetingReminders::MeetingReminders(DesktopNotifier *notifier, Clock clock, QObject *parent)
    : QObject(parent), m_notifier(notifier), m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early; a reminder is due to the second.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MeetingReminders::remindDue);
    if (m_notifier) {
        connect(m_notifier, &DesktopNotifier::actionInvoked, this, &MeetingReminders::onAction);
        connect(m_notifier, &DesktopNotifier::closed, this,
                [this](quint64 ticket) { m_confidOfTicket.remove(ticket); });
    }
}

int MeetingReminders::storedLead()
{
    try {
        const std::optional<QString> stored = get_qvkv(QLatin1String(kLeadKey));
        bool ok = false;
        const int minutes = stored ? stored->toInt(&ok) : kDefaultLead;
        return stored && ok && isLeadChoice(minutes) ? minutes : kDefaultLead;
    } catch (const std::exception &) {
        // No system database (yet): the default.
        return kDefaultLead;
    }
}

void MeetingReminders::storeLead(int minutes)
{
    set_qvkv(QLatin1String(kLeadKey), QString::number(minutes));
}

void MeetingReminders::setLeadMinutes(int minutes)
{
    m_lead = isLeadChoice(minutes) ? minutes : kDefaultLead;
    reschedule();
}

void MeetingReminders::setReservations(const ServiceJson &records, const QString &me)
{
    m_meetings.clear();
    if (records.is_array()) {
        for (const ServiceJson &record : records) {
            // The same rule as the day list's start button: the user's own
            // reservations on an enterprise account.
            if (!CMTC::isEnterpriseAccount(memberTextOr(record, "accid")) || memberTextOr(record, "userid") != me)
                continue;
            // A start out of range counts as missing, as everywhere else.
            const std::optional<qint64> start = CMTC::reservationStart(record);
            const bool ok = start.has_value();
            Meeting meeting;
            meeting.start = start.value_or(0);
            meeting.seqid = memberTextOr(record, "seqid");
            meeting.confid = memberTextOr(record, "confid");
            meeting.theme = memberTextOr(record, "theme");
            if (ok && !meeting.seqid.isEmpty())
                m_meetings.append(meeting);
        }
    }
    reschedule();
}

void MeetingReminders::forget(const QString &seqid)
{
    m_meetings.erase(std::remove_if(m_meetings.begin(), m_meetings.end(),
                                    [&](const Meeting &meeting) { return meeting.seqid == seqid; }),
                     m_meetings.end());
    reschedule();
}

QDateTime MeetingReminders::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QString MeetingReminders::givenKey(const Meeting &meeting)
{
    return meeting.seqid + QLatin1Char('@') + QString::number(meeting.start);
}

void MeetingReminders::reschedule()
{
    m_timer.stop();
    m_nextAt = QDateTime();
    if (m_lead == 0)
        return;
    const qint64 nowMs = now().toMSecsSinceEpoch();
    qint64 next = -1;
    bool dueNow = false;
    for (const Meeting &meeting : qAsConst(m_meetings)) {
        const qint64 startMs = meeting.start * 1000;
        if (startMs <= nowMs || m_given.contains(givenKey(meeting)))
            continue;
        const qint64 dueMs = startMs - qint64(m_lead) * 60 * 1000;
        if (dueMs <= nowMs)
            dueNow = true;
        else if (next < 0 || dueMs < next)
            next = dueMs;
    }
    if (dueNow) {
        // Booked or moved inside the lead time: reminded at once, after the
        // caller has finished what it is doing.
        m_nextAt = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
        m_timer.start(0);
        return;
    }
    if (next < 0)
        return;
    m_nextAt = QDateTime::fromMSecsSinceEpoch(next, Qt::UTC);
    m_timer.start(int(std::min<qint64>(next - nowMs, INT_MAX)));
}

void MeetingReminders::remindDue()
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    const qint64 leadMs = qint64(m_lead) * 60 * 1000;
    for (const Meeting &meeting : qAsConst(m_meetings)) {
        const qint64 startMs = meeting.start * 1000;
        if (m_lead == 0 || startMs <= nowMs || startMs - leadMs > nowMs || m_given.contains(givenKey(meeting)))
            continue;
        m_given.insert(givenKey(meeting));
        remind(meeting);
    }
    reschedule();
}

QString MeetingReminders::reminderBody(const QString &theme, const QDateTime &start, const QString &confid)
{
    const QDateTime local = start.toLocalTime();
    const QDateTime china = start.toTimeZone(QTimeZone(kChinaZone));
    QString when = QStringLiteral("开始时间：") + local.toString(QStringLiteral("HH:mm"));
    if (local.offsetFromUtc() != china.offsetFromUtc()) {
        const QString chinaFormat =
            china.date() == local.date() ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd HH:mm");
        when += QStringLiteral("（北京时间 ") + china.toString(chinaFormat) + QStringLiteral("）");
    }
    return theme + QLatin1Char('\n') + when + QLatin1Char('\n') + QStringLiteral("会议号：") + confid;
}

void MeetingReminders::remind(const Meeting &meeting)
{
    if (!m_notifier)
        return;
    DesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("会议即将开始");
    notice.body = reminderBody(meeting.theme, QDateTime::fromSecsSinceEpoch(meeting.start, Qt::UTC), meeting.confid);
    notice.actions = {{QStringLiteral("default"), QStringLiteral("打开")},
                      {QStringLiteral("join"), QStringLiteral("加入会议")}};
    // A reminder stays until the user has seen it.
    notice.timeoutMs = 0;
    const quint64 ticket = m_notifier->show(notice);
    if (ticket != 0)
        m_confidOfTicket.insert(ticket, meeting.confid);
}

void MeetingReminders::onAction(quint64 ticket, const QString &key)
{
    const auto confid = m_confidOfTicket.constFind(ticket);
    if (confid == m_confidOfTicket.constEnd())
        return;
    const QString number = confid.value();
    // The reminder has done its work: it goes from the screen (a server
    // that shows a menu of actions may leave it there).
    m_confidOfTicket.remove(ticket);
    if (m_notifier)
        m_notifier->withdraw(ticket);
    if (key == QLatin1String("join"))
        Q_EMIT joinRequested(number);
    else if (key == QLatin1String("default"))
        Q_EMIT raiseRequested();
}
