#pragma once
// Timing and memory helpers of the document engine's benchmark tools.
#include <chrono>
#include <sys/resource.h>

namespace benchutil {

inline double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The process's peak resident memory so far.
inline long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace benchutil
