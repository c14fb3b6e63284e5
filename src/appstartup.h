#pragma once

#include <QStringList>

#include <optional>

// The start-up sequence up to and including the picture cache: data folder,
// configuration, command line, system database, picture cache. Returns the
// exit status when the program must end here (help, version, a bad command
// line). Other failures are thrown.
[[nodiscard]] std::optional<int> sys_init(const QStringList &args);
