#pragma once

// Limits on JSON text that comes from outside (answers of the service,
// request bodies at the development service, stored copies of answers). The
// parsers we use walk nesting with the call stack or grow a node per level:
// a text of a few hundred kilobytes of "[[[[…" is enough to end a process.
// Every parse of outside text first checks the text against these limits and
// treats a text beyond them like one that is not JSON at all.
//
// Plain C++ (no Qt): the development service uses it too.

#include <cstddef>
#include <string_view>

namespace jsonlimits {

inline constexpr int kMaxDepth = 256;
// An ordinary answer: a sign-in, a record, a page of a list.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t(64) << 20;
// A request body at the development service, a stored setting.
inline constexpr std::size_t kMaxBodyBytes = std::size_t(4) << 20;

// Whether `text` is at most `maxBytes` long and nests arrays and objects at
// most `maxDepth` deep. Brackets inside strings (escapes included) do not
// count. Linear, with no allocation; says nothing else about validity.
[[nodiscard]] bool withinLimits(std::string_view text, std::size_t maxBytes, int maxDepth = kMaxDepth);

} // namespace jsonlimits
