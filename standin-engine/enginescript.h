#pragma once

#include <optional>
#include <string>
#include <vector>

namespace standin {

// One event of a join script or a control command: CODE[:HOSTFLAG][@DELAY_MS].
struct ScriptEvent
{
    std::string code;
    std::optional<std::string> hostFlag; // absent: the join decides
    long delayMs = 0;
};

// Comma-separated events; nullopt when any item is malformed. An empty or blank
// text gives an empty list (the caller then uses its default).
[[nodiscard]] std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text);

// A single item as above; "end" is short for "102".
[[nodiscard]] std::optional<ScriptEvent> parseCommand(const std::string& text);

} // namespace standin
