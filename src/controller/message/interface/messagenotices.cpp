#include "controller/message/interface/messagenotices.h"

#include "lib/desktopnotifier.h"

MessageNotices::MessageNotices(DesktopNotifier *notifier, Clock clock, QObject *parent)
    : QObject(parent), m_notifier(notifier), m_clock(std::move(clock))
{
    if (!m_notifier)
        return;
    connect(m_notifier, &DesktopNotifier::actionInvoked, this, [this](quint64 ticket, const QString &key) {
        const auto conversation = m_conversationOfTicket.constFind(ticket);
        if (conversation != m_conversationOfTicket.constEnd() && key == QLatin1String("default"))
            Q_EMIT conversationRequested(conversation.value());
    });
    connect(m_notifier, &DesktopNotifier::closed, this, [this](quint64 ticket) {
        const QString conversation = m_conversationOfTicket.take(ticket);
        if (m_ticketOf.value(conversation) == ticket)
            m_ticketOf.remove(conversation);
    });
}

qint64 MessageNotices::nowMs() const
{
    return (m_clock ? m_clock() : QDateTime::currentDateTimeUtc()).toMSecsSinceEpoch();
}

int MessageNotices::unreadTotal() const
{
    int total = 0;
    for (int count : m_unread)
        total += count;
    return total;
}

bool MessageNotices::isSeen(const QString &conversationId) const
{
    return !isAway() && !m_shown.isEmpty() && m_shown == conversationId;
}

void MessageNotices::setAttention(bool windowActive, bool messagesTabShown, const QString &shownConversation)
{
    m_windowActive = windowActive;
    m_tabShown = messagesTabShown;
    m_shown = shownConversation;
    clearSeen();
}

void MessageNotices::clearSeen()
{
    if (isSeen(m_shown) && m_unread.remove(m_shown) > 0)
        Q_EMIT unreadChanged(unreadTotal());
}

QString MessageNotices::preview(const QString &text)
{
    const QString flat = text.simplified();
    if (flat.size() <= kPreviewChars)
        return flat;
    int cut = kPreviewChars;
    if (flat.at(cut - 1).isHighSurrogate())
        --cut;
    return flat.left(cut) + QChar(0x2026);
}

void MessageNotices::messageArrived(const QString &conversationId, const QString &senderName, const QString &text)
{
    if (isSeen(conversationId))
        return;
    ++m_unread[conversationId];
    Q_EMIT unreadChanged(unreadTotal());

    if (!isAway() || !m_notifier)
        return;
    // A flood gives one notice per conversation now and then; the count
    // above tells the rest.
    const qint64 now = nowMs();
    const auto last = m_lastNoticeMs.constFind(conversationId);
    if (last != m_lastNoticeMs.constEnd() && now - last.value() < kQuietMs)
        return;
    m_lastNoticeMs.insert(conversationId, now);

    DesktopNotifier::Notice notice;
    notice.summary = senderName;
    notice.body = preview(text);
    notice.category = QStringLiteral("im.received");
    notice.actions = {{QStringLiteral("default"), QStringLiteral("查看")}};
    notice.replaces = m_ticketOf.value(conversationId);
    const quint64 ticket = m_notifier->show(notice);
    if (ticket == 0)
        return;
    m_conversationOfTicket.remove(notice.replaces);
    m_ticketOf.insert(conversationId, ticket);
    m_conversationOfTicket.insert(ticket, conversationId);
}
