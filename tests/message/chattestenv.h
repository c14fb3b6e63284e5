#pragma once

// What the messages window tests share: a fresh installation folder as the
// working directory with user 10001 signed in (registry only) and the chat
// peer's port pointed where the test wants it.

#include "devserver.h"
#include "signin.h"
#include "tempinstallation.h"

#include "base/globalconst.h"

#include <QDir>

#include <memory>

class ChatTestEnv final {
public:
    ChatTestEnv() : m_saved(QDir::currentPath()) {}
    ~ChatTestEnv() { QDir::setCurrent(m_saved); }

    // A new installation as the working directory; the user's folder exists.
    // With a service, the registry points at it as the demo user.
    bool newInstallation(quint16 chatPort, const DevServer *server = nullptr)
    {
        QDir::setCurrent(m_saved);
        m_install = std::make_unique<TempInstallation>();
        if (!m_install->isValid() || !QDir::setCurrent(m_install->path()))
            return false;
        if (server) {
            signInAs(*server);
        } else {
            // No service: every call fails at once instead of looking for the real one.
            globalconst().resetToBuiltins();
            globalconst().set("PLATFORM_CODE", "QV");
            globalconst().set("DEV_ENV", true);
            globalconst().set("QV_DEV_SERVER", "http://127.0.0.1:9/");
        }
        globalconst().set("CURRENT_USER_USERID", "10001");
        globalconst().set("QV_CHAT_PORT", QString::number(chatPort));
        return QDir().mkpath(QStringLiteral("data/u10001"));
    }
    [[nodiscard]] QString path() const { return m_install->path(); }

private:
    QString m_saved;
    std::unique_ptr<TempInstallation> m_install;
};
