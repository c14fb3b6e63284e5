#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// Date-time texts on the wire are "%Y-%m-%d %H:%M:%S": in the server's local
// time for sessions and history, in China Standard Time (UTC+8, no daylight
// saving) for reservation start texts.
namespace timeutil {

[[nodiscard]] std::time_t now();
[[nodiscard]] std::string formatLocal(std::time_t t);
[[nodiscard]] std::string formatLocalDate(std::time_t t);
[[nodiscard]] std::string formatChina(std::time_t t);
[[nodiscard]] std::optional<std::time_t> parseLocal(const std::string &text);
// "YYMMDDhhmmss" of the local time, the prefix of every record version.
[[nodiscard]] std::int64_t versionPrefix(std::time_t t);

} // namespace timeutil
