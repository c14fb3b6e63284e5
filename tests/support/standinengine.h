#pragma once

#include <QString>

// The stand-in meeting engine as the tests use it. It takes any key and secret
// of 36 ASCII letters and digits; these are the tests' own.
namespace standintest {

inline constexpr char kKey[] = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789";
inline constexpr char kSecret[] = "SeCrEt0123456789SeCrEt0123456789ZzZz";

// Puts the key and secret into the registry (MTC_SDK_KEY, MTC_SDK_SECRET).
void setEngineCredentials();

// Points the process's engine at the library, puts the key and secret into the
// registry and initialises it; true when it is ready for joins.
[[nodiscard]] bool readyEngine(const QString &libraryPath);

} // namespace standintest
