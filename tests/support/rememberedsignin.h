#pragma once

#include <QString>

// Signs `utel` in at the service with the demo password and remembers the
// session, with automatic sign-in, in the system database of the installation
// folder at `installationPath`, as a client that signed in there leaves it:
// the next client started there refreshes that session and opens its main
// window instead of the sign-in window. The installation's configuration is
// loaded into the registry first and must point at the service (DEV_ENV set
// by the caller when it names the development service). The working
// directory is restored. False when the service refused the sign-in.
[[nodiscard]] bool rememberSignIn(const QString &installationPath, const QString &utel);
