#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class DesktopNotifier;

// Messages that arrive while the user looks elsewhere: a desktop notice
// (sender and the start of the text) while the main window is not active or
// another tab is shown, at most one per conversation every kQuietMs, and an
// unread count per conversation that clears when the conversation is shown.
class MessageNotices final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr int kPreviewChars = 80;
    static constexpr qint64 kQuietMs = 5000;

    explicit MessageNotices(DesktopNotifier *notifier, Clock clock = {}, QObject *parent = nullptr);

    // What the user sees: whether the main window is active, whether the
    // messages tab is the one shown, and the conversation open in it.
    void setAttention(bool windowActive, bool messagesTabShown, const QString &shownConversation);

    void messageArrived(const QString &conversationId, const QString &senderName, const QString &text);

    [[nodiscard]] int unread(const QString &conversationId) const { return m_unread.value(conversationId); }
    [[nodiscard]] int unreadTotal() const;

    // The first kPreviewChars characters of `text`, "…" when cut (never
    // inside a surrogate pair).
    [[nodiscard]] static QString preview(const QString &text);

Q_SIGNALS:
    void unreadChanged(int total);
    // A click on a notice.
    void conversationRequested(const QString &conversationId);

private:
    [[nodiscard]] bool isSeen(const QString &conversationId) const;
    [[nodiscard]] bool isAway() const { return !m_windowActive || !m_tabShown; }
    void clearSeen();
    [[nodiscard]] qint64 nowMs() const;

    DesktopNotifier *m_notifier;
    Clock m_clock;
    bool m_windowActive = false;
    bool m_tabShown = false;
    QString m_shown;
    QHash<QString, int> m_unread;
    QHash<QString, qint64> m_lastNoticeMs;
    // The notice of each conversation, replaced by its next one.
    QHash<QString, quint64> m_ticketOf;
    QHash<quint64, QString> m_conversationOfTicket;
};
