#pragma once

#include <QtGlobal>

// Resident memory of the benchmark process, from /proc/self/status.
// Peak resident memory since the last resetPeak(), in bytes (-1 when unknown).
[[nodiscard]] qint64 peakMemory();
// Resident memory now, in bytes (-1 when unknown).
[[nodiscard]] qint64 currentMemory();
// Resets the peak to the current resident size (Linux 4.0 and later).
void resetPeak();
