#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace tamisko::bench {

// A figure of this process's memory in kilobytes from /proc/self/status ("VmRSS:" the
// resident memory now, "VmHWM:" its peak); -1 when the line is missing.
inline long residentKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::string(key).size(), nullptr, 10);
    }
    return -1;
}

} // namespace tamisko::bench
