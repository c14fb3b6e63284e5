#pragma once

#include <QString>
#include <QStringList>

class DevServer;

// The development service with the large account (user 20001, 13900000000 /
// demo1234). Generating it takes minutes, so its store is kept between
// benchmark runs: QV_BENCH_STORE names the file, else it lies in the build
// folder. `extraArguments` go to the service as well (--touch-large-account).
namespace largeaccount {

inline constexpr const char *kUserId = "20001";
inline constexpr const char *kUtel = "13900000000";

[[nodiscard]] QString storePath();
// Starts the service on the kept store; prints what failed and returns false otherwise.
[[nodiscard]] bool start(DevServer &server, const QStringList &extraArguments = {});

// Points the registry's service address and user at the running service
// (development environment, platform "QV").
void useService(const QString &baseUrl, const QString &userId);

// Compares the contacts tables of the open user database (SESSION_QVUDATA)
// with what the service holds for the current user: the rows per table
// against the live records it sends from version 0, and each stored version
// key against the highest version among them. One text per difference; empty
// when everything agrees.
[[nodiscard]] QStringList storedRowsDifferences();

} // namespace largeaccount
