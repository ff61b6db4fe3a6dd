/*
 * Starts a neighbouring program found through /proc/self/exe, so the working directory and PATH
 * play no part.
 */
#include "sibling_program.h"

#include <unistd.h>

#include <climits>
#include <string>

void run_sibling(const char* name, char** argv) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    // readlink writes no terminating zero, hence the length.
    std::string path(self, size_t(length));
    path = path.substr(0, path.rfind('/') + 1) + name;
    execv(path.c_str(), argv);
}
