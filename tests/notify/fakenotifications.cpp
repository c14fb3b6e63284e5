#include "fakenotifications.h"

#include <QDBusConnectionInterface>

namespace
{

const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";

} // namespace

FakeNotifications::FakeNotifications(const QStringList &capabilities)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications"))),
      m_capabilities(capabilities)
{
}

FakeNotifications::~FakeNotifications()
{
    m_bus.unregisterObject(QLatin1String(kPath));
    m_bus.unregisterService(QLatin1String(kService));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
}

bool FakeNotifications::start()
{
    return m_bus.isConnected() &&
           m_bus.registerObject(QLatin1String(kPath), this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           m_bus.registerService(QLatin1String(kService));
}

QStringList FakeNotifications::GetCapabilities()
{
    return m_capabilities;
}

uint FakeNotifications::Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                               const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
{
    Received notice{replacesId != 0 ? replacesId : m_nextId++,
                    appName,
                    replacesId,
                    appIcon,
                    summary,
                    body,
                    actions,
                    hints,
                    timeout};
    m_received.append(notice);
    Q_EMIT noticed();
    return notice.id;
}

void FakeNotifications::CloseNotification(uint id)
{
    Q_EMIT NotificationClosed(id, 3);
}

void FakeNotifications::invokeAction(uint id, const QString &key)
{
    Q_EMIT ActionInvoked(id, key);
}

void FakeNotifications::closeNotice(uint id, uint reason)
{
    Q_EMIT NotificationClosed(id, reason);
}
