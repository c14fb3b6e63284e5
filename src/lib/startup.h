#pragma once

#include <QStringList>

#include <optional>

// Working paths, relative to the installation folder the client runs in.
inline constexpr const char *kConfigPath = "./config/globalconfig.ini";
inline constexpr const char *kDataDir = "./data";

// Removes temporary files of an interrupted rewrite of the configuration,
// reads config/globalconfig.ini, completes it on the first run (machine id,
// emptied data folder), copies the keys of common, url and local into the
// registry and writes the file back. Every value is interpolated before
// anything is written or stored, so a bad value changes nothing.
void load_ini();

// A new time-based machine id: 32 upper-case hexadecimal digits.
[[nodiscard]] QString newMachineId();

// Empties the data folder. A symbolic link is removed as a link, never followed.
void wipeDataDir(const QString &path);
