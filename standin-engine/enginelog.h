#pragma once

#include <string>

namespace standin {

// Appends one line to the file named by QV_ENGINE_LOG (nothing when unset). The
// file is opened and closed per line so that a test reading it sees every line
// at once, and so that several processes can share one log.
void writeLog(const std::string& line);

// "text" with '"', '\' and control bytes escaped; other bytes (GBK, UTF-8) as given.
[[nodiscard]] std::string quoted(const char* text);

// Secrets never reach the log: only whether one was given.
[[nodiscard]] const char* setOrEmpty(const char* secret);

} // namespace standin
