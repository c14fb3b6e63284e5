#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <memory>

class QDBusPendingCallWatcher;

// Notices on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Everything is
// asynchronous, so a slow or hung notification server never holds up the
// window. Without a bus or a server the client carries on: one console line,
// then silence (a server that turns up later is found again, at most once a
// minute).
class DesktopNotifier final : public QObject
{
    Q_OBJECT

public:
    struct Notice {
        QString summary;
        // Plain text; escaped here when the server reads markup.
        QString body;
        // (key, label) pairs; sent only when the server offers actions. The
        // key "default" is what a click on the notice invokes.
        QList<QPair<QString, QString>> actions;
        QString category;
        // -1: the server's own choice; 0: stays until the user dismisses it.
        int timeoutMs = -1;
        // A notice of this notifier that the new one replaces (0: none).
        quint64 replaces = 0;
    };

    // The session bus of the process, joined when the first notice is shown.
    explicit DesktopNotifier(QObject *parent = nullptr);
    // The bus of a named connection made beforehand with
    // QDBusConnection::connectToBus (tests: a private one, or none at all).
    explicit DesktopNotifier(const QString &connectionName, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Shows a notice; its ticket, which actionInvoked and closed name. Before
    // the server's capabilities are known the notice waits for them.
    quint64 show(const Notice &notice);
    // Withdraws a notice still on screen.
    void withdraw(quint64 ticket);

    [[nodiscard]] bool isReady() const { return m_state == State::Ready; }
    [[nodiscard]] bool supports(const QString &capability) const { return m_capabilities.contains(capability); }

    // The text of `body` as the server wants it: markup characters escaped
    // when the server reads markup in bodies, untouched otherwise.
    [[nodiscard]] static QString bodyText(const QString &body, bool serverReadsMarkup);

Q_SIGNALS:
    void actionInvoked(quint64 ticket, const QString &key);
    void closed(quint64 ticket, uint reason);
    // The server answered GetCapabilities (or could not be reached).
    void readinessKnown(bool ready);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &key);
    void onNotificationClosed(uint id, uint reason);

private:
    enum class State { Unknown, Probing, Ready, Unavailable };
    struct Pending {
        quint64 ticket;
        Notice notice;
    };

    void probe();
    void onCapabilities(QDBusPendingCallWatcher *call);
    void send(quint64 ticket, const Notice &notice);
    void giveUp(const QString &why);

    // The bus connection, kept out of this header so that its users need
    // no D-Bus headers.
    struct Bus;
    Bus &bus();
    QString m_connectionName; // empty: the session bus
    std::unique_ptr<Bus> m_bus;
    State m_state = State::Unknown;
    QSet<QString> m_capabilities;
    QList<Pending> m_waiting;
    quint64 m_nextTicket = 1;
    QHash<uint, quint64> m_ticketOfId;
    QHash<quint64, uint> m_idOfTicket;
    QElapsedTimer m_sinceGivenUp;
    bool m_toldConsole = false;
};
