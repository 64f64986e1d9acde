#pragma once
// CPU time of the calling thread and of the whole process, in seconds, for the tools that
// measure a test run's share of a core against the simulator.

#include <sys/resource.h>
#include <time.h>

namespace benchsim {

inline double cpuThread()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double cpuProcesso()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace benchsim
