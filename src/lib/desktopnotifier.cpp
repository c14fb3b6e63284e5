/*
 * Sends notices to the freedesktop notification service without blocking. A notice gets a ticket
 * from show() and waits in m_waiting until GetCapabilities is answered; send() then passes it to
 * the server, whose reply brings the server's own id. Two hashes tie tickets to ids, so that
 * signals arriving by id leave as signals by ticket. m_state decides whether a notice is sent,
 * queued or turned away.
 */
#include "lib/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QVariantMap>

#include <utility>

namespace
{

Q_LOGGING_CATEGORY(lcNotify, "qv.notify")

const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";
const char kInterface[] = "org.freedesktop.Notifications";
const char kAppName[] = "澄汇";
const char kIcon[] = "./resources/images/logo6464.png";

// A server found missing is asked again at most this often.
constexpr qint64 kRetryMs = 60 * 1000;
// Notices kept while the server's capabilities are not known yet.
constexpr int kMaxWaiting = 20;
// A server that does not answer within this is taken as missing.
constexpr int kCallTimeoutMs = 5000;

QDBusMessage methodCall(const char *method)
{
    return QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                          QLatin1String(method));
}

QString appIcon()
{
    // The path is made absolute because the notification server is another process with its own
    // working directory.
    const QFileInfo icon(QString::fromLatin1(kIcon));
    return icon.exists() ? icon.absoluteFilePath() : QString();
}

} // namespace

struct DesktopNotifier::Bus {
    QDBusConnection connection;
};

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {}

DesktopNotifier::DesktopNotifier(const QString &connectionName, QObject *parent)
    : QObject(parent), m_connectionName(connectionName)
{
}

DesktopNotifier::Bus &DesktopNotifier::bus()
{
    // Reached with the first notice: the session bus is joined then, not
    // while the main window is still being built and painted.
    if (m_bus)
        return *m_bus;
    m_bus = std::make_unique<Bus>(Bus{m_connectionName.isEmpty() ? QDBusConnection::sessionBus()
                                                                   : QDBusConnection(m_connectionName)});
    QDBusConnection &connection = m_bus->connection;
    // Both signals are subscribed before the first method call goes out, so that a quick click or
    // close is not missed.
    if (connection.isConnected()) {
        connection.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                           QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
        connection.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                           QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
    }
    return *m_bus;
}

// Defaulted here, where Bus is complete, because unique_ptr needs the full type to delete it.
DesktopNotifier::~DesktopNotifier() = default;

QString DesktopNotifier::bodyText(const QString &body, bool serverReadsMarkup)
{
    // A server that reads markup would take "<b>" or "&amp;" in a message as
    // its own; one that does not shows the text as it is.
    return serverReadsMarkup ? body.toHtmlEscaped() : body;
}

quint64 DesktopNotifier::show(const Notice &notice)
{
    const quint64 ticket = m_nextTicket++;
    switch (m_state) {
    case State::Ready:
        send(ticket, notice);
        return ticket;
    case State::Unavailable:
        // Within a minute of giving up, notices are turned away with ticket 0; after that the
        // state goes back to Unknown and this notice starts a new probe.
        if (m_sinceGivenUp.isValid() && m_sinceGivenUp.elapsed() < kRetryMs)
            return 0;
        m_state = State::Unknown;
        break;
    case State::Unknown:
    case State::Probing:
        break;
    }
    if (m_waiting.size() >= kMaxWaiting)
        m_waiting.removeFirst();
    // Queued before probe(), which can give up at once and clear the queue; the other order would
    // leave the notice behind in it.
    m_waiting.append({ticket, notice});
    probe();
    return ticket;
}

void DesktopNotifier::probe()
{
    // A probe under way serves later notices too: they only join the queue.
    if (m_state != State::Unknown)
        return;
    if (!bus().connection.isConnected()) {
        giveUp(QStringLiteral("no session bus"));
        return;
    }
    m_state = State::Probing;
    auto *watcher = new QDBusPendingCallWatcher(bus().connection.asyncCall(methodCall("GetCapabilities"), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::onCapabilities);
}

void DesktopNotifier::onCapabilities(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusPendingReply<QStringList> reply = *call;
    if (reply.isError()) {
        giveUp(reply.error().message());
        return;
    }
    const QStringList capabilities = reply.value();
    m_capabilities = QSet<QString>(capabilities.begin(), capabilities.end());
    m_state = State::Ready;
    m_toldConsole = false;
    const QList<Pending> waiting = std::exchange(m_waiting, {});
    for (const Pending &pending : waiting)
        send(pending.ticket, pending.notice);
    // Emitted last, so that a handler calling show() finds the state Ready and the older notices
    // already handed over.
    Q_EMIT readinessKnown(true);
}

void DesktopNotifier::giveUp(const QString &why)
{
    m_state = State::Unavailable;
    m_sinceGivenUp.start();
    m_waiting.clear();
    if (!m_toldConsole) {
        m_toldConsole = true;
        qCInfo(lcNotify).noquote() << "desktop notifications unavailable:" << why;
    }
    Q_EMIT readinessKnown(false);
}

void DesktopNotifier::send(quint64 ticket, const Notice &notice)
{
    QStringList actions;
    if (supports(QStringLiteral("actions"))) {
        // The protocol takes actions as one flat list, key and label in turn: the pair ("default",
        // "Open") becomes two strings.
        for (const auto &action : notice.actions)
            actions << action.first << action.second;
    }
    QVariantMap hints;
    if (!notice.category.isEmpty())
        hints.insert(QStringLiteral("category"), notice.category);
    // A ticket without a known id gives 0, which the protocol reads as a new notice.
    const uint replacesId = m_idOfTicket.value(notice.replaces, 0);

    QDBusMessage message = methodCall("Notify");
    // Notify has a fixed signature, so types matter as well as order: the id goes out as uint, the
    // timeout as int.
    message << QString::fromUtf8(kAppName) << replacesId << appIcon() << notice.summary
            << bodyText(notice.body, supports(QStringLiteral("body-markup"))) << actions << hints << notice.timeoutMs;
    auto *watcher = new QDBusPendingCallWatcher(bus().connection.asyncCall(message, kCallTimeoutMs), this);
    const quint64 replaced = notice.replaces;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ticket, replaced](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError()) {
            qCDebug(lcNotify).noquote() << "notice not shown:" << reply.error().message();
            return;
        }
        // If ticket 3 holds id 41 and ticket 5 replaces it, the server answers 41 again: 3 loses
        // its entry and 41 now leads to 5, so later signals name the new ticket.
        if (replaced != 0)
            m_idOfTicket.remove(replaced);
        const uint id = reply.value();
        m_ticketOfId.insert(id, ticket);
        m_idOfTicket.insert(ticket, id);
    });
}

void DesktopNotifier::withdraw(quint64 ticket)
{
    // A ticket has an id only once Notify has been answered. The hashes stay as they are here;
    // onNotificationClosed() clears them.
    const auto id = m_idOfTicket.find(ticket);
    if (id == m_idOfTicket.end() || !bus().connection.isConnected())
        return;
    QDBusMessage message = methodCall("CloseNotification");
    message << id.value();
    bus().connection.call(message, QDBus::NoBlock);
}

void DesktopNotifier::onActionInvoked(uint id, const QString &key)
{
    // Other programs' notices share the signal: only ours are answered.
    const auto ticket = m_ticketOfId.constFind(id);
    if (ticket != m_ticketOfId.constEnd())
        Q_EMIT actionInvoked(ticket.value(), key);
}

void DesktopNotifier::onNotificationClosed(uint id, uint reason)
{
    // take() gives 0 for an id that is not ours, and tickets start at 1, so the two cannot be
    // confused. Both entries are gone before the signal is emitted.
    const quint64 ticket = m_ticketOfId.take(id);
    if (ticket == 0)
        return;
    m_idOfTicket.remove(ticket);
    Q_EMIT closed(ticket, reason);
}
