#pragma once

#include <QtGlobal>

// Resident memory of the benchmark process, from /proc/self.
namespace benchmemory {

// Peak resident memory since the last reset, in bytes (-1 when unknown).
[[nodiscard]] qint64 peak();
// Current resident memory, in bytes.
[[nodiscard]] qint64 current();
// Resets the peak to the current resident size (Linux 4.0 and later).
void resetPeak();
[[nodiscard]] inline double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

} // namespace benchmemory
