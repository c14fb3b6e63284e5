#pragma once

#include <QString>

class DevServer;

// Points the client's registry at the development service as a signed-in
// user, without going through the sign-in window: the registry goes back to
// its built-in values first, then gets the service address, platform "QV" and
// the user (the demo user 10001 unless told otherwise; demo users are listed
// in devserver.h).
void signInAs(const DevServer &server, const QString &id = QStringLiteral("10001"),
              const QString &username = QStringLiteral("张伟"), const QString &meetingid = QStringLiteral("8001000001"),
              const QString &utel = QStringLiteral("13800000000"));
