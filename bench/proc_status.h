// A number from a process's /proc status file, such as "VmRSS:"; -1 when
// the field is not there.
#pragma once
#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

inline long status_field(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}
