#include "terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

bool terminfo_flag(const uint8_t* entry, size_t size, int index) {
    constexpr size_t HEADER = 12;
    if (entry == nullptr || size < HEADER || index < 0) return false;
    auto half = [entry](size_t at) { return int(entry[at]) | int(entry[at + 1]) << 8; };
    int magic = half(0);
    if (magic != 0432 && magic != 01036) return false;  // 16- or 32-bit numbers
    size_t names = size_t(half(2)), flags = size_t(half(4));
    if (names >= 0x8000 || flags >= 0x8000 || size_t(index) >= flags) return false;
    size_t at = HEADER + names + size_t(index);
    return at < size && entry[at] == 1;
}

namespace {

// The names and the Boolean capabilities come first in an entry, well
// within its first 4 KiB (the size a whole entry of the first format may
// have).
constexpr size_t READ_BYTES = 4096;

// The start of the entry for `term` in one directory of the database,
// which files it under its first letter or, where names must not differ
// only in case, that letter's code in hexadecimal; its size, -1 if none.
ssize_t read_entry(const std::string& directory, const char* term, uint8_t* entry) {
    if (directory.empty()) return -1;
    static const char HEX[] = "0123456789abcdef";
    const unsigned char first = static_cast<unsigned char>(term[0]);
    const std::string subfolders[] = {std::string(1, char(first)), std::string{HEX[first >> 4], HEX[first & 15]}};
    for (const std::string& subfolder : subfolders) {
        int fd = open((directory + "/" + subfolder + "/" + term).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        size_t got = 0;
        for (ssize_t n; got < READ_BYTES && (n = read(fd, entry + got, READ_BYTES - got)) > 0;) got += size_t(n);
        close(fd);
        return ssize_t(got);
    }
    return -1;
}

}  // namespace

bool erases_in_background_colour(const char* term) {
    // A name is a file name in the database, never a path.
    if (term == nullptr || *term == '\0' || std::strchr(term, '/') != nullptr || term[0] == '.') return false;
    uint8_t entry[READ_BYTES];
    ssize_t size = -1;
    auto look_in = [&](const std::string& folder) {
        if (size < 0) size = read_entry(folder, term, entry);
    };
    // Where curses looks, in its order: $TERMINFO, ~/.terminfo, then each
    // of $TERMINFO_DIRS, an empty member standing for the system's folders,
    // which are all there is without it.
    static const char* const SYSTEM_FOLDERS[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    auto look_in_system_folders = [&] {
        for (const char* folder : SYSTEM_FOLDERS) look_in(folder);
    };
    if (const char* own = std::getenv("TERMINFO")) look_in(own);
    if (const char* home = std::getenv("HOME")) look_in(std::string(home) + "/.terminfo");
    const char* listed = std::getenv("TERMINFO_DIRS");
    if (listed == nullptr || *listed == '\0') {
        look_in_system_folders();
    } else {
        for (const char* start = listed;; ++start) {
            const char* end = std::strchr(start, ':');
            std::string member = end != nullptr ? std::string(start, end) : std::string(start);
            if (member.empty()) {
                look_in_system_folders();
            } else {
                look_in(member);
            }
            if (end == nullptr) break;
            start = end;
        }
    }
    return size >= 0 && terminfo_flag(entry, size_t(size), TERMINFO_BCE);
}
