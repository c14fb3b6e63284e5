/*
 * Parses the text form of timed events into ScriptEvent values. parseScript cuts a list at its
 * commas and gives each piece to parseCommand, which takes the item apart from its right end:
 * first the delay, then the host flag, then the code. One bad item rejects the whole list.
 */
#include "enginescript.h"

#include <cstddef>

namespace standin {

namespace {

constexpr long kMaxDelayMs = 3600000;
constexpr std::size_t kMaxTextBytes = 99; // what fits a callback buffer

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool isPlainText(const std::string& text)
{
    if (text.size() > kMaxTextBytes)
        return false;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == ',' || c == ':' || c == '@')
            return false;
    }
    return true;
}

std::optional<long> parseDelay(const std::string& text)
{
    // Seven digits are enough for the largest delay and keep the sum below far from overflowing a
    // long.
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxDelayMs)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ScriptEvent> parseCommand(const std::string& text)
{
    std::string item = trimmed(text);
    ScriptEvent event;

    // With "101:1@500" the delay 500 is cut off first, then the flag "1", which leaves the code
    // "101".
    const std::size_t at = item.find('@');
    if (at != std::string::npos) {
        const std::optional<long> delay = parseDelay(item.substr(at + 1));
        if (!delay)
            return std::nullopt;
        event.delayMs = *delay;
        item.erase(at);
    }
    const std::size_t colon = item.find(':');
    if (colon != std::string::npos) {
        const std::string flag = item.substr(colon + 1);
        // An empty flag passes: "101:" gives a flag that is present but empty, unlike "101", which
        // gives none.
        if (!isPlainText(flag))
            return std::nullopt;
        event.hostFlag = flag;
        item.erase(colon);
    }
    if (item == "end")
        item = "102";
    if (item.empty() || !isPlainText(item))
        return std::nullopt;
    event.code = item;
    return event;
}

std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text)
{
    std::vector<ScriptEvent> events;
    // Checked before splitting, because parseCommand rejects an empty item.
    if (trimmed(text).empty())
        return events;

    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::optional<ScriptEvent> event =
            parseCommand(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                       : comma - start));
        if (!event)
            return std::nullopt;
        events.push_back(*event);
        // The text after the last comma is an item too, so "101," fails on its empty second item.
        if (comma == std::string::npos)
            return events;
        start = comma + 1;
    }
}

} // namespace standin
