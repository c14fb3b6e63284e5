/*
 * Writes a signed-in user straight into the global registry, without a request to the service. The
 * reset has to come first, since it would wipe the values set here.
 */
#include "signin.h"

#include "base/globalconst.h"
#include "devserver.h"

#include <QVariantMap>

void signInAs(const DevServer &server, const QString &id, const QString &username, const QString &meetingid,
              const QString &utel)
{
    GlobalConst &registry = globalconst();
    registry.resetToBuiltins();
    registry.set(QStringLiteral("PLATFORM_CODE"), QStringLiteral("QV"));
    registry.set(QStringLiteral("DEV_ENV"), true);
    registry.set(QStringLiteral("QV_DEV_SERVER"), server.baseUrl());
    registry.set(QStringLiteral("CURRENT_USER_USERID"), id);
    // The password stays empty, as the sign-in tests expect of CURRENT_USER. No session id is set
    // here.
    registry.set(QStringLiteral("CURRENT_USER"), QVariantMap{{QStringLiteral("id"), id},
                                                             {QStringLiteral("username"), username},
                                                             {QStringLiteral("meetingid"), meetingid},
                                                             {QStringLiteral("utel"), utel},
                                                             {QStringLiteral("password"), QString()}});
}
