#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server of the test's own: org.freedesktop.Notifications on
// a connection of its own to the test's private session bus. It keeps every
// notice it was sent and can invoke actions and close notices as a desktop
// would.
class FakeNotifications final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit FakeNotifications(const QStringList &capabilities);
    ~FakeNotifications() override;

    // Takes the service name; false when another holds it or there is no bus.
    [[nodiscard]] bool start();

    [[nodiscard]] const QList<Received> &received() const { return m_received; }
    void clear() { m_received.clear(); }

    void invokeAction(uint id, const QString &key);
    void closeNotice(uint id, uint reason = 2);

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
    // Not on the bus: a notice arrived.
    void noticed();

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<Received> m_received;
    uint m_nextId = 1;
};
