/*
 * Turns instants into the date texts and version numbers the server uses, and reads local date
 * texts back. Each conversion fills a tm of its own through localtime_r or gmtime_r, so threads
 * share no static buffer.
 */
#include "timeutil.h"

#include <cstdio>

namespace timeutil {

namespace {

std::string format(const std::tm &tm, const char *pattern)
{
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

} // namespace

std::time_t now()
{
    return std::time(nullptr);
}

std::string formatLocal(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return format(tm, "%Y-%m-%d %H:%M:%S");
}

std::string formatLocalDate(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return format(tm, "%Y-%m-%d");
}

std::string formatChina(std::time_t t)
{
    // Moving the instant eight hours on and formatting it as UTC gives China time whatever the
    // host's zone: 16:30 UTC becomes 00:30 of the next day.
    const std::time_t shifted = t + 8 * 3600;
    std::tm tm{};
    gmtime_r(&shifted, &tm);
    return format(tm, "%Y-%m-%d %H:%M:%S");
}

std::optional<std::time_t> parseLocal(const std::string &text)
{
    std::tm tm{};
    char rest = 0;
    // The last conversion catches trailing text: a full match counts 6, while "2024-03-05
    // 07:08:09x" counts 7 and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &rest)
        != 6) {
        return std::nullopt;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return std::nullopt;
    return t;
}

std::int64_t versionPrefix(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return std::stoll(format(tm, "%y%m%d%H%M%S"));
}

} // namespace timeutil
