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
    // Where curses looks, in its order: $TERMINFO, ~/.terminfo, then
    // $TERMINFO_DIRS, whose empty members stand for the system's folders.
    const char* SYSTEM_FOLDERS = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
    std::string folders;
    if (const char* own = std::getenv("TERMINFO")) folders += std::string(own) + ":";
    if (const char* home = std::getenv("HOME")) folders += std::string(home) + "/.terminfo:";
    const char* listed = std::getenv("TERMINFO_DIRS");
    std::string dirs = listed != nullptr && *listed != '\0' ? listed : "";
    if (dirs.empty()) {
        folders += SYSTEM_FOLDERS;
    } else {
        size_t start = 0;
        for (;;) {
            size_t end = dirs.find(':', start);
            std::string member = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
            folders += (member.empty() ? std::string(SYSTEM_FOLDERS) : member) + ":";
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    uint8_t entry[READ_BYTES];
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        ssize_t size = read_entry(folders.substr(start, end - start), term, entry);
        if (size >= 0) return terminfo_flag(entry, size_t(size), TERMINFO_BCE);
        start = end + 1;
    }
    return false;
}
