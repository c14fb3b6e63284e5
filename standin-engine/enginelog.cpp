/*
 * Appends lines to an optional log file and turns raw text into a printable form for them. A log
 * that cannot be opened is skipped silently, so logging never stops the caller.
 */
#include "enginelog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace standin {

void writeLog(const std::string& line)
{
    // Keeps the lines of this process's threads from mixing.
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);

    const char* path = std::getenv("QV_ENGINE_LOG");
    if (!path || !*path)
        return;
    std::FILE* file = std::fopen(path, "ab");
    if (!file)
        return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
}

std::string quoted(const char* text)
{
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        // Unsigned, so that bytes from 0x80 up do not count as negative and get escaped as control
        // bytes.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += *p;
        } else if (c < 0x20 || c == 0x7f) {
            // Four characters and the terminator: a line feed becomes \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += *p;
        }
    }
    out += '"';
    return out;
}

const char* setOrEmpty(const char* secret)
{
    return secret[0] ? "set" : "empty";
}

} // namespace standin
