#include "drop_file.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    for (std::string& l : lines) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.pop_back();
        size_t first = l.find_first_not_of(" \t");
        l = first == std::string::npos ? "" : l.substr(first);
    }
    return lines;
}

// A whole decimal number from 0 to `most`.
bool number_of(const std::string& text, long most, long* value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    *value = std::strtol(text.c_str(), nullptr, 10);
    return *value <= most;
}

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// DOOR.SYS opens with the port the caller is on: COM0: (local) to COMn:.
bool is_port(const std::string& line, bool* local) {
    std::string port = upper(line);
    if (port.size() < 4 || port.compare(0, 3, "COM") != 0) return false;
    size_t end = port.back() == ':' ? port.size() - 1 : port.size();
    long number;
    if (!number_of(port.substr(3, end - 3), 255, &number)) return false;
    *local = number == 0;
    return true;
}

// DOOR.SYS: line 19 the minutes left, line 20 GR (ANSI) or NG (none), line
// 21 the screen length. The connection is standard input and output.
bool parse_door_sys(const std::vector<std::string>& lines, bool local, DoorSettings* settings, std::string* why) {
    if (lines.size() < 21) {
        *why = "a DOOR.SYS of " + std::to_string(lines.size()) + " lines, not at least 21";
        return false;
    }
    long minutes, rows;
    if (!number_of(lines[18], 100000, &minutes)) {
        *why = "line 19 (minutes left) is not a number";
        return false;
    }
    std::string graphics = upper(lines[19]);
    if (graphics != "GR" && graphics != "NG" && graphics != "7E" && graphics != "RIP") {
        *why = "line 20 (graphics) is not GR, NG, 7E or RIP";
        return false;
    }
    if (!number_of(lines[20], 1000, &rows)) {
        *why = "line 21 (screen length) is not a number";
        return false;
    }
    settings->link = local ? Link::LOCAL : Link::STDIO;
    settings->minutes_left = minutes;
    settings->ansi = graphics == "GR" || graphics == "RIP";
    settings->rows = rows >= 1 && rows <= 25 ? int(rows) : 25;
    return true;
}

// DOOR32.SYS: line 1 the comm type (0 local, 1 serial, 2 telnet), line 2
// the connection's handle, line 9 the minutes left, line 10 the emulation
// (0 ASCII, 1 ANSI and up).
bool parse_door32_sys(const std::vector<std::string>& lines, DoorSettings* settings, std::string* why) {
    if (lines.size() < 10) {
        *why = "a DOOR32.SYS of " + std::to_string(lines.size()) + " lines, not at least 10";
        return false;
    }
    long comm, handle, minutes, emulation;
    if (!number_of(lines[0], 2, &comm)) {
        *why = "line 1 (comm type) is not 0, 1 or 2";
        return false;
    }
    if (!number_of(lines[1], 1000000, &handle)) {
        *why = "line 2 (handle) is not a number";
        return false;
    }
    if (!number_of(lines[8], 100000, &minutes)) {
        *why = "line 9 (minutes left) is not a number";
        return false;
    }
    if (!number_of(lines[9], 100, &emulation)) {
        *why = "line 10 (emulation) is not a number";
        return false;
    }
    settings->link = comm == 0 ? Link::LOCAL : Link::HANDLE;
    settings->handle = int(handle);
    settings->telnet = comm == 2;
    settings->minutes_left = minutes;
    settings->ansi = emulation >= 1;
    return true;
}

}  // namespace

bool parse_drop_file(const std::string& text, DoorSettings* settings, std::string* why) {
    if (text.find('\0') != std::string::npos) {
        *why = "not a text file";
        return false;
    }
    std::vector<std::string> lines = lines_of(text);
    if (lines.empty()) {
        *why = "empty";
        return false;
    }
    *settings = DoorSettings{};
    bool local = false;
    if (is_port(lines[0], &local)) return parse_door_sys(lines, local, settings, why);
    return parse_door32_sys(lines, settings, why);
}
