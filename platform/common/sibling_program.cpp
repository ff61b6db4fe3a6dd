/*
 * Takes the program's own folder from Linux's /proc and tries execv on each candidate path.
 */
#include "sibling_program.h"

#include <unistd.h>

#include <climits>
#include <string>

void run_sibling(const char* name, const char* installed_folder, char** argv) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    // readlink adds no terminating null, so length bounds the path.
    std::string folder(self, size_t(length));
    folder = folder.substr(0, folder.rfind('/') + 1);
    execv((folder + name).c_str(), argv);
    // Reached only when the first execv failed.
    if (installed_folder != nullptr) execv((folder + installed_folder + "/" + name).c_str(), argv);
}
