// What every benchmark prints and measures with: one row per figure (name, measured, target, tab
// separated, for bench/run's table) and the CPU clocks the figures are taken from.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline void row(const std::string& name, const std::string& measured, const std::string& target)
{
    std::printf("%s\t%s\t%s\n", name.c_str(), measured.c_str(), target.c_str());
    std::fflush(stdout);
}

inline std::string fmt(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The upper median: the middle value, or the higher of the two middle ones.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The whole process's CPU time, every thread's.
inline double cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The calling thread's own CPU time: the GUI thread's cost, apart from the port's and the pool's.
inline double thread_cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The process's resident memory in MB, from the kernel's own account; 0 where there is none.
inline double rss_mb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

}  // namespace bench
